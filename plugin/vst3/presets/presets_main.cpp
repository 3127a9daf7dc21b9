// aurivelle-vst3-presets RESOURCES OUTPUT: each shipped program of the bank
// in RESOURCES as OUTPUT/"NNN name.vstpreset", a preset that sets the
// current program's sound as an .fxp does.
#include "instrument/instrument.h"
#include "platform/os/files.h"
#include "plugin/vst3/presets/vst_preset_file.h"
#include "plugin/vst3/vst3_factory.h"
#include "plugin/vst3/vst3_state.h"

#include <cctype>
#include <cstdio>
#include <string>

namespace {

// A program's name as a file name: no separators, dots or controls.
std::string fileNameOf(int32_t program, const char* name) {
    char number[8];
    std::snprintf(number, sizeof number, "%03d ", program + 1);
    std::string out = number;
    for (const char* c = name; *c; ++c) {
        const unsigned char u = static_cast<unsigned char>(*c);
        out += std::isalnum(u) || u == ' ' || u == '-' || u == '_' || u == '(' || u == ')' ? char(u) : '_';
    }
    while (out.back() == ' ') out.pop_back();
    return out + ".vstpreset";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: aurivelle-vst3-presets RESOURCES_FOLDER OUTPUT_FOLDER\n");
        return 2;
    }
    os::overrideModuleFolder(argv[1]);
    const std::string output = std::string(argv[2]) + "/";
    if (!os::makeFolders(output)) {
        std::fprintf(stderr, "cannot make %s\n", output.c_str());
        return 1;
    }
    InstrumentShell shell;
    Instrument instrument(shell);
    for (int32_t program = 0; program < kProgramCount; ++program) {
        char name[kProgramNameSize + 1] = {};
        instrument.programName(program, name);
        instrument.setProgram(program);
        const std::vector<uint8_t> file =
            vst3::presetFile(vst3::kPluginClassId, vst3::encodeProgramState(instrument.programState()));
        const std::string path = output + fileNameOf(program, name);
        if (!os::writeFileAtomically(path, file.data(), file.size())) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
