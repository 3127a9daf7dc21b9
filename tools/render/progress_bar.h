#pragma once
// A one-line progress bar on standard error, drawn only when that is a terminal.
#include <cstdint>

namespace tool {

class ProgressBar {
public:
    ProgressBar();  // enabled when standard error is a terminal
    explicit ProgressBar(bool enabled) : enabled(enabled) {}

    void update(int64_t done, int64_t total, double seconds);
    void finish();  // ends the line

private:
    bool enabled;
    int shownPercent = -1;
};

} // namespace tool
