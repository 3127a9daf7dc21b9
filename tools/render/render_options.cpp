#include "tools/render/render_options.h"

#include "tools/bank/parameter_keys.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace tool {
namespace {

constexpr long kLowestRate = 8000;
constexpr long kHighestRate = 384000;
constexpr long kLargestBlock = 16384;

bool toInteger(const std::string& text, long lowest, long highest, int32_t& value) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long parsed = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || parsed < lowest || parsed > highest) return false;
    value = static_cast<int32_t>(parsed);
    return true;
}

bool toNumber(const std::string& text, double lowest, double highest, double& value) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    double parsed = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(parsed) || parsed < lowest || parsed > highest) return false;
    value = parsed;
    return true;
}

// INDEX=VALUE or NAME=VALUE; false with the reason, which names the range
// when the value is outside it.
bool toParameter(const std::string& text, ParameterSetting& setting, std::string& error) {
    const size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0) {
        error = "bad value '" + text + "' for --param (expected NAME=VALUE or INDEX=VALUE)";
        return false;
    }
    const std::string key = text.substr(0, equals);
    const bool negative = key[0] == '-' && key.size() > 1;
    if (key.find_first_not_of("0123456789", negative ? 1 : 0) == std::string::npos) {
        if (!toInteger(key, 0, 0x7FFFFFFF, setting.index)) {
            error = "bad value '" + text + "' for --param";
            return false;
        }
    } else if ((setting.index = parameterIndexForKey(key)) < 0) {
        const std::string near = nearestParameterKey(key);
        error = "--param " + text + ": no parameter is called '" + key + "'" +
                (near.empty() ? std::string() : " (did you mean '" + near + "'?)");
        return false;
    }
    double value;
    if (!toNumber(text.substr(equals + 1), -HUGE_VAL, HUGE_VAL, value)) {
        error = "bad value '" + text + "' for --param (the value is not a number)";
        return false;
    }
    if (value < 0.0 || value > 1.0) {
        error = "--param " + text + ": the value must be from 0 to 1";
        return false;
    }
    setting.value = static_cast<float>(value);
    return true;
}

bool toFormat(const std::string& text, SampleFormat& format) {
    if (text == "float") format = SampleFormat::float32;
    else if (text == "24") format = SampleFormat::pcm24;
    else if (text == "16") format = SampleFormat::pcm16;
    else return false;
    return true;
}

bool endsWithFlac(const std::string& path) {
    static const std::string kSuffix = ".flac";
    if (path.size() <= kSuffix.size()) return false;
    for (size_t i = 0; i < kSuffix.size(); ++i) {
        char c = path[path.size() - kSuffix.size() + i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != kSuffix[i]) return false;
    }
    return true;
}

// The output's type from its name; FLAC holds integer samples only.
bool chooseFileType(RenderOptions& options, bool formatGiven, std::string& error) {
    options.fileType = endsWithFlac(options.outputPath) ? FileType::flac : FileType::wav;
    if (options.fileType != FileType::flac) return true;
    if (!formatGiven) options.format = SampleFormat::pcm24;
    if (options.format != SampleFormat::float32) return true;
    error = "FLAC holds 16 or 24-bit samples: use --format 24 or 16, or a .wav output for float";
    return false;
}

// Applies one option that takes a value; false with a reason when the value is bad.
bool applyOption(const std::string& name, const std::string& value, RenderOptions& options, std::string& error) {
    bool ok = true;
    double number;
    ParameterSetting setting{};
    if (name == "--rate") ok = toInteger(value, kLowestRate, kHighestRate, options.sampleRate);
    else if (name == "--block") ok = toInteger(value, 1, kLargestBlock, options.blockSize);
    else if (name == "--program") ok = toInteger(value, 0, 0x7FFFFFFF, options.program);
    else if (name == "--bank") options.bankPath = value;
    else if (name == "--preset") options.presetPath = value;
    else if (name == "--plugin") options.pluginPath = value;
    else if (name == "--format") ok = toFormat(value, options.format);
    else if (name == "--tail") {
        ok = toNumber(value, 0.0, kLongestTailOption, number);
        if (ok) options.tailSeconds = number;
    } else if (name == "--param") {
        if (!toParameter(value, setting, error)) return false;
        options.parameters.push_back(setting);
    }
    if (!ok) error = "bad value '" + value + "' for " + name;
    if (ok && value.empty()) {
        error = "empty value for " + name;
        ok = false;
    }
    return ok;
}

bool takesValue(const std::string& name) {
    static const char* const names[] = {"--rate",   "--block",  "--program", "--bank", "--preset",
                                        "--plugin", "--format", "--tail",    "--param"};
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

} // namespace

bool parseRenderOptions(int argc, const char* const* argv, RenderOptions& options, std::string& error) {
    std::vector<std::string> positional;
    bool optionsEnded = false;
    bool formatGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            positional.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            options.help = true;
            continue;
        }
        if (argument == "--version") {
            options.version = true;
            continue;
        }
        std::string name = argument, value;
        size_t equals = argument.find('=');
        bool inlineValue = argument.rfind("--", 0) == 0 && equals != std::string::npos;
        if (inlineValue) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        if (!takesValue(name)) {
            error = "unknown option '" + name + "'";
            return false;
        }
        if (!inlineValue) {
            if (i + 1 >= argc) {
                error = "missing value for " + name;
                return false;
            }
            value = argv[++i];
        }
        if (!applyOption(name, value, options, error)) return false;
        formatGiven = formatGiven || name == "--format";
    }
    if (options.help || options.version) return true;
    if (positional.size() != 2) {
        error = positional.size() < 2 ? "expected an input MIDI file and an output WAV file"
                                      : "unexpected argument '" + positional[2] + "'";
        return false;
    }
    options.midiPath = positional[0];
    options.outputPath = positional[1];
    return chooseFileType(options, formatGiven, error);
}

// dlopen searches the library path for a bare name; a user who names a file
// means the one in the current folder.
std::string pluginPathToLoad(const std::string& path) {
    if (path.empty() || path.find('/') != std::string::npos) return path;
    return "./" + path;
}

std::vector<std::string> defaultPluginPaths(const std::string& toolFolder, const std::string& home) {
    std::vector<std::string> paths = {toolFolder + "../../bundle/Aurivelle/Aurivelle.so",
                                      toolFolder + "Aurivelle/Aurivelle.so"};
    if (!home.empty()) paths.push_back(home + "/.vst/Aurivelle/Aurivelle.so");
    return paths;
}

std::string renderUsage() {
    return "usage: aurivelle-render [options] input.mid output.wav|output.flac\n"
           "\n"
           "Plays a Standard MIDI File (format 0 or 1) through the Aurivelle plug-in\n"
           "and writes the result as a WAV file, or a FLAC file for an output named\n"
           "*.flac. The same input gives the same bytes.\n"
           "\n"
           "options:\n"
           "  --rate HZ          sample rate, 8000 to 384000 (default 44100)\n"
           "  --block FRAMES     frames per processing block, 1 to 16384 (default 512)\n"
           "  --program N        select program N (after --bank, before --preset)\n"
           "  --bank FILE.fxb    load a bank first\n"
           "  --preset FILE.fxp  load a program into the selected program\n"
           "  --param NAME=VALUE set a parameter (0 to 1) after bank, program and preset;\n"
           "                     NAME as the preset source writes it (Env-Attack, HP,\n"
           "                     Viola.on, ...; any case) or the parameter's index;\n"
           "                     may be repeated\n"
           "  --tail SECONDS     render this long after the last event (default: until a\n"
           "                     second of silence, at most 30 s)\n"
           "  --format F         float (WAV's default), 24 (FLAC's default) or 16 bit\n"
           "  --plugin PATH      the plug-in module; by default the first that exists of\n"
           "                     <tool folder>/../../bundle/Aurivelle/Aurivelle.so (build tree),\n"
           "                     <tool folder>/Aurivelle/Aurivelle.so and\n"
           "                     ~/.vst/Aurivelle/Aurivelle.so (installed)\n"
           "                     (a bare file name is one in the current folder)\n"
           "  --version          show the version\n"
           "  -h, --help         show this text\n";
}

} // namespace tool
