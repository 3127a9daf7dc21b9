#pragma once
// First-order DC trap on the bass voice's paths.

constexpr double kDcBlockerCorner = 251.3274122871832;  // 2*pi*40 Hz

struct DcBlocker {
    float output = 0.0f;
    float previousInput = 0.0f;
    float pole = 0.9f;

    // Clears the state and puts the corner at 40 Hz for this rate.
    void reset(double sampleRate) {
        output = 0.0f;
        previousInput = 0.0f;
        pole = static_cast<float>(1.0 - kDcBlockerCorner / sampleRate);
    }

    float tick(float x) {
        output = x - previousInput + pole * output;
        previousInput = x;
        return output;
    }
};
