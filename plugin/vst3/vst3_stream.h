#pragma once
// Whole reads and writes on the host's IBStream, which may move fewer
// bytes than asked at a time.
#include "plugin/vst3/vst3_abi.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vst3 {

bool writeAll(v3_bstream** stream, const void* data, size_t size);
// Reads to the end of the stream, refusing more than `limit` bytes.
bool readAll(v3_bstream** stream, size_t limit, std::vector<uint8_t>& data);

} // namespace vst3
