#pragma once
// A chord played through a loaded plug-in and the measures the recovery
// tests compare: level in dB and the pitch of its lowest note.
#include "tests/plugin/signal.h"
#include "tools/host/plugin_host.h"

#include <algorithm>
#include <cmath>
#include <vector>

constexpr int kChordKeys[] = {57, 61, 64};  // A3, C#4, E4
constexpr double kChordRootHz = 220.0;

struct Rendered {
    std::vector<float> left, right;
};

// Renders `frames` samples in blocks of `block`, the chord struck at the first.
inline Rendered playChord(vst::AEffect* effect, int frames, int block = 512) {
    Rendered out;
    out.left.assign(size_t(frames), 0.0f);
    out.right.assign(size_t(frames), 0.0f);
    for (int at = 0; at < frames; at += block) {
        host::EventList list;
        if (at == 0)
            for (int key : kChordKeys) list.addMidi(0, 0x90, uint8_t(key), 100);
        effect->dispatcher(effect, vst::effProcessEvents, 0, 0, list.events(), 0.0f);
        float* outs[2] = {out.left.data() + at, out.right.data() + at};
        effect->processReplacing(effect, nullptr, outs, std::min(block, frames - at));
    }
    return out;
}
inline Rendered playChord(host::PluginHost& plugin, int frames, int block = 512) {
    return playChord(plugin.effect(), frames, block);
}

inline double levelDb(const std::vector<float>& x, size_t start, size_t count) {
    return 20.0 * std::log10(rms(x, start, count) + 1e-30);
}

inline bool allFiniteWithin(const std::vector<float>& x, float limit) {
    return std::all_of(x.begin(), x.end(), [limit](float v) { return std::isfinite(v) && std::fabs(v) <= limit; });
}
