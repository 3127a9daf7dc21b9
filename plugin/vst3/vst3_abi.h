#pragma once
// The VST3 interfaces as Debian's travesty headers describe them, and the
// few values of the published interface documentation they leave out.
#include <travesty/audio_processor.h>
#include <travesty/component.h>
#include <travesty/edit_controller.h>
#include <travesty/events.h>
#include <travesty/factory.h>
#include <travesty/host.h>
#include <travesty/message.h>
#include <travesty/unit.h>
#include <travesty/view.h>

#include <cstdint>

namespace vst3 {

// Controller numbers after the 128 MIDI controllers (ControllerNumbers).
constexpr int16_t kAfterTouch = 128;
constexpr int16_t kPitchBend = 129;
constexpr int16_t kControllerNumberCount = 130;

// Units (IUnitInfo): the root unit and "no list" / "no parent".
constexpr int32_t kRootUnitId = 0;
constexpr int32_t kNoParentUnitId = -1;

// Factory and class flags.
constexpr int32_t kFactoryUnicode = 1 << 4;
constexpr int32_t kManyInstances = 0x7FFFFFFF;

} // namespace vst3

namespace vst3 {

// get_tail_samples: the voices' releases ring for as long as they ring.
constexpr uint32_t kInfiniteTail = 0xFFFFFFFFu;

} // namespace vst3
