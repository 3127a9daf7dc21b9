#pragma once
// The instrument's unique ID: hosts file its programs under it, and its bank
// and program files carry it as their fxID.
#include "platform/vst/aeffect.h"

#include <cstdint>

constexpr int32_t kUniqueId = vst::fourCharCode('k', 'z', 'w', 'a');
