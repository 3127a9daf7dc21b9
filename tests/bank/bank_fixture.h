#pragma once
// Helpers for the bank tests: big-endian file building, a private folder,
// running aurivelle-bank as a subprocess, and the shipped preset source.
#include "tests/support/test_folder.h"
#include "tools/bank/preset_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

// Bytes of an FXB/FXP file, written field by field.
struct BigEndianBytes {
    std::vector<uint8_t> bytes;

    BigEndianBytes& word(uint32_t w) {
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(w >> shift));
        return *this;
    }
    BigEndianBytes& text4(const char* code) {
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(code[i]));
        return *this;
    }
    BigEndianBytes& real(float v) {
        uint32_t w;
        std::memcpy(&w, &v, sizeof w);
        return word(w);
    }
    BigEndianBytes& name(const char* text, size_t width) {
        size_t n = std::strlen(text);
        for (size_t i = 0; i < n; ++i) bytes.push_back(uint8_t(text[i]));
        return zeros(width - n);
    }
    BigEndianBytes& zeros(size_t n) {
        bytes.resize(bytes.size() + n, 0);
        return *this;
    }
    // chunkMagic .. numPrograms (or numParams), byteSize left 0: readers ignore it.
    BigEndianBytes& header(const char* fxMagic, uint32_t count, const char* fxID = "kzwa") {
        return text4("CcnK").word(0).text4(fxMagic).word(1).text4(fxID).word(1).word(count);
    }
    BigEndianBytes& bankHeader(const char* fxMagic, uint32_t numPrograms, const char* fxID = "kzwa") {
        return header(fxMagic, numPrograms, fxID).zeros(128);
    }
    // One 'FxCk' record with the given values.
    BigEndianBytes& programRecord(const char* programName, const std::vector<float>& values) {
        header("FxCk", uint32_t(values.size())).name(programName, 28);
        for (float v : values) real(v);
        return *this;
    }
};

class BankFolder {
public:
    BankFolder() {
        path = makeTestFolder("aurivelle-bank");
    }
    ~BankFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string file(const std::string& name) const { return path + "/" + name; }

    void write(const std::string& name, const std::string& text) const {
        std::ofstream(file(name), std::ios::binary) << text;
    }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream out(file(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::string read(const std::string& name) const {
        std::ifstream in(file(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(file(name)); }
    // Everything in the folder, so a test can see that a failed run left nothing.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path)) names.push_back(e.path().filename());
        return names;
    }

    std::string path;
};

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a program with an argument vector (no shell), standard output and
// error captured through files in `folder`; or standard output sent to an
// existing `stdoutPath` (a FIFO, a device), which is then not captured.
inline RunResult runProgram(const std::vector<std::string>& args, const BankFolder& folder,
                            const std::string& stdoutPath = "") {
    const bool captured = stdoutPath.empty();
    std::string outPath = captured ? folder.path + "/.stdout" : stdoutPath;
    std::string errPath = folder.path + "/.stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), captured ? O_WRONLY | O_CREAT | O_TRUNC : O_WRONLY,
                                     captured ? 0644 : 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    RunResult result;
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    if (captured) {
        result.out = folder.read(".stdout");
        std::filesystem::remove(outPath);
    }
    result.err = folder.read(".stderr");
    std::filesystem::remove(errPath);
    return result;
}

inline RunResult runBankTool(const std::vector<std::string>& args, const BankFolder& folder) {
    std::vector<std::string> all = {AURIVELLE_BANK_TOOL};
    all.insert(all.end(), args.begin(), args.end());
    return runProgram(all, folder);
}

// The preset source of the shipped bank, parsed into `bank`.
inline ::testing::AssertionResult parseShippedSource(SynthBank& bank, int& programCount) {
    std::ifstream in(AURIVELLE_BANK_SOURCE, std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    TextError error;
    if (parsePresetText(text, bank, programCount, error)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << error.line << ": " << error.message;
}
