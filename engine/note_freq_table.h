#pragma once
// Equal-tempered note frequencies, 440 Hz at note 69.
#include <array>

#include "engine/engine_sizes.h"

extern const std::array<float, kNoteColumns> noteFreqTable;
