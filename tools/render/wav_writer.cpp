#include "tools/render/wav_writer.h"

#include "platform/os/files.h"

#include <cstdio>
#include <sndfile.h>
#include <unistd.h>

namespace tool {
namespace {

int sndfileFormat(SampleFormat format) {
    switch (format) {
    case SampleFormat::pcm16: return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    case SampleFormat::pcm24: return SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    case SampleFormat::float32: break;
    }
    return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
}

// A hidden name in the destination's folder, so the final rename stays on one file system.
std::string temporaryBeside(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return folder + "." + name + "." + std::to_string(getpid()) + ".partial";
}

} // namespace

WavWriter::~WavWriter() { discard(); }

bool WavWriter::open(const std::string& path, int32_t sampleRate, int32_t channels, SampleFormat format,
                     std::string& error) {
    discard();
    if (os::folderExists(path)) {
        error = path + ": is a folder, not a file";
        return false;
    }
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = sndfileFormat(format);
    destination = path;
    temporary = temporaryBeside(path);
    file = sf_open(temporary.c_str(), SFM_WRITE, &info);
    if (!file) {
        error = path + ": cannot write (" + sf_strerror(nullptr) + ")";
        std::remove(temporary.c_str());
        temporary.clear();
        return false;
    }
    // Integer samples beyond full scale are clipped instead of wrapping around.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    channelCount = channels;
    return true;
}

bool WavWriter::write(const float* const* channels, int32_t frames, std::string& error) {
    if (!file) return false;
    interleaved.resize(static_cast<size_t>(frames) * channelCount);
    for (int32_t i = 0; i < frames; ++i)
        for (int32_t c = 0; c < channelCount; ++c) interleaved[size_t(i) * channelCount + c] = channels[c][i];
    if (sf_writef_float(file, interleaved.data(), frames) != frames) {
        error = destination + ": write failed (" + sf_strerror(file) + ")";
        return false;
    }
    return true;
}

bool WavWriter::finish(std::string& error) {
    if (!file) return false;
    int closed = sf_close(file);
    file = nullptr;
    if (closed != 0) {
        error = destination + ": write failed (" + sf_error_number(closed) + ")";
        discard();
        return false;
    }
    if (std::rename(temporary.c_str(), destination.c_str()) != 0) {
        error = destination + ": cannot write (the finished file could not be moved into place)";
        discard();
        return false;
    }
    temporary.clear();
    return true;
}

void WavWriter::discard() {
    if (file) sf_close(file);
    file = nullptr;
    if (!temporary.empty()) std::remove(temporary.c_str());
    temporary.clear();
}

} // namespace tool
