// Every shipped program, applied by the real plug-in object from the built
// bank, renders the same with the voices run ahead in stretches as sample
// by sample.
#include <climits>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

#include "engine/note_handling.h"
#include "platform/os/files.h"
#include "plugin/vst2/vst_synth.h"
#include "tests/render/reference/reference_render.h"
#include "tests/render/shipped_bank_folder.h"

namespace {

double hostRate = 44100.0;

vst::intptr answerHost(vst::AEffect*, int32_t opcode, int32_t, vst::intptr, void*, float) {
    if (opcode == vst::audioMasterVersion) return 2400;
    if (opcode == vst::audioMasterGetSampleRate) return static_cast<vst::intptr>(hostRate);
    return 0;
}

// Drives the plug-in's engine with notes at known positions, telling the
// render where the next one is due.
struct ProgramHost : RenderHost {
    struct Note {
        int32_t position, key, velocity;
        bool on;
    };
    VstSynth& synth;
    std::vector<Note> notes;
    size_t next = 0;

    explicit ProgramHost(VstSynth& s) : synth(s) {}
    void processDueEvents(int32_t position) override {
        for (; next < notes.size() && notes[next].position <= position; ++next) {
            SynthEngine& s = synth.synthEngine();
            s.engine.sleeping = 0;
            s.render.silenceCount = 0.0f;
            handleNote(s.engine, notes[next].key, notes[next].velocity, notes[next].on);
        }
    }
    int32_t nextEventPosition(int32_t position) const override {
        for (size_t n = next; n < notes.size(); ++n)
            if (notes[n].position >= position) return notes[n].position;
        return INT32_MAX;
    }
    float parameterValue(int32_t index) const override { return synth.parameterValue(index); }
    bool programLoading() const override { return false; }
    float hostSampleRate() const override { return static_cast<float>(hostRate); }
    void setSampleRate(float rate) override { synth.setSampleRate(rate); }
    void eventsDone() override {
        notes.clear();
        next = 0;
    }
};

class ShippedPrograms : public ::testing::TestWithParam<double> {
protected:
    ShippedBankFolder folder{"aurivelle-stretch"};
};

// Each program in turn: a chord over the split, released in the middle of a
// block, then its tail.
// The reference renders sample by sample; the shipped render runs on `lanes`.
std::vector<float> playPrograms(bool reference, LaneIsa lanes, double rate, int32_t& programs) {
    hostRate = rate;
    VstSynth synth(&answerHost);
    EXPECT_TRUE(synth.synthEngine().useLanes(lanes));
    synth.setSampleRate(static_cast<float>(rate));
    ProgramHost host(synth);
    std::vector<float> out;
    std::vector<float> left(512), right(512);
    float* buffers[2] = {left.data(), right.data()};
    programs = 0;
    for (int32_t p = 0; p < kProgramCount; ++p) {
        char name[64] = {};
        synth.getProgramNameIndexed(0, p, name);
        if (p > 0 && std::strcmp(name, "Init") == 0) continue;
        ++programs;
        synth.setProgram(p);
        const int32_t chord[] = {36, 43, 48, 60, 64, 67, 72, 79, 84};
        for (int32_t k = 0; k < 9; ++k) host.notes.push_back({3 + 5 * k, chord[k], 70 + 5 * k, true});
        for (int32_t block = 0; block < 24; ++block) {
            if (block == 12)
                for (int32_t k = 0; k < 9; ++k) host.notes.push_back({100 + 9 * k, chord[k], 0, false});
            if (reference) renderSampleBySample(synth.synthEngine(), host, buffers, 512);
            else synth.synthEngine().renderBlock(host, buffers, 512);
            out.insert(out.end(), left.begin(), left.end());
            out.insert(out.end(), right.begin(), right.end());
        }
    }
    return out;
}

TEST_P(ShippedPrograms, RenderTheSameInStretches) {
    const double rate = GetParam();
    int32_t programs = 0;
    const std::vector<float> reference = playPrograms(true, LaneIsa::baseline, rate, programs);
    ASSERT_GT(programs, 10) << "the shipped bank must have loaded";
    size_t loud = 0;
    for (float v : reference) loud += std::fabs(v) > 1e-3f;
    ASSERT_GT(loud, reference.size() / 4) << "the programs must sound";
    const size_t per = reference.size() / static_cast<size_t>(programs);
    std::vector<LaneIsa> laneSets{LaneIsa::baseline};
    if (avx2LanesAvailable()) laneSets.push_back(LaneIsa::avx2);
    for (LaneIsa lanes : laneSets) {
        const char* name = lanes == LaneIsa::avx2 ? "AVX2" : "baseline";
        const std::vector<float> stretched = playPrograms(false, lanes, rate, programs);
        ASSERT_EQ(stretched.size(), reference.size());
        for (size_t i = 0; i < reference.size(); ++i) {
            ASSERT_EQ(std::memcmp(&stretched[i], &reference[i], sizeof(float)), 0)
                << name << " lanes: program " << i / per << " differs at " << i % per << ": " << stretched[i]
                << " against " << reference[i];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, ShippedPrograms, ::testing::Values(44100.0, 96000.0));

}  // namespace
