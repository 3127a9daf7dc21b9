#pragma once
// Resonant filter run twice per sample with a saturated low band, then a
// resonant high-pass: the instrument's tone stage. State in doubles.
//
// The sound at 44.1 kHz is the reference. Above it the filters' poles stay
// where they are in Hz, and the first filter's low and high bands are mixes
// of its signals (its bands, its band-pass, its input) fitted to answer in Hz
// as the 44.1 kHz bands do: read part of a pass into the sample, the bands
// alone would shift in time with the rate, and with them the notch where the
// dry half cancels them (0.5 to 0.9 dB at 1 kHz at 96 and 192 kHz).

constexpr float kSoftClipCubic = 0.6642241477966309f;
constexpr float kSoftClipQuartic = 0.3648328483104706f;

// Odd curve through 0 that tends to +-1.
inline float softClip(float x) {
    float a = x < 0.0f ? -x : x;
    float x2 = x * x;
    float d = 1.0f + a + x2 + kSoftClipCubic * (a * a * a) + kSoftClipQuartic * (x2 * x2);
    float y = 1.0f - 1.0f / d;
    if (x > 0.0f) return y;
    if (x < 0.0f) return -y;
    return 0.0f;
}

constexpr double kToneDamping = 0.3949155109067489;  // sqrt(1 - (2/pi)*atan(4))
constexpr double kToneGain = 0.6284230349905618;     // sqrt(kToneDamping)
constexpr double kToneFrequencyScale = 6.22;
constexpr double kToneFirstHz = 599.0;
constexpr double kToneSecondHz = 86.0;

// The first filter's low band (into the saturation) and high band (into the
// mix), each as a mix of the pass's own band, the band-pass after the first
// pass and the input. At 44.1 kHz and below the bands themselves.
struct ToneBandMix {
    double lowFromLow = 1.0, lowFromBand = 0.0, lowFromInput = 0.0;
    double highFromHigh = 1.0, highFromBand = 0.0, highFromInput = 0.0;
    bool used = false;  // false: the bands themselves, without the mix's work
};

struct ToneStage {
    double lp1 = 0.0, hp1 = 0.0, bp1 = 0.0;
    double k1 = kToneDamping, f1 = 0.0, g1 = kToneGain, sampleRate1 = 44100.0;
    double lp2 = 0.0, hp2 = 0.0, bp2 = 0.0;
    double k2 = kToneDamping, f2 = 0.0, g2 = kToneGain, sampleRate2 = 44100.0;
    ToneBandMix mix;

    // Clears the states and tunes both filters for this rate.
    void configure(double sampleRate);
    // Moves both corners with the "HP" value h (0..1).
    void retune(double h);
    // States back to rest; the tuning stays.
    void clearState() { lp1 = hp1 = bp1 = lp2 = hp2 = bp2 = 0.0; }
    // Both filters at these corners (as designed at 44.1 kHz) for their rates.
    void tune(double firstHz, double secondHz);

    double process(float x) {
        double xin = g1 * x;
        lp1 = lp1 + f1 * bp1;
        double h = xin - lp1 - k1 * bp1;
        bp1 = bp1 + f1 * h;
        const double band = bp1;
        const double low = mix.used ? mix.lowFromLow * lp1 + mix.lowFromBand * band + mix.lowFromInput * xin : lp1;
        double c = softClip(static_cast<float>(0.25 * low));
        lp1 = lp1 + f1 * bp1;
        hp1 = xin - lp1 - k1 * bp1;
        bp1 = bp1 + f1 * hp1;
        const double high =
            mix.used ? mix.highFromHigh * hp1 + mix.highFromBand * band + mix.highFromInput * xin : hp1;
        double v = c + 0.5 * x + 0.5 * high;
        lp2 = lp2 + f2 * bp2;
        hp2 = g2 * v - lp2 - k2 * bp2;
        bp2 = bp2 + f2 * hp2;
        return hp2;
    }
};

// The left and right tone stages as one two-lane computation: lane 0 takes
// the left stage's steps, lane 1 the right's, each exactly those of process.
// The states stay in registers from load to store.
class ToneStagePair {
public:
    using Double2 = double __attribute__((vector_size(16)));

    ToneStagePair(const ToneStage& left, const ToneStage& right)
        : k1{left.k1, right.k1}, f1{left.f1, right.f1}, g1{left.g1, right.g1}, k2{left.k2, right.k2},
          f2{left.f2, right.f2}, g2{left.g2, right.g2},
          lowFromLow{left.mix.lowFromLow, right.mix.lowFromLow},
          lowFromBand{left.mix.lowFromBand, right.mix.lowFromBand},
          lowFromInput{left.mix.lowFromInput, right.mix.lowFromInput},
          highFromHigh{left.mix.highFromHigh, right.mix.highFromHigh},
          highFromBand{left.mix.highFromBand, right.mix.highFromBand},
          highFromInput{left.mix.highFromInput, right.mix.highFromInput}, used(left.mix.used || right.mix.used),
          lp1{left.lp1, right.lp1},
          hp1{left.hp1, right.hp1}, bp1{left.bp1, right.bp1}, lp2{left.lp2, right.lp2}, hp2{left.hp2, right.hp2},
          bp2{left.bp2, right.bp2} {}

    void store(ToneStage& left, ToneStage& right) const {
        left.lp1 = lp1[0], left.hp1 = hp1[0], left.bp1 = bp1[0];
        left.lp2 = lp2[0], left.hp2 = hp2[0], left.bp2 = bp2[0];
        right.lp1 = lp1[1], right.hp1 = hp1[1], right.bp1 = bp1[1];
        right.lp2 = lp2[1], right.hp2 = hp2[1], right.bp2 = bp2[1];
    }

    void process(float frame[2]) {
        const Double2 x = {static_cast<double>(frame[0]), static_cast<double>(frame[1])};
        const Double2 xin = g1 * x;
        lp1 = lp1 + f1 * bp1;
        const Double2 h = xin - lp1 - k1 * bp1;
        bp1 = bp1 + f1 * h;
        const Double2 band = bp1;
        // A stage without its mix has the identity's: the mix gives the band exactly.
        const Double2 quarter = 0.25 * (used ? lowFromLow * lp1 + lowFromBand * band + lowFromInput * xin : lp1);
        const Double2 c = {static_cast<double>(softClip(static_cast<float>(quarter[0]))),
                           static_cast<double>(softClip(static_cast<float>(quarter[1])))};
        lp1 = lp1 + f1 * bp1;
        hp1 = xin - lp1 - k1 * bp1;
        bp1 = bp1 + f1 * hp1;
        const Double2 high = used ? highFromHigh * hp1 + highFromBand * band + highFromInput * xin : hp1;
        const Double2 v = c + 0.5 * x + 0.5 * high;
        lp2 = lp2 + f2 * bp2;
        hp2 = g2 * v - lp2 - k2 * bp2;
        bp2 = bp2 + f2 * hp2;
        frame[0] = static_cast<float>(hp2[0]);
        frame[1] = static_cast<float>(hp2[1]);
    }

private:
    Double2 k1, f1, g1, k2, f2, g2;
    Double2 lowFromLow, lowFromBand, lowFromInput, highFromHigh, highFromBand, highFromInput;
    bool used;
    Double2 lp1, hp1, bp1, lp2, hp2, bp2;
};
