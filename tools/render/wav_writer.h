#pragma once
// A WAV or FLAC file written through libsndfile, with nothing in it that
// depends on when it was written (no peak chunk and its time stamp), so the
// same audio gives the same bytes. A plain file goes into a temporary
// file beside its destination, renamed over it only when complete, so a
// failed render leaves nothing behind; a device or FIFO gets the finished
// file in place as a stream and stays what it is.
#include "platform/os/output_file.h"
#include "tools/render/render_options.h"

#include <cstdio>
#include <string>
#include <vector>

struct sf_private_tag;

namespace tool {

class WavWriter {
public:
    WavWriter() = default;
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;
    ~WavWriter();  // discards an unfinished file

    bool open(const std::string& path, int32_t sampleRate, int32_t channels, SampleFormat format, FileType type,
              std::string& error);
    // `channels` separate buffers of `frames` samples each.
    bool write(const float* const* channels, int32_t frames, std::string& error);
    // Closes the file and moves it to its destination (or streams it there).
    bool finish(std::string& error);
    void discard();

private:
    bool streamScratch(std::string& error);

    sf_private_tag* file = nullptr;
    os::OutputFile output;
    // A stream cannot be seeked to finish the header, and a float WAV's
    // header is read back to complete it: such a file is made here first,
    // an unnamed temporary file.
    std::FILE* scratch = nullptr;
    std::string destination;
    int32_t channelCount = 0;
    bool floatWav = false;  // its header is completed after libsndfile's close
    std::vector<float> interleaved;
};

} // namespace tool
