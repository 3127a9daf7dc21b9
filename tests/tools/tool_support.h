#pragma once
// Helpers for the render tool's tests: building MIDI and bank bytes, running
// a program with its output captured, and reading WAV files back.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace test {

// One MTrk chunk, event by event.
class Track {
public:
    Track& event(uint32_t delta, std::initializer_list<uint8_t> bytes);
    Track& tempo(uint32_t delta, uint32_t microsPerQuarter);
    Track& end(uint32_t delta = 0);
    std::vector<uint8_t> chunk() const;  // with "MTrk" and length

private:
    void deltaTime(uint32_t delta);
    std::vector<uint8_t> body;
};

std::vector<uint8_t> midiFile(uint16_t format, uint16_t division, const std::vector<Track>& tracks);

void appendBigEndian(std::vector<uint8_t>& bytes, uint32_t value);
void appendBigEndianFloat(std::vector<uint8_t>& bytes, float value);

// Bank and program files in the interface's big-endian layouts.
std::vector<uint8_t> chunkBank(int32_t fxID, const std::vector<uint8_t>& chunk);
std::vector<uint8_t> chunkProgram(int32_t fxID, const std::vector<uint8_t>& chunk);
struct ProgramValues {
    std::string name;
    std::vector<float> values;
};
std::vector<uint8_t> regularBank(int32_t fxID, const std::vector<ProgramValues>& programs);
std::vector<uint8_t> regularProgram(int32_t fxID, const ProgramValues& program);

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::string readText(const std::string& path);
std::vector<std::string> readLines(const std::string& path);
std::vector<std::string> folderEntries(const std::string& folder);  // names, sorted, no "." or ".."

struct Run {
    int exitCode = -1;
    std::string out;
    std::string err;
};
// Runs `argv` (argv[0] looked up on PATH when it has no '/') with `environment`
// entries ("NAME=value") added, capturing both outputs. exitCode -1 when it
// could not start.
Run runProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {});

struct Wav {
    int rate = 0;
    int channels = 0;
    int64_t frames = 0;
    int format = 0;  // libsndfile's format code
    std::vector<float> samples;  // interleaved
    float at(int64_t frame, int channel) const { return samples[size_t(frame) * channels + channel]; }
};
bool readWav(const std::string& path, Wav& wav);

} // namespace test
