#pragma once
// A setting that moves a delay or a gain glides to a new value instead of
// jumping to it: a step in a delay or a gain is a click, and a host's
// automation in steps of a block is a zipper. The glide is a one-pole
// towards the target that lands on it exactly once it is close.
#include <cmath>

constexpr double kGlideSeconds = 0.008;  // time constant
constexpr float kGlideLanding = 1e-6f;   // closer than this, the value is the target

inline float glideCoefficient(double sampleRate) {
    return static_cast<float>(1.0 - std::exp(-1.0 / (kGlideSeconds * sampleRate)));
}

struct Glide {
    float value = 0.0f;
    // Not primed (after a reset, or a program applied), the first target is
    // taken at once: a sound starts at its settings.
    bool primed = false;

    // One sample's value.
    float step(float target, float coefficient) {
        if (value == target && primed) return value;
        if (!primed) {
            primed = true;
            return value = target;
        }
        value += (target - value) * coefficient;
        if (std::fabs(target - value) < kGlideLanding) value = target;
        return value;
    }
    // A step would return the target and change nothing.
    bool settled(float target) const { return primed && value == target; }
};
