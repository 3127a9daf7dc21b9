#include "tools/render/plugin_setup.h"

#include <cstdio>
#include <cstring>

namespace tool {
namespace {

constexpr int32_t kMostOutputs = 64;
constexpr int32_t kMostInputs = 64;
constexpr int32_t kBankChunk = 0;
constexpr int32_t kProgramChunk = 1;

bool checkSamePlugIn(host::PluginHost& plugin, const FxFile& file, std::string& error) {
    int32_t own = plugin.effect()->uniqueID;
    if (file.fxID == own) return true;
    error = "saved from another plug-in (ID '" + fourCharText(file.fxID) + "', this one is '" + fourCharText(own) +
            "')";
    return false;
}

bool checkTakesChunks(host::PluginHost& plugin, std::string& error) {
    if (plugin.effect()->flags & vst::effFlagsProgramChunks) return true;
    error = "holds an opaque chunk, but the plug-in does not take chunks";
    return false;
}

void warn(const std::string& text) { std::fprintf(stderr, "aurivelle-render: warning: %s\n", text.c_str()); }

// Values beyond the plug-in's parameter count are dropped (with one warning per file).
void applyValues(host::PluginHost& plugin, const FxProgram& program, bool& warned) {
    int32_t count = plugin.effect()->numParams;
    size_t usable = program.values.size() < size_t(count) ? program.values.size() : size_t(count);
    if (usable < program.values.size() && !warned) {
        warn("a program holds " + std::to_string(program.values.size()) + " values, the plug-in has " +
             std::to_string(count) + " parameters; the rest are ignored");
        warned = true;
    }
    for (size_t j = 0; j < usable; ++j) plugin.setParameter(static_cast<int32_t>(j), program.values[j]);
}

void setProgramName(host::PluginHost& plugin, const std::string& name) {
    // Program names hold 23 characters and the terminator.
    char text[vst::kVstMaxProgNameLen] = {};
    std::strncpy(text, name.c_str(), vst::kVstMaxProgNameLen - 1);
    plugin.dispatch(vst::effSetProgramName, 0, 0, text);
}

void applyChunk(host::PluginHost& plugin, const FxFile& file, int32_t which) {
    // The plug-in copies what it needs before it returns.
    std::vector<uint8_t> chunk = file.chunk;
    plugin.dispatch(vst::effSetChunk, which, static_cast<vst::intptr>(chunk.size()), chunk.data());
}

} // namespace

bool checkRenderable(host::PluginHost& plugin, std::string& error) {
    const vst::AEffect* effect = plugin.effect();
    if (!(effect->flags & vst::effFlagsCanReplacing) || !effect->processReplacing) {
        error = "the plug-in cannot process audio (no processReplacing)";
        return false;
    }
    if (effect->numOutputs < 1 || effect->numOutputs > kMostOutputs || effect->numInputs < 0 ||
        effect->numInputs > kMostInputs) {
        error = "the plug-in has an unusable number of audio channels (" + std::to_string(effect->numInputs) +
                " in, " + std::to_string(effect->numOutputs) + " out)";
        return false;
    }
    return true;
}

bool applyBank(host::PluginHost& plugin, const FxFile& bank, std::string& error) {
    if (!checkSamePlugIn(plugin, bank, error)) return false;
    if (bank.kind == FxKind::chunkBank) {
        if (!checkTakesChunks(plugin, error)) return false;
        applyChunk(plugin, bank, kBankChunk);
        return true;
    }
    int32_t count = plugin.effect()->numPrograms;
    size_t usable = bank.programs.size() < size_t(count) ? bank.programs.size() : size_t(count);
    if (usable < bank.programs.size()) {
        warn("the bank holds " + std::to_string(bank.programs.size()) + " programs, the plug-in has " +
             std::to_string(count) + "; the rest are ignored");
    }
    vst::intptr current = plugin.dispatch(vst::effGetProgram);
    bool warned = false;
    for (size_t i = 0; i < usable; ++i) {
        plugin.dispatch(vst::effSetProgram, 0, static_cast<vst::intptr>(i));
        setProgramName(plugin, bank.programs[i].name);
        applyValues(plugin, bank.programs[i], warned);
    }
    plugin.dispatch(vst::effSetProgram, 0, current);
    return true;
}

bool applyPreset(host::PluginHost& plugin, const FxFile& preset, std::string& error) {
    if (!checkSamePlugIn(plugin, preset, error)) return false;
    if (preset.kind == FxKind::chunkProgram) {
        if (!checkTakesChunks(plugin, error)) return false;
        applyChunk(plugin, preset, kProgramChunk);
        return true;
    }
    bool warned = false;
    setProgramName(plugin, preset.programs[0].name);
    applyValues(plugin, preset.programs[0], warned);
    return true;
}

bool selectProgram(host::PluginHost& plugin, int32_t program, std::string& error) {
    int32_t count = plugin.effect()->numPrograms;
    if (program < 0 || program >= count) {
        error = "--program " + std::to_string(program) + ": the plug-in has programs 0 to " + std::to_string(count - 1);
        return false;
    }
    plugin.dispatch(vst::effSetProgram, 0, program);
    return true;
}

bool applyParameters(host::PluginHost& plugin, const std::vector<ParameterSetting>& settings, std::string& error) {
    int32_t count = plugin.effect()->numParams;
    for (const ParameterSetting& setting : settings) {
        if (setting.index >= count) {
            error = "--param " + std::to_string(setting.index) + ": the plug-in has parameters 0 to " +
                    std::to_string(count - 1);
            return false;
        }
    }
    for (const ParameterSetting& setting : settings) plugin.setParameter(setting.index, setting.value);
    return true;
}

} // namespace tool
