// aurivelle-render: a Standard MIDI File in, a WAV or FLAC file out, played
// through the plug-in module loaded as a host loads it.
#include "aurivelle_version.h"
#include "platform/os/files.h"
#include "tools/host/plugin_host.h"
#include "tools/render/fx_file.h"
#include "tools/render/midi_file.h"
#include "tools/render/plugin_setup.h"
#include "tools/render/render_options.h"
#include "tools/render/song_render.h"
#include "tools/render/wav_writer.h"

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using namespace tool;

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitInterrupted = 130;
constexpr double kLongestSongSeconds = 24.0 * 3600.0;

volatile std::sig_atomic_t interrupted = 0;

void onInterrupt(int) { interrupted = 1; }

int fail(const std::string& message, int code = kExitFailed) {
    std::fprintf(stderr, "aurivelle-render: %s\n", message.c_str());
    return code;
}

bool readInput(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    if (!os::fileExists(path)) {
        error = path + ": " + (os::folderExists(path) ? "is a folder, not a file" : "no such file");
        return false;
    }
    if (!os::readFile(path, bytes)) {
        error = path + ": cannot read";
        return false;
    }
    return true;
}

bool loadSong(const std::string& path, MidiSong& song, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!readInput(path, bytes, error)) return false;
    std::string reason;
    if (!parseMidiFile(bytes.data(), bytes.size(), song, reason)) {
        error = path + ": " + reason;
        return false;
    }
    if (!(song.endTime <= kLongestSongSeconds)) {
        error = path + ": the song lasts " + std::to_string(long(song.endTime / 3600.0)) + " hours; at most 24 are rendered";
        return false;
    }
    return true;
}

bool loadFxFile(const std::string& path, bool bank, FxFile& file, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!readInput(path, bytes, error)) return false;
    std::string reason;
    bool ok = bank ? parseBankFile(bytes.data(), bytes.size(), file, reason)
                   : parseProgramFile(bytes.data(), bytes.size(), file, reason);
    if (!ok) error = path + ": " + reason;
    return ok;
}

std::string findPlugin(const RenderOptions& options, std::string& error) {
    if (!options.pluginPath.empty()) return pluginPathToLoad(options.pluginPath);
    const char* home = std::getenv("HOME");
    std::vector<std::string> candidates = defaultPluginPaths(os::moduleFolder(), home ? home : "");
    for (const std::string& path : candidates)
        if (os::fileExists(path)) return path;
    error = "no plug-in found (looked for " + candidates.front();
    for (size_t i = 1; i < candidates.size(); ++i) error += ", " + candidates[i];
    error += "); name one with --plugin";
    return std::string();
}

// Bank, program, preset, then single parameters: each later one refines the earlier.
bool configure(host::PluginHost& plugin, const RenderOptions& options, const FxFile* bank, const FxFile* preset,
               std::string& error) {
    std::string reason;
    if (bank && !applyBank(plugin, *bank, reason)) {
        error = options.bankPath + ": " + reason;
        return false;
    }
    if (options.program >= 0 && !selectProgram(plugin, options.program, error)) return false;
    if (preset && !applyPreset(plugin, *preset, reason)) {
        error = options.presetPath + ": " + reason;
        return false;
    }
    return applyParameters(plugin, options.parameters, error);
}

void printSummary(const std::string& path, const RenderResult& result, int32_t sampleRate, SampleFormat format) {
    double seconds = double(result.frames) / double(sampleRate);
    if (result.peak > 0.0f) {
        double dB = 20.0 * std::log10(double(result.peak));
        std::printf("%s: %.2f s at %d Hz, peak %.1f dBFS\n", path.c_str(), seconds, sampleRate, dB);
        if (result.peak > 1.0f && format != SampleFormat::float32)
            std::fprintf(stderr, "aurivelle-render: warning: the peak is above full scale; the file is clipped\n");
    } else {
        std::printf("%s: %.2f s at %d Hz, peak -inf dBFS (silent)\n", path.c_str(), seconds, sampleRate);
    }
}

// An output that is one of the inputs would destroy it: refused before anything is written.
bool outputIsAnInput(const RenderOptions& options, const std::string& pluginPath, std::string& error) {
    const std::string inputs[] = {options.midiPath, options.bankPath, options.presetPath, pluginPath};
    for (const std::string& input : inputs) {
        if (input.empty() || !os::sameFile(options.outputPath, input)) continue;
        error = options.outputPath + ": is the same file as the input " + input + "; nothing written";
        return true;
    }
    return false;
}

int run(const RenderOptions& options) {
    std::string error;
    if (outputIsAnInput(options, options.pluginPath, error)) return fail(error);
    MidiSong song;
    if (!loadSong(options.midiPath, song, error)) return fail(error);
    FxFile bank, preset;
    if (!options.bankPath.empty() && !loadFxFile(options.bankPath, true, bank, error)) return fail(error);
    if (!options.presetPath.empty() && !loadFxFile(options.presetPath, false, preset, error)) return fail(error);

    std::string pluginPath = findPlugin(options, error);
    if (pluginPath.empty()) return fail(error);
    if (outputIsAnInput(options, pluginPath, error)) return fail(error);
    host::HostSettings settings;
    settings.sampleRate = options.sampleRate;
    settings.blockSize = options.blockSize;
    std::unique_ptr<host::PluginHost> plugin = host::PluginHost::load(pluginPath, error, settings);
    if (!plugin) return fail(error);
    if (!checkRenderable(*plugin, error)) return fail(pluginPath + ": " + error);

    plugin->dispatch(vst::effSetSampleRate, 0, 0, nullptr, static_cast<float>(options.sampleRate));
    plugin->dispatch(vst::effSetBlockSize, 0, options.blockSize);
    if (!configure(*plugin, options, options.bankPath.empty() ? nullptr : &bank,
                   options.presetPath.empty() ? nullptr : &preset, error))
        return fail(error);

    WavWriter output;
    if (!output.open(options.outputPath, options.sampleRate, plugin->effect()->numOutputs, options.format,
                     options.fileType, error))
        return fail(error);

    std::vector<ScheduledMessage> messages = scheduleMessages(song, options.sampleRate);
    RenderLength length = renderLength(song, messages, options);
    ProgressBar progress;
    RenderResult result;
    plugin->dispatch(vst::effMainsChanged, 0, 1);
    bool rendered = renderSong(*plugin, messages, length, options.blockSize, output, progress, interrupted, result,
                               error);
    plugin->dispatch(vst::effMainsChanged, 0, 0);
    if (!rendered) {
        progress.finish();
        return fail(error, interrupted ? kExitInterrupted : kExitFailed);
    }
    if (!output.finish(error)) return fail(error);
    printSummary(options.outputPath, result, options.sampleRate, options.format);
    if (std::fflush(stdout) != 0) return fail(std::string("standard output: write failed (") + std::strerror(errno) + ")");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    RenderOptions options;
    std::string error;
    if (!parseRenderOptions(argc, argv, options, error)) return fail(error + " (see --help)", kExitUsage);
    if (options.help) {
        std::fputs(renderUsage().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("aurivelle-render %s\n", AURIVELLE_VERSION);
        return 0;
    }
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    return run(options);
}
