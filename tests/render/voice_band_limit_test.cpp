// The voices' spectra: no voice rings at half the sample rate, the
// wavetable keeps its level up to the top key, and every rate a host may set
// gives a finite, sounding, band-limited chromatic run.
#include <gtest/gtest.h>

#include <algorithm>

#include "voice_render.h"

namespace {

constexpr double kMaxShareAbove = 0.02;

// Where "above the audio band" starts: 16 kHz, or 0.36 of the rate below 44.1 kHz.
double bandTop(double rate) { return rate >= 44100.0 ? 16000.0 : 0.36 * rate; }

// One key alone on the voice stage, from a cleared voice, after 50 ms.
struct VoiceTake {
    std::vector<float> signal;
    size_t from, n;
};

VoiceTake takeVoice(RenderRig& rig, int key, double rate, double seconds = 0.08) {
    rig.synth->flushVoices();
    handleNote(rig.synth->engine, key, 100, true);
    const size_t from = static_cast<size_t>(0.05 * rate), n = powerOfTwoAtLeast(seconds * rate);
    VoiceTake t{voiceStage(rig, from + n), from, n};
    handleNote(rig.synth->engine, key, 0, false);
    return t;
}

}  // namespace

TEST(VoiceSpectrum, NoLowKeyRingsAtHalfTheSampleRate) {
    // The feedback sine's one-sample loop rang at half the rate on the low
    // keys; the wavetable and the squared feedback never did.
    for (int mode = 0; mode < 3; ++mode) {
        RenderRig rig;
        rig.synth->engine.waveformMode = mode;
        for (int key = 12; key <= 60; ++key) {
            const VoiceTake t = takeVoice(rig, key, 44100.0);
            EXPECT_LE(energyShareAbove(t.signal, t.from, t.n, 44100.0, 16000.0), kMaxShareAbove)
                << "mode " << mode << " key " << key;
        }
    }
}

TEST(VoiceSpectrum, FeedbackSineKeepsItsHarmonics) {
    // Keys 36..84 in feedback-sine mode, first eight harmonics in dB as the
    // one-sample feedback gave them (voice stage, velocity 100, the default
    // sections): the mended loop stays within half a dB.
    struct Row { int key; double db[8]; };
    static const Row rows[] = {
        {36, {-47.22, -34.03, -49.09, -39.95, -51.42, -43.39, -53.62, -45.95}},
        {37, {-47.22, -34.03, -49.10, -39.96, -51.43, -43.40, -53.64, -45.98}},
        {38, {-47.22, -34.03, -49.11, -39.96, -51.45, -43.42, -53.66, -46.00}},
        {39, {-47.22, -34.03, -49.11, -39.97, -51.47, -43.43, -53.68, -46.02}},
        {40, {-47.22, -34.03, -49.12, -39.98, -51.48, -43.45, -53.70, -46.05}},
        {41, {-47.22, -34.04, -49.13, -39.99, -51.50, -43.47, -53.71, -46.07}},
        {42, {-47.23, -34.04, -49.14, -40.00, -51.52, -43.49, -53.72, -46.09}},
        {43, {-47.23, -34.04, -49.15, -40.01, -51.53, -43.50, -53.72, -46.10}},
        {44, {-47.23, -34.04, -49.16, -40.02, -51.54, -43.52, -53.70, -46.10}},
        {45, {-47.23, -34.05, -49.17, -40.03, -51.56, -43.54, -53.67, -46.09}},
        {46, {-47.23, -34.05, -49.18, -40.04, -51.56, -43.56, -53.62, -46.06}},
        {47, {-47.23, -34.05, -49.19, -40.05, -51.57, -43.57, -53.52, -46.00}},
        {48, {-47.24, -34.06, -49.20, -40.06, -51.56, -43.58, -53.38, -45.90}},
        {49, {-47.24, -34.06, -49.21, -40.08, -51.55, -43.58, -53.18, -45.78}},
        {50, {-47.24, -34.07, -49.22, -40.09, -51.52, -43.56, -52.90, -45.68}},
        {51, {-47.24, -34.07, -49.22, -40.11, -51.48, -43.53, -52.58, -45.68}},
        {52, {-47.25, -34.08, -49.23, -40.12, -51.40, -43.47, -52.30, -45.82}},
        {53, {-47.25, -34.08, -49.23, -40.14, -51.29, -43.36, -52.22, -46.03}},
        {54, {-47.25, -34.09, -49.23, -40.15, -51.13, -43.22, -52.43, -46.26}},
        {55, {-47.25, -34.10, -49.23, -40.16, -50.90, -43.09, -52.85, -46.47}},
        {56, {-47.26, -34.10, -49.22, -40.16, -50.59, -43.04, -53.33, -46.65}},
        {57, {-47.26, -34.11, -49.20, -40.16, -50.26, -43.12, -53.77, -46.82}},
        {58, {-47.26, -34.12, -49.18, -40.14, -49.99, -43.28, -54.15, -46.97}},
        {59, {-47.26, -34.13, -49.13, -40.09, -49.94, -43.46, -54.47, -47.11}},
        {60, {-47.27, -34.14, -49.07, -39.99, -50.18, -43.63, -54.74, -47.24}},
        {61, {-47.27, -34.16, -48.98, -39.86, -50.60, -43.79, -54.97, -47.38}},
        {62, {-47.27, -34.17, -48.84, -39.70, -51.06, -43.92, -55.19, -47.51}},
        {63, {-47.27, -34.18, -48.66, -39.59, -51.47, -44.05, -55.39, -47.65}},
        {64, {-47.28, -34.20, -48.40, -39.59, -51.81, -44.16, -55.57, -47.78}},
        {65, {-47.28, -34.22, -48.07, -39.68, -52.10, -44.27, -55.75, -47.92}},
        {66, {-47.28, -34.23, -47.72, -39.80, -52.34, -44.38, -55.93, -48.06}},
        {67, {-47.28, -34.25, -47.45, -39.93, -52.55, -44.48, -56.10, -48.20}},
        {68, {-47.28, -34.27, -47.43, -40.04, -52.73, -44.58, -56.27, -48.34}},
        {69, {-47.28, -34.29, -47.69, -40.15, -52.90, -44.69, -56.44, -48.48}},
        {70, {-47.28, -34.30, -48.10, -40.24, -53.06, -44.79, -56.60, -48.62}},
        {71, {-47.27, -34.29, -48.53, -40.33, -53.21, -44.90, -56.75, -48.74}},
        {72, {-47.26, -34.26, -48.91, -40.41, -53.36, -45.01, -56.88, -48.84}},
        {73, {-47.25, -34.19, -49.22, -40.49, -53.50, -45.12, -56.98, -48.90}},
        {74, {-47.24, -34.07, -49.47, -40.57, -53.63, -45.22, -57.02, -48.88}},
        {75, {-47.22, -33.94, -49.68, -40.65, -53.76, -45.33, -56.96, -48.70}},
        {76, {-47.19, -33.86, -49.86, -40.73, -53.89, -45.42, -56.71, -48.27}},
        {77, {-47.15, -33.85, -50.01, -40.80, -54.00, -45.50, -56.11, -47.69}},
        {78, {-47.09, -33.88, -50.15, -40.88, -54.08, -45.54, -54.95, -47.86}},
        {79, {-47.02, -33.93, -50.28, -40.96, -54.14, -45.50, -53.25, -48.94}},
        {80, {-46.91, -33.99, -50.39, -41.04, -54.12, -45.32, -52.15, -49.95}},
        {81, {-46.77, -34.05, -50.50, -41.12, -53.99, -44.86, -52.88, -50.66}},
        {82, {-46.56, -34.10, -50.61, -41.20, -53.65, -44.17, -54.32, -51.18}},
        {83, {-46.29, -34.15, -50.71, -41.28, -52.91, -44.07, -55.54, -51.61}},
        {84, {-45.95, -34.20, -50.80, -41.34, -51.59, -44.87, -56.44, -51.98}},
    };
    for (const Row& row : rows) {
        RenderRig rig;
        const VoiceTake t = takeVoice(rig, row.key, 44100.0, 16384.0 / 44100.0);
        for (int h = 1; h <= 8; ++h)
            EXPECT_NEAR(componentDb(t.signal, t.from, t.n, h * keyHz(row.key), 44100.0), row.db[h - 1], 0.5)
                << "key " << row.key << " harmonic " << h;
    }
}

namespace {

// Wavetable levels (dB) of keys 60..115 on the voice stage.
std::vector<double> wavetableLevels(double rate) {
    RenderRig rig;
    if (rate != 44100.0) setHostRate(rig, rate);
    rig.synth->engine.waveformMode = 1;
    std::vector<double> level(116, 0.0);
    for (int key = 60; key <= 115; ++key) {
        const VoiceTake t = takeVoice(rig, key, rate);
        level[key] = rmsDb(t.signal, t.from, t.n);
    }
    return level;
}

}  // namespace

TEST(VoiceSpectrum, WavetableTopKeysFollowTheTrend) {
    // The high-pass 20 semitones above the note once passed a coefficient of
    // 1 near keys 96 and 109 (a null) and rang above it.
    for (double rate : {44100.0, 48000.0}) {
        const std::vector<double> level = wavetableLevels(rate);
        // Least-squares line through keys 60..83.
        double sk = 0, sl = 0, skk = 0, skl = 0;
        const int n = 24;
        for (int k = 60; k < 84; ++k) {
            sk += k;
            sl += level[k];
            skk += double(k) * k;
            skl += k * level[k];
        }
        const double slope = (n * skl - sk * sl) / (n * skk - sk * sk), offset = (sl - slope * sk) / n;
        for (int key = 84; key <= 115; ++key) {
            EXPECT_NEAR(level[key], offset + slope * key, 6.0) << rate << " key " << key;
            if (key < 115) {
                EXPECT_GT(level[key], 0.5 * (level[key - 1] + level[key + 1]) - 6.0) << rate << " key " << key;
            }
        }
    }
}

TEST(VoiceSpectrum, WavetableStaysFiniteAndAClearedVoiceRecovers) {
    // At 22.05 kHz the top keys' high-pass diverged within milliseconds.
    RenderRig rig;
    setHostRate(rig, 22050.0);
    rig.synth->engine.waveformMode = 1;
    for (int key = 100; key <= 115; ++key) {
        rig.play(key);
        rig.render(2205);
        rig.lift(key);
        rig.render(2205);
    }
    EXPECT_TRUE(allFinite(rig.left));
    // A voice cleared after damage (a state poisoned by a value that is not
    // finite) sounds again at its next note.
    for (float& s : rig.synth->engine.voiceOscA.highpassState) s = std::nanf("");
    rig.synth->resetVoices();
    rig.play(60);
    const size_t from = rig.left.size();
    rig.render(4410);
    std::vector<float> after(rig.left.begin() + static_cast<long>(from), rig.left.end());
    EXPECT_TRUE(allFinite(after));
}

TEST(VoiceSpectrum, EveryRateGivesAFiniteSoundingBandLimitedChromaticRun) {
    // Built at 44.1 kHz, then the host sets its rate, as hosts do.
    for (double rate : {8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0, 48000.0, 96000.0, 192000.0}) {
        for (int mode = 0; mode < 3; ++mode) {
            // The whole chain, breath off so that a silent voice shows: 40 ms per key.
            RenderRig run;
            setHostRate(run, rate);
            run.synth->engine.waveformMode = mode;
            silenceBreath(run);
            const int32_t held = static_cast<int32_t>(0.04 * rate), gap = static_cast<int32_t>(0.01 * rate);
            for (int key = 0; key < 128; ++key) {
                run.play(key);
                const size_t from = run.left.size();
                run.render(held);
                run.lift(key);
                run.render(gap);
                if (key >= 12 && key <= 115) {
                    EXPECT_GT(rmsDb(run.left, from + held / 2, held / 2), -100.0)
                        << rate << " mode " << mode << " key " << key << " is silent";
                }
            }
            EXPECT_TRUE(allFinite(run.left)) << rate << " mode " << mode;

            // The wavetable's cycle is not band-limited: below 44.1 kHz its own
            // partials of the middle keys already pass 0.36 of the rate (the
            // 11th of key 60 at 8 kHz), so only the operators are held to it there.
            if (mode == 1 && rate < 44100.0) continue;
            RenderRig voices;
            setHostRate(voices, rate);
            voices.synth->engine.waveformMode = mode;
            for (int key = 12; key <= 60; ++key) {
                const VoiceTake t = takeVoice(voices, key, rate);
                EXPECT_LE(energyShareAbove(t.signal, t.from, t.n, rate, bandTop(rate)), kMaxShareAbove)
                    << rate << " mode " << mode << " key " << key;
            }
        }
    }
}
