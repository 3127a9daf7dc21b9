// aurivelle-bank: preset source text to FXB/FXP files and back.
#include "aurivelle_version.h"
#include "platform/os/files.h"
#include "platform/os/output_file.h"
#include "tools/bank/fx_format.h"
#include "tools/bank/lv2_presets.h"
#include "tools/bank/preset_text.h"
#include "tools/bank/source_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitBadInput = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsage =
    "usage: aurivelle-bank build [--regular] SOURCE.txt BANK.fxb\n"
    "       aurivelle-bank program [--regular] SOURCE.txt PROGRAM.fxp\n"
    "       aurivelle-bank dump FILE.fxb|FILE.fxp [OUT.txt]\n"
    "       aurivelle-bank lv2-presets SOURCE.txt PRESETS.ttl MANIFEST.ttl\n"
    "       aurivelle-bank --help | --version\n";

constexpr const char* kHelp =
    "\n"
    "build    writes the 128 programs of a preset source as a bank: by default\n"
    "         an opaque chunk bank ('FBCh', the instrument's 26088-byte bank\n"
    "         chunk); with --regular a regular bank ('FxBk', 128 'FxCk' records\n"
    "         of 42 values). Programs the source does not give are \"Init\".\n"
    "program  writes a source holding exactly one program as a program file:\n"
    "         'FPCh' (the 192-byte program chunk), or 'FxCk' with --regular.\n"
    "dump     writes any bank or program file of the instrument as preset\n"
    "         source, to OUT.txt or to standard output.\n"
    "lv2-presets  writes the source's programs as LV2 presets (PRESETS.ttl) and\n"
    "         the bundle manifest's entries for them (MANIFEST.ttl).\n"
    "\n"
    "Preset source:\n"
    "  # a comment (whole lines, or after a value)\n"
    "  [Program name]        starts the next program; at most 23 characters\n"
    "  Parameter = value     a value from 0 to 1 for a parameter of that program\n"
    "\n"
    "Parameters go by their names as the host shows them (\"Volume\", \"HP\",\n"
    "\"Brigthness\", \"Env-Attack\", ...), compared without regard to case. The\n"
    "section switches share their names with the section levels, so a switch\n"
    "is written with \".on\": \"Viola = 0.3\" is the viola level, \"Viola.on = 1\"\n"
    "the viola switch (likewise Violin, Brass, Horn, Contrabass, Cello).\n"
    "Parameters a program does not list keep their defaults.\n"
    "\n"
    "Errors name the line; on any error no output file is written.\n";

// A plain file is replaced whole; a device or FIFO is written in place; a
// link is written through.
bool writeOutput(const std::string& path, const void* data, size_t size) {
    std::string reason;
    if (os::writeOutputFile(path, data, size, reason)) return true;
    printToolError(path, 0, reason);
    return false;
}

int build(bool regular, const std::string& source, const std::string& output) {
    auto bank = std::make_unique<SynthBank>();
    int programCount = 0;
    if (!readPresetSource(source, *bank, programCount)) return kExitBadInput;
    if (programCount == 0) std::fprintf(stderr, "%s: warning: no programs; every program is \"Init\"\n", source.c_str());
    std::vector<uint8_t> file = writeFx(*bank, regular ? FxKind::RegularBank : FxKind::ChunkBank);
    return writeOutput(output, file.data(), file.size()) ? kExitOk : kExitBadInput;
}

int program(bool regular, const std::string& source, const std::string& output) {
    auto bank = std::make_unique<SynthBank>();
    int programCount = 0;
    if (!readPresetSource(source, *bank, programCount)) return kExitBadInput;
    if (programCount != 1) {
        printToolError(source, 0, "a program file holds one program; the source gives " + std::to_string(programCount));
        return kExitBadInput;
    }
    std::vector<uint8_t> file = writeFx(*bank, regular ? FxKind::RegularProgram : FxKind::ChunkProgram);
    return writeOutput(output, file.data(), file.size()) ? kExitOk : kExitBadInput;
}

int dump(const std::string& input, const std::string& output) {
    std::vector<uint8_t> bytes;
    if (!os::readFile(input, bytes)) {
        printToolError(input, 0, std::string("cannot read the file: ") + std::strerror(errno));
        return kExitBadInput;
    }
    auto bank = std::make_unique<SynthBank>();
    FxReadReport report;
    if (!readFx(bytes.data(), bytes.size(), *bank, report)) {
        printToolError(input, 0, report.error);
        return kExitBadInput;
    }
    if (report.truncated) {
        printToolError(input, 0, std::string("the ") + fxKindName(report.kind) + " is truncated (the file ends after " +
                                 std::to_string(bytes.size()) + " bytes, inside its data)");
        return kExitBadInput;
    }
    if (report.programsIgnored > 0)
        std::fprintf(stderr, "%s: warning: %u programs beyond the first %d ignored\n", input.c_str(),
                     report.programsIgnored, kProgramCount);
    if (report.parametersIgnored > 0)
        std::fprintf(stderr, "%s: warning: %llu values beyond the first %d of a program ignored\n", input.c_str(),
                     static_cast<unsigned long long>(report.parametersIgnored), kParameterTableSize);
    bool isBank = report.kind == FxKind::RegularBank || report.kind == FxKind::ChunkBank;
    std::string text = formatPresetText(*bank, isBank ? kProgramCount : 1);
    if (output.empty()) {
        const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
        if (written && std::fflush(stdout) == 0) return kExitOk;
        printToolError("standard output", 0, std::string("write failed (") + std::strerror(errno) + ")");
        return kExitBadInput;
    }
    return writeOutput(output, text.data(), text.size()) ? kExitOk : kExitBadInput;
}

int lv2Presets(const std::string& source, const std::string& data, const std::string& manifest) {
    auto bank = std::make_unique<SynthBank>();
    int programCount = 0;
    if (!readPresetSource(source, *bank, programCount)) return kExitBadInput;
    const std::string presets = lv2PresetData(*bank, programCount), entries = lv2PresetManifest(*bank, programCount);
    bool written = writeOutput(data, presets.data(), presets.size()) && writeOutput(manifest, entries.data(), entries.size());
    return written ? kExitOk : kExitBadInput;
}

} // namespace

// Writing over the input would destroy it: refused before anything is written.
bool refusesOverwritingInput(const std::string& input, const std::string& output) {
    if (output.empty() || !os::sameFile(input, output)) return false;
    printToolError(output, 0, "is the same file as the input " + input + "; nothing written");
    return true;
}

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h" || args[0] == "help")) {
        std::fputs(kUsage, stdout);
        std::fputs(kHelp, stdout);
        return kExitOk;
    }
    if (args.size() == 1 && args[0] == "--version") {
        std::printf("aurivelle-bank %s\n", AURIVELLE_VERSION);
        return kExitOk;
    }
    if (args.empty()) {
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    std::string command = args[0];
    args.erase(args.begin());
    bool regular = !args.empty() && args[0] == "--regular";
    if (regular) args.erase(args.begin());
    if (args.size() == 2 && refusesOverwritingInput(args[0], args[1])) return kExitBadInput;
    if (command == "build" && args.size() == 2) return build(regular, args[0], args[1]);
    if (command == "program" && args.size() == 2) return program(regular, args[0], args[1]);
    if (command == "dump" && !regular && (args.size() == 1 || args.size() == 2))
        return dump(args[0], args.size() == 2 ? args[1] : std::string());
    if (command == "lv2-presets" && !regular && args.size() == 3) return lv2Presets(args[0], args[1], args[2]);
    std::fputs(kUsage, stderr);
    return kExitUsage;
}
