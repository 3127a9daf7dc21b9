#pragma once
// A WAV file written through libsndfile into a temporary file beside its
// destination and renamed over it only when complete, so a failed render
// leaves nothing behind.
#include "tools/render/render_options.h"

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
    // Closes the file and moves it to its destination.
    bool finish(std::string& error);
    void discard();

    const std::string& temporaryPath() const { return temporary; }

private:
    sf_private_tag* file = nullptr;
    std::string destination;
    std::string temporary;
    int32_t channelCount = 0;
    std::vector<float> interleaved;
};

} // namespace tool
