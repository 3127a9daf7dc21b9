/*
 * Renders a SynthEngine block by block against a scripted host, so that a test can queue notes,
 * ask for samples and measure what comes out. RenderRig builds the engine, points the host back at
 * it, and loads the host's parameter table and the engine's fields. Its render() then passes the
 * host to renderBlock, and queued notes reach the engine through processDueEvents. Note positions
 * count from the start of the next block, so play and lift belong before the render call they are
 * meant for. peakFrequency measures pitch in the collected samples.
 */
#pragma once
// A built SynthEngine driven through a fake plug-in object: parameter values
// from a table, notes dispatched at their sample positions.
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/note_handling.h"
#include "engine/parameter_index.h"
#include "render/synth_engine.h"

struct FakeHost : RenderHost {
    struct Note {
        int32_t position;  // 1-based, within the next block
        int32_t key;
        int32_t velocity;
        bool on;
    };

    SynthEngine* synth = nullptr;
    float values[kParameterCount] = {};
    float rate = 44100.0f;
    bool loading = false;
    // A test may queue up to 64 notes before eventsDone empties the list.
    Note pending[64] = {};
    int32_t pendingCount = 0;
    int32_t nextPending = 0;
    int32_t eventsDoneCalls = 0;
    int32_t sampleRateCalls = 0;

    // Hands over the notes whose position has been reached and moves nextPending on, so that each
    // is played once. With notes at 1 and 5, a call with 3 plays the first and leaves the second
    // for a call with 5 or more.
    void processDueEvents(int32_t position) override {
        while (nextPending < pendingCount && pending[nextPending].position <= position) {
            const Note& n = pending[nextPending++];
            // What the MIDI dispatcher does for every message.
            synth->engine.sleeping = 0;
            synth->render.silenceCount = 0.0f;
            handleNote(synth->engine, n.key, n.velocity, n.on);
        }
    }
    float parameterValue(int32_t index) const override {
        return index >= 0 && index < kParameterCount ? values[index] : 0.0f;
    }
    bool programLoading() const override { return loading; }
    float hostSampleRate() const override { return rate; }
    void setSampleRate(float) override { ++sampleRateCalls; }
    // Notes are queued in order of position, as hosts hand events over.
    int32_t nextEventPosition(int32_t position) const override {
        for (int32_t n = nextPending; n < pendingCount; ++n)
            if (pending[n].position >= position) return pending[n].position;
        // With nothing left in the queue the next event lies beyond any block.
        return INT32_MAX;
    }
    void eventsDone() override {
        ++eventsDoneCalls;
        pendingCount = 0;
        nextPending = 0;
    }

    void note(int32_t position, int32_t key, int32_t velocity, bool on) {
        pending[pendingCount++] = {position, key, velocity, on};
    }
};

// The default program's values, with the phaser and reverb off.
inline void setDefaultValues(FakeHost& host) {
    const float defaults[kParameterCount] = {
        0.3f, 0.5f, 0.5f, 0.0f, 0.327f, 0.815f, 0.0f, 0.5f, 0.1f, 1.0f, 0.1f,
        0.3f, 0.0f, 0.1f, 0.1f, 0.426f, 0.426f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f,
        0.5f, 0.0f, 1.0f, 1.0f, 0.612f, 0.234f, 0.524f, 0.792f, 0.46f,
        0.0f, 0.298f, 0.164f, 0.5f, 0.98f, 0.0f, 0.864f, 0.164f, 0.236f, 0.3f,
    };
    for (int32_t i = 0; i < kParameterCount; ++i) host.values[i] = defaults[i];
}

// Engine fields as the default program leaves them, envelopes with a short
// attack so that notes sound at once.
inline void applyTestProgram(SynthEngine& s) {
    EngineState& e = s.engine;
    s.render.outputVolume = 0.3f;
    s.render.presenceAmount = 0.815f;
    // Three of the levels are a program value scaled by 0.4, for example 0.4 * 0.426 = 0.1704.
    const float levels[kSectionCount] = {0.3f, 0.4f * 0.5f, 0.1f, 0.1f, 0.4f * 0.426f, 0.4f * 0.426f};
    for (int32_t i = 0; i < kSectionCount; ++i) e.sectionLevel[i] = levels[i];
    e.sectionSwitch[kSwitchViola] = 1.0f;
    e.sectionSwitch[kSwitchViolin] = 1.0f;
    e.sectionSwitch[kSwitchBrass] = 1.0f;
    e.sectionSwitch[kSwitchHorn] = 1.0f;
    e.sectionSwitch[kSwitchContrabass] = 0.0f;
    e.sectionSwitch[kSwitchCello] = 0.0f;
    e.splitValue = kSplitValues[3];
    e.waveformMode = 0;
    for (Envelope& voice : e.voiceEnv) {
        Envelope* env = &voice;
        env->attackTime = 0.005f;
        env->decayTime = 0.0f;
        env->sustainLevel = 1.0f;
        // Depends on the engine's own rate, so build() has to run before applyTestProgram.
        env->releaseMultiplier = envelopeReleaseMultiplier(0.1f, e.engineSampleRate);
        env->recompute();
    }
    e.bassEnv.releaseMultiplier = envelopeReleaseMultiplier(0.1f, e.engineSampleRate);
    e.breathEnv.releaseMultiplier = envelopeReleaseMultiplier(0.1f, e.engineSampleRate);
    s.effects.shelf.setBrightness(0.815f);
    // With the effects off, pitch and level tests hear the voices alone. A test that wants effects
    // switches them on after this call.
    s.effects.chorus.setOn(0.0f);
    s.effects.phaserOn = 0.0f;
    s.effects.reverbOn = 0.0f;
}

struct RenderRig {
    // The host keeps a plain pointer to this engine. It stays valid because the rig owns both.
    std::unique_ptr<SynthEngine> synth = std::make_unique<SynthEngine>();
    FakeHost host;
    std::vector<float> left, right;

    explicit RenderRig(double rate = 44100.0) {
        synth->build(rate, rate);
        host.synth = synth.get();
        host.rate = static_cast<float>(rate);
        setDefaultValues(host);
        applyTestProgram(*synth);
    }

    // Appends frames samples, rendered in blocks of at most 512.
    void render(int32_t frames, int32_t block = 512) {
        size_t start = left.size();
        // Both channels grow before the loop takes pointers into them, so no reallocation can move
        // the data while blocks are written. Earlier output stays in front.
        left.resize(start + frames);
        right.resize(start + frames);
        for (int32_t done = 0; done < frames;) {
            // The last block takes what remains: 1200 frames are rendered as 512, 512 and 176.
            int32_t n = frames - done < block ? frames - done : block;
            float* out[2] = {left.data() + start + done, right.data() + start + done};
            synth->renderBlock(host, out, n);
            done += n;
        }
    }
    void play(int32_t key, int32_t velocity = 100) { host.note(1, key, velocity, true); }
    void lift(int32_t key) { host.note(1, key, 0, false); }
};

// Frequency of the strongest component within +-fraction of guess: a
// Hann-windowed DFT on a fine grid, refined by a parabola through the peak.
inline double peakFrequency(const std::vector<float>& x, size_t from, double rate, double guess,
                            double fraction = 0.03) {
    // At least two samples must follow from, since the window divides by n - 1.
    const size_t n = x.size() - from;
    std::vector<double> w(n);
    for (size_t i = 0; i < n; ++i) w[i] = x[from + i] * (0.5 - 0.5 * std::cos(2.0 * M_PI * i / (n - 1)));
    auto magnitude = [&](double f) {
        // Goertzel at an arbitrary frequency.
        const double c = 2.0 * std::cos(2.0 * M_PI * f / rate);
        double s1 = 0.0, s2 = 0.0;
        for (double v : w) {
            double s0 = v + c * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        // The last two filter states give the squared magnitude. Rounding can push a value near
        // zero below it, hence the fabs before the root.
        return std::sqrt(std::fabs(s1 * s1 + s2 * s2 - c * s1 * s2));
    };
    // The step is 0.02 percent of the guess, 0.088 Hz at 440 Hz, so the default range of 3 percent
    // to each side takes about 300 probes.
    const double step = guess * 0.0002;
    double best = guess, bestMag = -1.0;
    for (double f = guess * (1.0 - fraction); f <= guess * (1.0 + fraction); f += step) {
        double m = magnitude(f);
        if (m > bestMag) {
            bestMag = m;
            best = f;
        }
    }
    double a = std::log(magnitude(best - step)), b = std::log(bestMag), c = std::log(magnitude(best + step));
    // The offset is in grid steps: equal neighbours give 0, and a stronger upper neighbour moves
    // the result up.
    double offset = 0.5 * (a - c) / (a - 2.0 * b + c);
    return best + offset * step;
}
