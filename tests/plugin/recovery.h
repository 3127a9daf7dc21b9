#pragma once
// What a fresh instance with the factory bank sounds like, and whether an
// instance brought back to the factory bank sounds the same.
#include "tests/plugin/bundle_fixture.h"
#include "tests/plugin/chord.h"

#include <cstring>
#include <vector>

constexpr int kChordFrames = 44100;     // 1 s at 44.1 kHz
constexpr size_t kChordFrom = 22050;    // measured over the held second half
constexpr size_t kChordCount = 16384;
constexpr float kOutputLimit = 4.0f;

struct ChordMeasure {
    double levelDb;
    double rootHz;
};

inline ChordMeasure measureChord(host::PluginHost& plugin) {
    Rendered r = playChord(plugin, kChordFrames);
    EXPECT_TRUE(allFiniteWithin(r.left, kOutputLimit) && allFiniteWithin(r.right, kOutputLimit));
    return {levelDb(r.left, kChordFrom, kChordCount),
            peakFrequency(r.left, kChordFrom, kChordCount, kChordRootHz * 0.9, kChordRootHz * 1.1, 44100.0)};
}

inline std::vector<uint8_t> chunkOf(host::PluginHost& plugin, bool isPreset) {
    void* data = nullptr;
    auto size = plugin.dispatch(vst::effGetChunk, isPreset ? 1 : 0, 0, &data);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return data ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>();
}

inline void setChunk(host::PluginHost& plugin, std::vector<uint8_t> bytes, bool isPreset) {
    plugin.dispatch(vst::effSetChunk, isPreset ? 1 : 0, vst::intptr(bytes.size()), bytes.data());
}

// The factory bank back, program 0, a rate hosts use, suspend and resume.
inline void restoreFactory(host::PluginHost& plugin, const std::vector<uint8_t>& factoryBank) {
    plugin.dispatch(vst::effSetSampleRate, 0, 0, nullptr, 44100.0f);
    plugin.dispatch(vst::effSetBlockSize, 0, 512);
    setChunk(plugin, factoryBank, false);
    plugin.dispatch(vst::effSetProgram, 0, 0);
    plugin.dispatch(vst::effMainsChanged, 0, 0);
    plugin.dispatch(vst::effMainsChanged, 0, 1);
}

inline void expectSameSound(const ChordMeasure& got, const ChordMeasure& fresh, const char* what) {
    EXPECT_NEAR(got.levelDb, fresh.levelDb, 0.1) << what;
    EXPECT_NEAR(got.rootHz, fresh.rootHz, fresh.rootHz * 1e-4) << what;
}

// Every value slot and global value of a bank image, as floats.
inline bool bankValuesFinite(const std::vector<uint8_t>& bank) {
    constexpr size_t kDescriptor = 36, kDescriptors = 42, kProgram = 192, kPrograms = 128, kValues = 24;
    if (bank.size() != kDescriptor * kDescriptors + kProgram * kPrograms) return false;
    auto finiteAt = [&](size_t at) {
        float v;
        std::memcpy(&v, bank.data() + at, 4);
        return std::isfinite(v);
    };
    for (size_t d = 0; d < kDescriptors; ++d)
        if (!finiteAt(d * kDescriptor + 4)) return false;
    for (size_t p = 0; p < kPrograms; ++p)
        for (size_t i = 0; i < kDescriptors; ++i)
            if (!finiteAt(kDescriptor * kDescriptors + p * kProgram + kValues + 4 * i)) return false;
    return true;
}
