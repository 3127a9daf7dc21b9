#pragma once
// How window tests wait for what they look for: one step of the host's own
// (an idle call, a message pump), then the check, 5 ms apart, ten seconds
// at most unless told.
#include <chrono>
#include <functional>
#include <thread>

constexpr int kIdleRounds = 2000;

// False when `done` never held, or when `step` says the host cannot go on.
inline bool pollUntil(const std::function<bool()>& done, const std::function<bool()>& step = {},
                      int rounds = kIdleRounds) {
    for (int i = 0; i < rounds; i++) {
        if (step && !step()) return false;
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}
