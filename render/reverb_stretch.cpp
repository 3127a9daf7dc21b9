#include "render/reverb_stretch.h"

#include "render/voice_lanes.h"

namespace {

constexpr int32_t kCombLanes = 2 * kReverbCombs;  // the left combs, then the right
constexpr float kDcTrapScale = 21.0f;

// The comb settings and loop states, read once for the stretch.
struct CombLanes {
    float* buffer[kCombLanes];
    int32_t size[kCombLanes];
    int32_t index[kCombLanes];
    alignas(16) float damp1[kCombLanes];
    alignas(16) float damp2[kCombLanes];
    alignas(16) float feedback[kCombLanes];
    alignas(16) float coefficient[kCombLanes];
    alignas(16) float store[kCombLanes];
    alignas(16) float trap[kCombLanes];
};

CombFilter& comb(StereoReverb& r, int32_t lane) {
    return lane < kReverbCombs ? r.combL[lane] : r.combR[lane - kReverbCombs];
}

void readCombs(StereoReverb& r, CombLanes& c) {
    for (int32_t lane = 0; lane < kCombLanes; ++lane) {
        CombFilter& f = comb(r, lane);
        c.buffer[lane] = f.buffer;
        c.size[lane] = f.size;
        c.index[lane] = f.index;
        c.damp1[lane] = f.damp1.load(std::memory_order_relaxed);
        c.damp2[lane] = f.damp2.load(std::memory_order_relaxed);
        c.feedback[lane] = f.feedback.load(std::memory_order_relaxed);
        c.coefficient[lane] = f.dcTrap.coefficient;
        c.store[lane] = f.filterStore;
        c.trap[lane] = f.dcTrap.state;
    }
}

// Each comb's read, damping and DC trap over the stretch; `stores` keeps the
// filter store each write will need.
void combOutputs(CombLanes& c, int32_t n, float (*out)[kCombLanes], float (*stores)[kCombLanes]) {
    // Where each comb reads, with its wrap taken out of the loop.
    const float* from[kCombLanes];
    int32_t wrapAt[kCombLanes];
    for (int32_t lane = 0; lane < kCombLanes; ++lane) {
        from[lane] = c.buffer[lane] + c.index[lane];
        wrapAt[lane] = c.size[lane] - c.index[lane];
    }
    for (int32_t k = 0; k < n; ++k) {
        alignas(16) float read[kCombLanes];
        for (int32_t lane = 0; lane < kCombLanes; ++lane) {
            if (k == wrapAt[lane]) from[lane] -= c.size[lane];
            read[lane] = from[lane][k];
        }
        for (int32_t lane = 0; lane < kCombLanes; ++lane) {
            const float y = flushReverb(read[lane]);
            const float store = flushReverb(y * c.damp2[lane] + c.store[lane] * c.damp1[lane]);
            c.trap[lane] = c.trap[lane] + (store - c.trap[lane]) * kDcTrapScale * c.coefficient[lane];
            c.store[lane] = store - c.trap[lane];
            out[k][lane] = y;
            stores[k][lane] = c.store[lane];
        }
    }
}

// buffer[k] = input[k] + stores[k][lane] * feedback over a run without a wrap.
void combWriteRun(float* __restrict buffer, const float* __restrict input, const float (*stores)[kCombLanes],
                  int32_t lane, float feedback, int32_t count) {
    for (int32_t k = 0; k < count; ++k) buffer[k] = input[k] + stores[k][lane] * feedback;
}

void combWrites(StereoReverb& r, CombLanes& c, int32_t n, const float* input,
                const float (*stores)[kCombLanes]) {
    for (int32_t lane = 0; lane < kCombLanes; ++lane) {
        const int32_t index = c.index[lane];
        const int32_t first = c.size[lane] - index < n ? c.size[lane] - index : n;
        combWriteRun(c.buffer[lane] + index, input, stores, lane, c.feedback[lane], first);
        combWriteRun(c.buffer[lane], input + first, stores + first, lane, c.feedback[lane], n - first);
        CombFilter& f = comb(r, lane);
        f.index = index + n >= c.size[lane] ? index + n - c.size[lane] : index + n;
        f.filterStore = c.store[lane];
        f.dcTrap.state = c.trap[lane];
    }
}

// One allpass over a run without a wrap: what it reads was written before.
void allpassRun(float* __restrict buffer, float feedback, float* __restrict x, int32_t count) {
    for (int32_t k = 0; k < count; ++k) {
        const float b = flushReverb(buffer[k]);
        buffer[k] = x[k] + b * feedback;
        x[k] = b - x[k] * feedback;
    }
}

// One channel's allpass chain over the stretch, in place.
void allpassChain(AllpassFilter* chain, float* x, int32_t n) {
    for (int32_t a = 0; a < kReverbAllpasses; ++a) {
        AllpassFilter& f = chain[a];
        const int32_t first = f.size - f.index < n ? f.size - f.index : n;
        allpassRun(f.buffer + f.index, f.feedback, x, first);
        allpassRun(f.buffer, f.feedback, x + first, n - first);
        f.index = f.index + n >= f.size ? f.index + n - f.size : f.index + n;
    }
}

bool longerThan(const StereoReverb& r, int32_t n) {
    for (int32_t k = 0; k < kReverbCombs; ++k)
        if (r.combL[k].size < n || r.combR[k].size < n) return false;
    for (int32_t k = 0; k < kReverbAllpasses; ++k)
        if (r.allpassL[k].size < n || r.allpassR[k].size < n) return false;
    return true;
}

}  // namespace

bool processReverbStretch(Effects& fx, float* left, float* right, int32_t n) {
    StereoReverb& r = fx.reverb;
    if (n > kStretchLength || !longerThan(r, n)) return false;
    CombLanes c;
    readCombs(r, c);
    alignas(16) float out[kStretchLength][kCombLanes];
    alignas(16) float stores[kStretchLength][kCombLanes];
    combOutputs(c, n, out, stores);

    float wetL[kStretchLength], wetR[kStretchLength];
    for (int32_t k = 0; k < n; ++k) {
        float l = 0.0f;
        float rr = 0.0f;
        for (int32_t lane = 0; lane < kReverbCombs; ++lane) {
            l += out[k][lane];
            rr += out[k][kReverbCombs + lane];
        }
        wetL[k] = l;
        wetR[k] = rr;
    }
    allpassChain(r.allpassL, wetL, n);
    allpassChain(r.allpassR, wetR, n);

    // The spring and the mix, sample by sample: the spring feeds back the
    // mix of the sample before.
    const float s = fx.springAmount.load(kRelaxed);
    const float springLevel = fx.springLevel.load(kRelaxed);
    const float gain = r.gain.load(std::memory_order_relaxed);
    const float w1 = r.wet1.load(std::memory_order_relaxed);
    const float w2 = r.wet2.load(std::memory_order_relaxed);
    const float d = r.dry.load(std::memory_order_relaxed);
    float input[kStretchLength];
    for (int32_t k = 0; k < n; ++k) {
        float inL = left[k];
        float inR = right[k];
        if (s > kSpringThreshold) {
            const float x = limitTo((inL - inR) * s, 1.0f);
            const float lp = fx.springToneFilter.tick(0.9f * fx.springFeedback);
            const float u = s * (x + 0.5f * (lp + kOnePoleOffset));
            const float y = limitTo(fx.springDelay.push(u) * springLevel, 1.0f);
            inL += 0.5f * y;
            inR += 0.5f * y;
        }
        input[k] = (inL + inR) * gain;
        r.outL = wetL[k] * w1 + inL * d + wetR[k] * w2;
        r.outR = wetR[k] * w1 + inR * d + wetL[k] * w2;
        const float outL = flushReverb(r.outL);
        const float z = 0.5f * outL + inR;
        fx.springFeedback = z - 0.5f * (z * z * z);
        left[k] = guardOutput(2.0f * outL, 4.0f);
        right[k] = guardOutput(2.0f * r.outR, 4.0f);
    }
    combWrites(r, c, n, input, stores);
    return true;
}
