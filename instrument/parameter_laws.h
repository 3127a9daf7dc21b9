#pragma once
// Laws that both the engine's application of a value and its display read.

// The low cut's corner in hertz for the averaged "HP" value h.
constexpr float kLowCutBaseHz = 20.0f;
constexpr float kLowCutSpanHz = 615.0f;
inline float lowCutFrequency(float h) { return h * kLowCutSpanHz + kLowCutBaseHz; }
