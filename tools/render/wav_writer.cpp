#include "tools/render/wav_writer.h"

#include "tools/render/wav_float_header.h"

#include <cerrno>
#include <cstring>
#include <sndfile.h>

namespace tool {
namespace {

int sndfileFormat(SampleFormat format, FileType type) {
    const int container = type == FileType::flac ? SF_FORMAT_FLAC : SF_FORMAT_WAV;
    switch (format) {
    case SampleFormat::pcm16: return container | SF_FORMAT_PCM_16;
    case SampleFormat::pcm24: return container | SF_FORMAT_PCM_24;
    case SampleFormat::float32: break;
    }
    return container | SF_FORMAT_FLOAT;
}

} // namespace

WavWriter::~WavWriter() { discard(); }

bool WavWriter::open(const std::string& path, int32_t sampleRate, int32_t channels, SampleFormat format,
                     FileType type, std::string& error) {
    discard();
    destination = path;
    std::string reason;
    if (!output.open(path, reason)) {
        error = path + ": " + reason;
        return false;
    }
    int target = output.descriptor();
    floatWav = type == FileType::wav && format == SampleFormat::float32;
    // The float header is completed by reading it back, which the output
    // (written only) may not allow: such a file is made in the scratch too.
    if (output.isStream() || floatWav) {
        scratch = std::tmpfile();
        if (!scratch) {
            error = path + ": cannot make a temporary file to stream from (" + std::strerror(errno) + ")";
            discard();
            return false;
        }
        target = fileno(scratch);
    }
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = sndfileFormat(format, type);
    file = sf_open_fd(target, SFM_WRITE, &info, SF_FALSE);
    if (!file) {
        error = path + ": cannot write (" + sf_strerror(nullptr) + ")";
        discard();
        return false;
    }
    // Integer samples beyond full scale are clipped instead of wrapping around.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // A float WAV's peak chunk holds the time it was written: without it the
    // same render gives the same file.
    sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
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

bool WavWriter::streamScratch(std::string& error) {
    std::string reason;
    char buffer[65536];
    if (std::fflush(scratch) != 0 || std::fseek(scratch, 0, SEEK_SET) != 0) {
        error = destination + ": write failed (" + std::strerror(errno) + ")";
        return false;
    }
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, scratch)) > 0) {
        if (!output.write(buffer, n, reason)) {
            error = destination + ": " + reason;
            return false;
        }
    }
    if (std::ferror(scratch)) {
        error = destination + ": write failed (the temporary file could not be read back)";
        return false;
    }
    return true;
}

bool WavWriter::finish(std::string& error) {
    if (!file) return false;
    const int closed = sf_close(file);
    file = nullptr;
    if (closed != 0) {
        error = destination + ": write failed (" + sf_error_number(closed) + ")";
        discard();
        return false;
    }
    if (floatWav && !addFloatFormatExtension(fileno(scratch))) {
        error = destination + ": write failed (the float format's header could not be completed)";
        discard();
        return false;
    }
    bool ok = !scratch || streamScratch(error);
    std::string reason;
    if (ok && !output.commit(reason)) {
        error = destination + ": " + reason;
        ok = false;
    }
    discard();
    return ok;
}

void WavWriter::discard() {
    if (file) sf_close(file);
    file = nullptr;
    if (scratch) std::fclose(scratch);
    scratch = nullptr;
    output.discard();
}

} // namespace tool
