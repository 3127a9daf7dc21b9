#pragma once
// A WAV file written through libsndfile. A plain file goes into a temporary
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

    bool open(const std::string& path, int32_t sampleRate, int32_t channels, SampleFormat format,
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
    // A stream cannot be seeked to finish the header: the file is made here
    // first, an unnamed temporary file.
    std::FILE* scratch = nullptr;
    std::string destination;
    int32_t channelCount = 0;
    std::vector<float> interleaved;
};

} // namespace tool
