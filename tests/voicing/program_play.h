#pragma once
// Shipped programs played through the plug-in object as a host plays them:
// the host's rate set after the instrument is built, the program chosen, a
// chord struck at once and held.
#include "tests/plugin_unit/synth_fixture.h"
#include "tests/support/fourier.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

struct Played {
    double rate;
    std::vector<float> left, right;
};

class ProgramPlayer : public SynthTest {
protected:
    void SetUp() override {
        const std::string shipped = std::string(AURIVELLE_BUNDLE_DEFAULT) + "/default.fxb";
        ASSERT_TRUE(std::filesystem::exists(shipped)) << shipped;
        std::filesystem::copy_file(shipped, moduleFile("default.fxb"));
    }

    // Shipped programs, by name, in bank order ("Init" ends them).
    std::vector<std::string> shippedNames() {
        VstSynth& synth = make();
        std::vector<std::string> names;
        for (int32_t p = 0; p < 128; ++p) {
            char text[64] = {};
            synth.getProgramNameIndexed(0, p, text);
            if (std::strcmp(text, "Init") == 0) break;
            names.emplace_back(text);
        }
        return names;
    }

    struct Setting {
        int32_t index;
        float value;
    };

    // `keys` struck together at `velocity` and held for `seconds`, with the
    // program's parameters changed by `settings`.
    Played play(int32_t program, const std::vector<int32_t>& keys, int32_t velocity, double rate, double seconds,
                const std::vector<Setting>& settings = {}) {
        VstSynth& synth = make();
        synth.setSampleRate(static_cast<float>(rate));
        synth.setProgram(program);
        for (const Setting& s : settings) synth.setParameter(s.index, s.value);
        synth.resume();
        std::vector<vst::VstMidiEvent> on(keys.size());
        vst::VstEvents list{};
        // The event list holds two pointers inline; a chord goes one event per block.
        Played out{rate, {}, {}};
        const int32_t block = 64;
        std::vector<float> left(block), right(block);
        const size_t total = static_cast<size_t>(seconds * rate);
        for (size_t k = 0; k < keys.size(); ++k) {
            on[k].type = vst::kVstMidiType;
            on[k].byteSize = sizeof(vst::VstMidiEvent);
            on[k].midiData[0] = char(0x90);
            on[k].midiData[1] = char(keys[k]);
            on[k].midiData[2] = char(velocity);
        }
        size_t struck = 0;
        while (out.left.size() < total) {
            if (struck < keys.size()) {
                list.numEvents = 1;
                list.events[0] = reinterpret_cast<vst::VstEvent*>(&on[struck++]);
                synth.processEvents(&list);
            }
            float* outs[2] = {left.data(), right.data()};
            synth.processReplacing(nullptr, outs, block);
            out.left.insert(out.left.end(), left.begin(), left.end());
            out.right.insert(out.right.end(), right.begin(), right.end());
        }
        return out;
    }
};

// Levels (dB) of the octave bands from 31.25 Hz up to 16 kHz (edges at
// 31.25 * 2^k) in the mono sum of [from, from + seconds) of a render: the
// mean power per band, from a Hann window spanning exactly that stretch
// (zero-padded to the transform's length), so renders at different rates
// measure the same time and compare level for level.
constexpr double kLowestBandEdge = 31.25;
constexpr double kTopBandEdge = 16000.0;

inline std::vector<double> octaveBandLevels(const Played& p, double from, double seconds) {
    const size_t start = static_cast<size_t>(from * p.rate);
    const size_t span = std::min(static_cast<size_t>(seconds * p.rate), p.left.size() - start);
    size_t n = 1;
    while (n < span) n <<= 1;
    std::vector<std::complex<double>> bins(n);
    double windowEnergy = 0.0;
    for (size_t i = 0; i < span; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / static_cast<double>(span));
        bins[i] = 0.5 * (p.left[start + i] + p.right[start + i]) * w;
        windowEnergy += w * w;
    }
    fourier(bins);
    std::vector<double> levels;
    for (double low = kLowestBandEdge; low < kTopBandEdge; low *= 2.0) {
        double energy = 0.0;
        for (size_t k = 1; k < n / 2; ++k) {
            const double hz = static_cast<double>(k) * p.rate / static_cast<double>(n);
            if (hz >= low && hz < 2.0 * low) energy += std::norm(bins[k]);
        }
        levels.push_back(10.0 * std::log10(2.0 * energy / (static_cast<double>(n) * windowEnergy) + 1e-300));
    }
    return levels;
}
