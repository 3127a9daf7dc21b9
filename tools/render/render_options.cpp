#include "tools/render/render_options.h"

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

bool toParameter(const std::string& text, ParameterSetting& setting) {
    size_t equals = text.find('=');
    if (equals == std::string::npos) return false;
    double value;
    if (!toInteger(text.substr(0, equals), 0, 0x7FFFFFFF, setting.index)) return false;
    if (!toNumber(text.substr(equals + 1), 0.0, 1.0, value)) return false;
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
        ok = toParameter(value, setting);
        if (ok) options.parameters.push_back(setting);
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
    }
    if (options.help) return true;
    if (positional.size() != 2) {
        error = positional.size() < 2 ? "expected an input MIDI file and an output WAV file"
                                      : "unexpected argument '" + positional[2] + "'";
        return false;
    }
    options.midiPath = positional[0];
    options.outputPath = positional[1];
    return true;
}

std::vector<std::string> defaultPluginPaths(const std::string& toolFolder, const std::string& home) {
    std::vector<std::string> paths = {toolFolder + "../../bundle/Aurivelle/Aurivelle.so",
                                      toolFolder + "Aurivelle/Aurivelle.so"};
    if (!home.empty()) paths.push_back(home + "/.vst/Aurivelle/Aurivelle.so");
    return paths;
}

std::string renderUsage() {
    return "usage: aurivelle-render [options] input.mid output.wav\n"
           "\n"
           "Plays a Standard MIDI File (format 0 or 1) through the Aurivelle plug-in\n"
           "and writes the result as a WAV file.\n"
           "\n"
           "options:\n"
           "  --rate HZ          sample rate, 8000 to 384000 (default 44100)\n"
           "  --block FRAMES     frames per processing block, 1 to 16384 (default 512)\n"
           "  --program N        select program N (after --bank, before --preset)\n"
           "  --bank FILE.fxb    load a bank first\n"
           "  --preset FILE.fxp  load a program into the selected program\n"
           "  --param INDEX=VALUE  set a parameter (0 to 1) after bank, program and preset;\n"
           "                     may be repeated\n"
           "  --tail SECONDS     render this long after the last event (default: until a\n"
           "                     second of silence, at most 30 s)\n"
           "  --format F         float (default), 24 or 16 bit\n"
           "  --plugin PATH      the plug-in module; by default the first that exists of\n"
           "                     <tool folder>/../../bundle/Aurivelle/Aurivelle.so (build tree),\n"
           "                     <tool folder>/Aurivelle/Aurivelle.so and\n"
           "                     ~/.vst/Aurivelle/Aurivelle.so (installed)\n"
           "  -h, --help         show this text\n";
}

} // namespace tool
