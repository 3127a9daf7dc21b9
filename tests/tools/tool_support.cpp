/*
 * Assembles test inputs in memory as byte vectors, then lets a test store them, run a program and
 * read back what it produced. Track gathers events into one body, which midiFile wraps into chunks
 * behind a file header. The bank and program builders share one path: fxHeader lays down the fixed
 * fields with a blank size, the payload follows, and finish fills the size in, so it has to come
 * last. A file that cannot be opened shows up as false or an empty result.
 */
#include "tests/tools/tool_support.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sndfile.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace test {

// Splits the delta into 7-bit groups, lowest first, then writes them highest first with the top
// bit set on all but the last. 480 gives groups 0x60 and 0x03, written as 83 60. The loop body
// runs once even for zero, which gives the single byte 00. Four groups hold 28 bits, so higher
// bits are dropped.
void Track::deltaTime(uint32_t delta) {
    uint8_t groups[4];
    int count = 0;
    do {
        groups[count++] = delta & 0x7F;
        delta >>= 7;
    } while (delta && count < 4);
    for (int i = count - 1; i >= 0; --i) body.push_back(groups[i] | (i > 0 ? 0x80 : 0));
}

Track& Track::event(uint32_t delta, std::initializer_list<uint8_t> bytes) {
    deltaTime(delta);
    body.insert(body.end(), bytes);
    return *this;
}

// The tempo takes three bytes, high byte first: 500000 is 0x07A120 and is written as 07 A1 20.
// Bits above the lowest 24 are lost.
Track& Track::tempo(uint32_t delta, uint32_t micros) {
    return event(delta, {0xFF, 0x51, 0x03, uint8_t(micros >> 16), uint8_t(micros >> 8), uint8_t(micros)});
}

Track& Track::end(uint32_t delta) { return event(delta, {0xFF, 0x2F, 0x00}); }

// The length counts the body alone, without the eight bytes of tag and length. No end-of-track
// event is added here, so the caller has to have called end().
std::vector<uint8_t> Track::chunk() const {
    std::vector<uint8_t> bytes = {'M', 'T', 'r', 'k'};
    appendBigEndian(bytes, static_cast<uint32_t>(body.size()));
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

std::vector<uint8_t> midiFile(uint16_t format, uint16_t division, const std::vector<Track>& tracks) {
    std::vector<uint8_t> bytes = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
    uint16_t count = static_cast<uint16_t>(tracks.size());
    // The header's length of 6 covers exactly these three 16-bit fields, and their order is fixed.
    for (uint16_t field : {format, count, division}) {
        bytes.push_back(uint8_t(field >> 8));
        bytes.push_back(uint8_t(field));
    }
    for (const Track& t : tracks) {
        std::vector<uint8_t> chunk = t.chunk();
        bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    }
    return bytes;
}

void appendBigEndian(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(value >> shift));
}

void appendBigEndianFloat(std::vector<uint8_t>& bytes, float value) {
    uint32_t bits;
    // Copies the float's bit pattern instead of converting its value, so 1.0 becomes 3F 80 00 00.
    std::memcpy(&bits, &value, sizeof bits);
    appendBigEndian(bytes, bits);
}

namespace {

void appendTag(std::vector<uint8_t>& bytes, const char* tag) {
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(tag[i]));
}

// chunkMagic, byteSize, fxMagic, version, fxID, fxVersion, count.
std::vector<uint8_t> fxHeader(const char* fxMagic, int32_t fxID, uint32_t count) {
    // Seven four-byte fields make 28 bytes, and the offsets used by the builders below count on
    // that.
    std::vector<uint8_t> bytes;
    appendTag(bytes, "CcnK");
    appendBigEndian(bytes, 0);  // byte size, patched by finish()
    appendTag(bytes, fxMagic);
    appendBigEndian(bytes, 1);
    appendBigEndian(bytes, static_cast<uint32_t>(fxID));
    appendBigEndian(bytes, 1);
    appendBigEndian(bytes, count);
    return bytes;
}

void appendName(std::vector<uint8_t>& bytes, const std::string& name) {
    char field[28] = {};
    // Copies at most 27 characters into a zeroed field, so a longer name is cut and the last byte
    // stays zero. The field always takes 28 bytes.
    std::strncpy(field, name.c_str(), sizeof field - 1);
    bytes.insert(bytes.end(), field, field + sizeof field);
}

// The size leaves out the first eight bytes, the tag and the size field itself. A program with two
// values has 28 + 28 + 8 = 64 bytes and records 56. The input must hold at least those eight
// bytes, which fxHeader provides.
std::vector<uint8_t> finish(std::vector<uint8_t> bytes) {
    uint32_t size = static_cast<uint32_t>(bytes.size() - 8);
    for (int i = 0; i < 4; ++i) bytes[4 + i] = uint8_t(size >> (24 - 8 * i));
    return bytes;
}

std::vector<uint8_t> programRecord(int32_t fxID, const ProgramValues& program) {
    std::vector<uint8_t> bytes = fxHeader("FxCk", fxID, static_cast<uint32_t>(program.values.size()));
    appendName(bytes, program.name);
    for (float v : program.values) appendBigEndianFloat(bytes, v);
    return finish(bytes);
}

} // namespace

std::vector<uint8_t> chunkBank(int32_t fxID, const std::vector<uint8_t>& chunk) {
    std::vector<uint8_t> bytes = fxHeader("FBCh", fxID, 1);
    // Pads the 28 header bytes with 128 zeros, so the chunk length lands at offset 156 and the
    // data at 160.
    bytes.resize(156, 0);
    appendBigEndian(bytes, static_cast<uint32_t>(chunk.size()));
    bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    return finish(bytes);
}

std::vector<uint8_t> chunkProgram(int32_t fxID, const std::vector<uint8_t>& chunk) {
    std::vector<uint8_t> bytes = fxHeader("FPCh", fxID, 0);
    // A program has the 28-byte name where a bank has its padding, which puts the chunk length at
    // offset 56.
    appendName(bytes, "chunk");
    appendBigEndian(bytes, static_cast<uint32_t>(chunk.size()));
    bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    return finish(bytes);
}

std::vector<uint8_t> regularBank(int32_t fxID, const std::vector<ProgramValues>& programs) {
    std::vector<uint8_t> bytes = fxHeader("FxBk", fxID, static_cast<uint32_t>(programs.size()));
    bytes.resize(156, 0);
    for (const ProgramValues& p : programs) {
        // Each record is already finished with its own header and size, while the bank's size
        // covers all of them together.
        std::vector<uint8_t> record = programRecord(fxID, p);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return finish(bytes);
}

std::vector<uint8_t> regularProgram(int32_t fxID, const ProgramValues& program) { return programRecord(fxID, program); }

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bool(file);
}

// A missing file and an empty one both give an empty string.
std::string readText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> readLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    // readdir promises no order, so sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

// Output goes to temporary files rather than pipes, so a child that prints a lot cannot block on a
// full pipe while this function waits for it.
Run runProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
    Run run;
    char outPattern[] = "/tmp/aurivelle-run-out-XXXXXX";
    char errPattern[] = "/tmp/aurivelle-run-err-XXXXXX";
    int outFd = mkstemp(outPattern);
    int errFd = mkstemp(errPattern);
    if (outFd < 0 || errFd < 0) return run;

    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) envStrings.push_back(*e);
    envStrings.insert(envStrings.end(), environment.begin(), environment.end());
    std::vector<char*> envp, args;
    // These are pointers into the strings, so envStrings and argStrings must stay unchanged until
    // the spawn call is done.
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStrings = argv;
    for (auto& s : argStrings) args.push_back(s.data());
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);
    pid_t pid;
    int started = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(outFd);
    close(errFd);
    if (started == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid) {
            // A death by signal is reported as 128 plus its number, as shells do: signal 11 gives
            // 139.
            if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
            else if (WIFSIGNALED(status)) run.exitCode = 128 + WTERMSIG(status);
        }
        // Read only after the wait, when the child has finished writing. Opening by path starts at
        // the beginning, wherever the child's descriptor stood.
        run.out = readText(outPattern);
        run.err = readText(errPattern);
    }
    unlink(outPattern);
    unlink(errPattern);
    return run;
}

bool readWav(const std::string& path, Wav& wav) {
    // libsndfile expects a zeroed SF_INFO when opening for reading.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return false;
    wav.rate = info.samplerate;
    wav.channels = info.channels;
    wav.frames = info.frames;
    wav.format = info.format;
    wav.samples.assign(size_t(info.frames) * size_t(info.channels), 0.0f);
    // This call counts frames, not single samples, so the result compares directly with
    // info.frames. A short read returns false although wav is already filled in.
    sf_count_t got = sf_readf_float(file, wav.samples.data(), info.frames);
    sf_close(file);
    return got == info.frames;
}

} // namespace test
