#include "render/reverb.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kCombTuning[kReverbCombs] = {
    0.02530612237751484f, 0.026938775554299355f, 0.02895691618323326f, 0.03074829839169979f,
    0.03224489837884903f, 0.03380952402949333f, 0.03530612215399742f, 0.036666665226221085f,
};
constexpr float kAllpassTuning[kReverbAllpasses] = {
    0.012607709504663944f, 0.009999999776482582f, 0.007732426282018423f, 0.005102040711790323f,
};
// The first three left combs are shortened in the tuning table ...
constexpr int kCombTuningTrim[kReverbCombs] = {450, 250, 156, 0, 0, 0, 0, 0};
// ... and the built lengths of both channels moved once more.
constexpr int kCombBuildAdjust[kReverbCombs] = {-200, -78, 0, 0, 0, 0, 5, 10};

constexpr double kReferenceRate = 44100.0;

// Held below any length a buffer could have, so absurd rates cannot overflow.
constexpr double kLongestTuning = 1e8;

constexpr double kSmootherTwoPi = 6.283185307179586;
constexpr float kSmootherAt44k = 0.00014247595390770584f;

// The DC trap's coefficient for this rate. The loop hears the trap through
// the damping's feedback, at the trap's corner over (1 - pole); the pole
// grows with the rate, so a corner kept in Hz by itself would rise with it
// (from about 29 Hz at 44.1 kHz to 83 Hz at 192 kHz at the usual damping,
// thinning and retuning the low notes of the room). The corner the loop
// hears is kept instead.
float dcTrapCoefficient(float poleAtReference, float pole, double sampleRate) {
    if (sampleRate == kReferenceRate) return kSmootherAt44k;
    const double heard = (1.0 - static_cast<double>(pole)) / (1.0 - static_cast<double>(poleAtReference));
    return static_cast<float>(kSmootherTwoPi / sampleRate * heard);
}

int truncTuning(float c, double sampleRate) {
    return static_cast<int>(std::min(static_cast<double>(c) * sampleRate, kLongestTuning));
}

// A length in samples at 44.1 kHz (a comb, an allpass, a trim or the stereo
// spread), as long in seconds at this rate to the nearest sample.
int samplesAt(int atReference, double sampleRate) {
    if (sampleRate == kReferenceRate) return atReference;
    return static_cast<int>(std::lround(std::min(atReference * sampleRate / kReferenceRate, kLongestTuning)));
}

// At least one sample, and no more than a buffer holds.
int limitLength(int length, int capacity) {
    return std::clamp(length, 1, capacity);
}

// Every comb's and allpass's length at 44.1 kHz: the tuning table with its
// trims and the build adjustments.
struct RoomLengths {
    int comb[kReverbCombs][2];
    int allpass[kReverbAllpasses][2];
};

RoomLengths referenceLengths() {
    RoomLengths r{};
    for (int k = 0; k < kReverbCombs; ++k) {
        const int t = truncTuning(kCombTuning[k], kReferenceRate) + kCombBuildAdjust[k];
        r.comb[k][0] = t - kCombTuningTrim[k];
        r.comb[k][1] = t + kReverbStereoSpread;
    }
    for (int k = 0; k < kReverbAllpasses; ++k) {
        const int t = truncTuning(kAllpassTuning[k], kReferenceRate);
        r.allpass[k][0] = t;
        r.allpass[k][1] = t + kReverbStereoSpread;
    }
    return r;
}

} // namespace

bool StereoReverb::create(double buildRate) {
    if (!(buildRate > 0.0)) return false;
    wet = 1.0f;
    roomSize = 0.84f;
    dry.store(0.0f, std::memory_order_relaxed);
    damp = 0.32f;
    width = 0.5f;
    // Every buffer holds the longest length of the build rate, or of the
    // sizing rate when that is higher: a host's later rate up to it keeps
    // the room's lengths in seconds.
    const double sizing = std::min(std::max(buildRate, kReverbSizingRate), kReverbMaxSizingRate);
    const RoomLengths reference = referenceLengths();
    bufferLength = kReverbBufferSize;
    for (int k = 0; k < kReverbCombs; ++k)
        for (int channel = 0; channel < 2; ++channel)
            bufferLength = std::max(bufferLength, samplesAt(reference.comb[k][channel], sizing));
    buffers.assign(static_cast<size_t>(kReverbBuffers) * static_cast<size_t>(bufferLength), 0.0f);
    auto bufferAt = [this](int slot) { return buffers.data() + static_cast<size_t>(slot) * bufferLength; };
    for (int k = 0; k < kReverbCombs; ++k) {
        combL[k].buffer = bufferAt(combSlot(k, 0));
        combR[k].buffer = bufferAt(combSlot(k, 1));
    }
    for (int k = 0; k < kReverbAllpasses; ++k) {
        allpassL[k].buffer = bufferAt(allpassSlot(k, 0));
        allpassR[k].buffer = bufferAt(allpassSlot(k, 1));
        allpassL[k].feedback = kReverbAllpassFeedback;
        allpassR[k].feedback = kReverbAllpassFeedback;
    }
    retune(buildRate, false);
    setLengths(buildRate);
    rate = buildRate;
    width = 1.0f;
    update();
    return true;
}

// Each length is the 44.1 kHz one scaled to the rate and rounded, not the
// tuning table worked out again at the rate: the table's truncations drop up
// to a sample at 44.1 kHz and less at higher rates, which lengthened the
// loops by up to 20 us there and moved the combs' peaks against held notes.
void StereoReverb::setLengths(double sampleRate) {
    const RoomLengths reference = referenceLengths();
    for (int k = 0; k < kReverbAllpasses; ++k) {
        allpassL[k].size = limitLength(samplesAt(reference.allpass[k][0], sampleRate), bufferLength);
        allpassR[k].size = limitLength(samplesAt(reference.allpass[k][1], sampleRate), bufferLength);
        allpassL[k].index = allpassR[k].index = 0;
    }
    for (int k = 0; k < kReverbCombs; ++k) {
        combL[k].size = limitLength(samplesAt(reference.comb[k][0], sampleRate), bufferLength);
        combR[k].size = limitLength(samplesAt(reference.comb[k][1], sampleRate), bufferLength);
        combL[k].index = combR[k].index = 0;
    }
}

void StereoReverb::retune(double sampleRate, bool clear) {
    glideStep = glideCoefficient(sampleRate);
    if (clear) {
        rate = sampleRate;
        update();
    }
    for (int k = 0; k < kReverbCombs; ++k) {
        int t = truncTuning(kCombTuning[k], sampleRate);
        tuning[combSlot(k, 0)] = t - samplesAt(kCombTuningTrim[k], sampleRate);
        tuning[combSlot(k, 1)] = t + samplesAt(kReverbStereoSpread, sampleRate);
    }
    for (int k = 0; k < kReverbAllpasses; ++k) {
        int t = truncTuning(kAllpassTuning[k], sampleRate);
        tuning[allpassSlot(k, 0)] = t;
        tuning[allpassSlot(k, 1)] = t + samplesAt(kReverbStereoSpread, sampleRate);
    }
    if (!clear || buffers.empty()) return;
    // The room keeps its lengths in seconds at the new rate.
    setLengths(sampleRate);
    clearBuffers();
}

void StereoReverb::clearLoops() {
    for (CombFilter* bank : {combL, combR}) {
        for (int k = 0; k < kReverbCombs; ++k) {
            bank[k].filterStore = 0.0f;
            bank[k].dcTrap.state = 0.0f;
        }
    }
    outL = outR = 0.0f;
}

// What the combs and allpasses read: the rest of each buffer is never read
// before it is written.
void StereoReverb::clearBuffers() {
    for (CombFilter* bank : {combL, combR})
        for (int k = 0; k < kReverbCombs; ++k) std::fill_n(bank[k].buffer, bank[k].size, 0.0f);
    for (AllpassFilter* bank : {allpassL, allpassR})
        for (int k = 0; k < kReverbAllpasses; ++k) std::fill_n(bank[k].buffer, bank[k].size, 0.0f);
}

void StereoReverb::clear() {
    clearBuffers();
    clearLoops();
}

void StereoReverb::update() {
    wet1.store(wet * (width + 1.0f) * 0.5f, std::memory_order_relaxed);
    wet2.store(wet * (1.0f - width) * 0.5f, std::memory_order_relaxed);
    roomSize1 = roomSize;
    damp1 = damp;
    // The damping's pole as at 44.1 kHz: the loops lose their highs as fast
    // per second at every rate.
    const float dampPole = rate == kReferenceRate
                               ? damp1
                               : static_cast<float>(std::pow(static_cast<double>(damp1), kReferenceRate / rate));
    const float trap = dcTrapCoefficient(damp1, dampPole, rate);
    gain.store(kReverbGain, std::memory_order_relaxed);
    for (CombFilter* bank : {combL, combR}) {
        for (int k = 0; k < kReverbCombs; ++k) {
            bank[k].feedback.store(roomSize1, std::memory_order_relaxed);
            bank[k].damp1.store(dampPole, std::memory_order_relaxed);
            bank[k].damp2.store(1.0f - dampPole, std::memory_order_relaxed);
            bank[k].dcTrap.coefficient.store(trap, std::memory_order_relaxed);
        }
    }
}
