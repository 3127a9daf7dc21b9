/*
 * Runs the spring and the reverb over a block of samples in place, doing each comb's reading,
 * filtering and writing as separate passes. The comb settings and loop states are copied into a
 * CombLanes, advanced there, and put back by combWrites, so readCombs has to come first and
 * combWrites last. In between, the comb reads are summed per channel, sent through the allpass
 * chains and mixed with the dry signal. The mix loop also produces the input that the comb writes
 * wait for.
 */
#include "render/reverb_stretch.h"

#include <cstring>
#include <type_traits>

#include "render/voice_lanes.h"

namespace {

constexpr int32_t kCombLanes = 2 * kReverbCombs;  // the left combs, then the right
constexpr float kDcTrapScale = 21.0f;

// The comb settings and loop states, read once for the stretch.
struct CombLanes {
    // These point into the reverb's own delay memory; the other members are copies, so changes to
    // store and trap stay here until combWrites returns them.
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

// Lane 3 is combL[3] and lane 11 is combR[3].
CombFilter& comb(StereoReverb& r, int32_t lane) {
    return lane < kReverbCombs ? r.combL[lane] : r.combR[lane - kReverbCombs];
}

void readCombs(StereoReverb& r, CombLanes& c) {
    for (int32_t lane = 0; lane < kCombLanes; ++lane) {
        CombFilter& f = comb(r, lane);
        c.buffer[lane] = f.buffer;
        c.size[lane] = f.size;
        c.index[lane] = f.index;
        // update() may store new settings while the render runs; one load per stretch gives all
        // its samples the same value.
        c.damp1[lane] = f.damp1.load(std::memory_order_relaxed);
        c.damp2[lane] = f.damp2.load(std::memory_order_relaxed);
        c.feedback[lane] = f.feedback.load(std::memory_order_relaxed);
        c.coefficient[lane] = f.dcTrap.coefficient.load(std::memory_order_relaxed);
        c.store[lane] = f.filterStore;
        c.trap[lane] = f.dcTrap.state;
    }
}

using Float4 = float __attribute__((vector_size(16)));

// rows x columns floats (both multiples of 4), `fromStride` apart row to
// row, turned into columns x rows `toStride` apart: four by four in registers.
void transpose(const float* __restrict from, int32_t fromStride, int32_t rows, int32_t columns,
               float* __restrict to, int32_t toStride) {
    for (int32_t r = 0; r < rows; r += 4) {
        for (int32_t c = 0; c < columns; c += 4) {
            Float4 v[4];
            // memcpy lets the rows start at addresses that are not aligned to 16 bytes.
            for (int32_t j = 0; j < 4; ++j) std::memcpy(&v[j], from + (r + j) * fromStride + c, sizeof(Float4));
            // With rows a, b, c, d, t0 is a0 b0 a1 b1 and t2 is c0 d0 c1 d1; their low halves join
            // into a0 b0 c0 d0, the first column.
            const Float4 t0 = __builtin_shufflevector(v[0], v[1], 0, 4, 1, 5);
            const Float4 t1 = __builtin_shufflevector(v[0], v[1], 2, 6, 3, 7);
            const Float4 t2 = __builtin_shufflevector(v[2], v[3], 0, 4, 1, 5);
            const Float4 t3 = __builtin_shufflevector(v[2], v[3], 2, 6, 3, 7);
            const Float4 w[4] = {
                __builtin_shufflevector(t0, t2, 0, 1, 4, 5), __builtin_shufflevector(t0, t2, 2, 3, 6, 7),
                __builtin_shufflevector(t1, t3, 0, 1, 4, 5), __builtin_shufflevector(t1, t3, 2, 3, 6, 7)};
            for (int32_t j = 0; j < 4; ++j) std::memcpy(to + (c + j) * toStride + r, &w[j], sizeof(Float4));
        }
    }
}

// Rounds up for transpose, which works in fours: 5 gives 8, and 8 stays 8. The rounded count must
// still fit arrays of kStretchLength.
int32_t wholeFours(int32_t n) { return (n + 3) / 4 * 4; }

// What each comb reads over the stretch, comb after comb, its wrap taken
// care of; then turned into one row of sixteen per sample.
void combReads(const CombLanes& c, int32_t n, float (*read)[kCombLanes]) {
    alignas(16) float byComb[kCombLanes][kStretchLength];
    for (int32_t lane = 0; lane < kCombLanes; ++lane) {
        // Samples left before the buffer's end. With size 1000, index 990 and n 32, 10 come from
        // the end and 22 from the start. One wrap is enough because n never exceeds the size.
        const int32_t first = c.size[lane] - c.index[lane] < n ? c.size[lane] - c.index[lane] : n;
        std::memcpy(byComb[lane], c.buffer[lane] + c.index[lane], first * sizeof(float));
        std::memcpy(byComb[lane] + first, c.buffer[lane], (n - first) * sizeof(float));
        // transpose reads up to the rounded count, so the tail needs defined values.
        for (int32_t k = n; k < wholeFours(n); ++k) byComb[lane][k] = 0.0f;
    }
    transpose(&byComb[0][0], kStretchLength, kCombLanes, wholeFours(n), &read[0][0], kCombLanes);
}

// Each comb's damping and DC trap over the stretch; `stores` keeps the
// filter store each write will need.
void combOutputs(CombLanes& c, int32_t n, const float (*read)[kCombLanes], float (*stores)[kCombLanes]) {
    // Samples form the outer loop because each needs the store and trap left by the one before;
    // the lanes are independent of each other.
    for (int32_t k = 0; k < n; ++k) {
        for (int32_t lane = 0; lane < kCombLanes; ++lane) {
            const float y = flushReverb(read[k][lane]);
            const float store = flushReverb(y * c.damp2[lane] + c.store[lane] * c.damp1[lane]);
            // Same order of operations as Smoother::highPass; regrouping the factors could change
            // the rounding.
            c.trap[lane] = c.trap[lane] + (store - c.trap[lane]) * kDcTrapScale * c.coefficient[lane];
            // The trap's output is both the state that the next sample's damping uses and the
            // value fed back into the buffer.
            c.store[lane] = store - c.trap[lane];
            stores[k][lane] = c.store[lane];
        }
    }
}

// buffer[k] = input[k] + store[k] * feedback over a run without a wrap.
void combWriteRun(float* __restrict buffer, const float* __restrict input, const float* __restrict store,
                  float feedback, int32_t count) {
    for (int32_t k = 0; k < count; ++k) buffer[k] = input[k] + store[k] * feedback;
}

// Overwrites the very cells combReads copied, so it can run only after those reads and after the
// mix has filled input.
void combWrites(StereoReverb& r, CombLanes& c, int32_t n, const float* input,
                const float (*stores)[kCombLanes]) {
    alignas(16) float byComb[kCombLanes][kStretchLength];
    transpose(&stores[0][0], kCombLanes, wholeFours(n), kCombLanes, &byComb[0][0], kStretchLength);
    for (int32_t lane = 0; lane < kCombLanes; ++lane) {
        const int32_t index = c.index[lane];
        const int32_t first = c.size[lane] - index < n ? c.size[lane] - index : n;
        combWriteRun(c.buffer[lane] + index, input, byComb[lane], c.feedback[lane], first);
        combWriteRun(c.buffer[lane], input + first, byComb[lane] + first, c.feedback[lane], n - first);
        CombFilter& f = comb(r, lane);
        // Index 990 plus 32 in a buffer of 1000 becomes 22; landing exactly on the size gives 0.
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
        // The buffer write above needs the old x[k], so the output replaces it last.
        x[k] = b - x[k] * feedback;
    }
}

// One channel's allpass chain over the stretch, in place.
void allpassChain(AllpassFilter* chain, float* x, int32_t n) {
    // Each allpass may finish the whole stretch before the next starts, since it depends only on
    // its own buffer and the output of the one before.
    for (int32_t a = 0; a < kReverbAllpasses; ++a) {
        AllpassFilter& f = chain[a];
        const int32_t first = f.size - f.index < n ? f.size - f.index : n;
        allpassRun(f.buffer + f.index, f.feedback, x, first);
        allpassRun(f.buffer, f.feedback, x + first, n - first);
        f.index = f.index + n >= f.size ? f.index + n - f.size : f.index + n;
    }
}

// A length equal to n passes too: each cell is then read once and written once, still in that
// order.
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
    // Both tests come before any state changes. The first keeps n within the local arrays, the
    // second keeps every read ahead of the writes of the same stretch.
    if (n > kStretchLength || !longerThan(r, n)) return false;
    CombLanes c;
    readCombs(r, c);
    alignas(16) float out[kStretchLength][kCombLanes];
    alignas(16) float stores[kStretchLength][kCombLanes];
    combReads(c, n, out);
    combOutputs(c, n, out, stores);
    // combOutputs fills only n rows, while the transpose in combWrites reads the rounded count.
    for (int32_t k = n; k < wholeFours(n); ++k)
        for (int32_t lane = 0; lane < kCombLanes; ++lane) stores[k][lane] = 0.0f;

    float wetL[kStretchLength], wetR[kStretchLength];
    for (int32_t k = 0; k < n; ++k) {
        float l = 0.0f;
        float rr = 0.0f;
        for (int32_t lane = 0; lane < kReverbCombs; ++lane) {
            // out still holds the raw buffer values, so they are flushed here again, and added in
            // comb order as StereoReverb::process does.
            l += flushReverb(out[k][lane]);
            rr += flushReverb(out[k][kReverbCombs + lane]);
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
    const float wet1 = r.wet1.load(std::memory_order_relaxed);
    const float wet2 = r.wet2.load(std::memory_order_relaxed);
    const float dry = r.dry.load(std::memory_order_relaxed);
    float input[kStretchLength];
    // The mix's glides, when they stand at their settings for the whole
    // stretch, are the settings themselves: the loop takes them as they are.
    const bool still = r.wet1Glide.settled(wet1) && r.wet2Glide.settled(wet2) && r.dryGlide.settled(dry);
    // The tag makes kStill a compile-time constant, so each of the two loops is built without a
    // test per sample.
    auto mix = [&](auto stillTag) {
        constexpr bool kStill = decltype(stillTag)::value;
        for (int32_t k = 0; k < n; ++k) {
            float inL = left[k];
            float inR = right[k];
            // At or below the threshold the spring's filter, delay and glide stand still, though
            // springFeedback is still renewed below.
            if (s > kSpringThreshold) {
                // The spring is driven by the difference of the channels, so a signal equal on
                // both sides reaches it only through the feedback.
                const float x = limitTo((inL - inR) * s, 1.0f);
                const float lp = fx.springToneFilter.tick(0.9f * fx.springFeedback);
                const float u = s * (x + 0.5f * (lp + kOnePoleOffset));
                const float y =
                    limitTo(fx.springDelay.push(u) * fx.springGlide.step(springLevel, r.glideStep), 1.0f);
                // The spring joins both the dry signal and the reverb's input: y = 0.4 adds 0.2 to
                // each side and 0.4 to their sum.
                inL += 0.5f * y;
                inR += 0.5f * y;
            }
            input[k] = (inL + inR) * gain;
            const float w1 = kStill ? wet1 : r.wet1Glide.step(wet1, r.glideStep);
            const float w2 = kStill ? wet2 : r.wet2Glide.step(wet2, r.glideStep);
            const float d = kStill ? dry : r.dryGlide.step(dry, r.glideStep);
            r.outL = wetL[k] * w1 + inL * d + wetR[k] * w2;
            r.outR = wetR[k] * w1 + inR * d + wetL[k] * w2;
            const float outL = flushReverb(r.outL);
            const float z = 0.5f * outL + inR;
            // Cubic shaping of what the next sample's spring takes in: outL 0.4 and inR 0.3 give z
            // = 0.5 and a feedback of 0.4375. It is kept in fx, so it carries over into the next
            // stretch.
            fx.springFeedback = z - 0.5f * (z * z * z);
            // The doubling applies only to what leaves; r.outL and the feedback keep the undoubled
            // level.
            left[k] = guardOutput(2.0f * outL, 4.0f);
            right[k] = guardOutput(2.0f * r.outR, 4.0f);
        }
    };
    if (still) mix(std::true_type{});
    else mix(std::false_type{});
    combWrites(r, c, n, input, stores);
    return true;
}
