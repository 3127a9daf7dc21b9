#pragma once
// The command line of aurivelle-render.
#include <cstdint>
#include <string>
#include <vector>

namespace tool {

enum class SampleFormat { float32, pcm24, pcm16 };
// WAV, or FLAC for an output named *.flac.
enum class FileType { wav, flac };

struct ParameterSetting {
    int32_t index;
    float value;
};

struct RenderOptions {
    std::string midiPath;
    std::string outputPath;
    std::string pluginPath;  // empty: look beside the tool, then in ~/.vst
    std::string bankPath;
    std::string presetPath;
    int32_t sampleRate = 44100;
    int32_t blockSize = 512;
    int32_t program = -1;  // -1: leave the plug-in's current program
    std::vector<ParameterSetting> parameters;
    double tailSeconds = -1.0;  // negative: until a second of silence, at most kMaxTailSeconds
    SampleFormat format = SampleFormat::float32;
    FileType fileType = FileType::wav;
    bool help = false;
    bool version = false;
};

constexpr double kMaxTailSeconds = 30.0;
constexpr double kLongestTailOption = 3600.0;

// False with a one-line reason when the command line is not usable.
// With --help or --version, that flag is set and the remaining arguments are
// not required. --param takes a parameter's index or its name as the preset
// source writes it ("Env-Attack", "Viola.on"). A FLAC output holds 24-bit
// samples unless --format 16 is given; float is WAV's alone.
bool parseRenderOptions(int argc, const char* const* argv, RenderOptions& options, std::string& error);

std::string renderUsage();

// The path to load a --plugin argument from: a bare file name is made
// relative to the current folder.
std::string pluginPathToLoad(const std::string& path);

// The plug-in paths tried, in order, when --plugin is not given.
std::vector<std::string> defaultPluginPaths(const std::string& toolFolder, const std::string& home);

} // namespace tool
