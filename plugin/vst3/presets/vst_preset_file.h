#pragma once
// The .vstpreset file hosts' preset browsers read: a header naming the
// class, the component's state, and the list of chunks (little-endian).
#include "plugin/vst3/vst3_abi.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vst3 {

// The class id as the file spells it: 32 hexadecimal digits.
std::string classIdText(const v3_tuid classId);
std::vector<uint8_t> presetFile(const v3_tuid classId, std::span<const uint8_t> componentState);
// The component state inside a preset of this class; false when there is none.
bool componentStateOf(std::span<const uint8_t> file, const v3_tuid classId, std::vector<uint8_t>& state);

} // namespace vst3
