#pragma once
// Bringing a loaded plug-in into the state the command line asks for, the
// way a host restores banks, programs and parameters.
#include "tools/host/plugin_host.h"
#include "tools/render/fx_file.h"
#include "tools/render/render_options.h"

#include <string>

namespace tool {

// False with a reason when the plug-in cannot render offline at all.
bool checkRenderable(host::PluginHost& plugin, std::string& error);

// A bank: an opaque chunk through effSetChunk (bank), or each record through
// effSetProgram and setParameter, returning to the program selected before.
bool applyBank(host::PluginHost& plugin, const FxFile& bank, std::string& error);
// A program file into the current program: effSetChunk (program) or setParameter per value.
bool applyPreset(host::PluginHost& plugin, const FxFile& preset, std::string& error);
bool selectProgram(host::PluginHost& plugin, int32_t program, std::string& error);
bool applyParameters(host::PluginHost& plugin, const std::vector<ParameterSetting>& settings, std::string& error);

} // namespace tool
