#include "tools/render/progress_bar.h"

#include <cstdio>
#include <unistd.h>

namespace tool {
namespace {
constexpr int kBarWidth = 40;
}

ProgressBar::ProgressBar() : enabled(isatty(STDERR_FILENO) == 1) {}

void ProgressBar::update(int64_t done, int64_t total, double seconds) {
    if (!enabled || total <= 0) return;
    int percent = done >= total ? 100 : static_cast<int>(done * 100 / total);
    if (percent <= shownPercent) return;  // the estimate may grow; the bar never runs back
    shownPercent = percent;
    char bar[kBarWidth + 1];
    int filled = percent * kBarWidth / 100;
    for (int i = 0; i < kBarWidth; ++i) bar[i] = i < filled ? '#' : '-';
    bar[kBarWidth] = '\0';
    std::fprintf(stderr, "\r[%s] %3d%%  %7.1f s", bar, percent, seconds);
    std::fflush(stderr);
}

void ProgressBar::finish() {
    if (!enabled || shownPercent < 0) return;
    std::fputc('\n', stderr);
    shownPercent = -1;
}

} // namespace tool
