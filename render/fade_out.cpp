// The fade-out before a program change: the sound as it would go on, for a
// few milliseconds, under a falling half cosine.
#include <climits>
#include <cmath>

#include "render/synth_engine.h"

namespace {

// The host's settings, no events, and the engine's own rate, so the render
// runs ahead exactly as it would have (less anything the host still sends).
class FadeHost final : public RenderHost {
public:
    FadeHost(const RenderHost& host, double rate) : host(host), rate(static_cast<float>(rate)) {}
    void processDueEvents(int32_t) override {}
    float parameterValue(int32_t index) const override { return host.parameterValue(index); }
    bool programLoading() const override { return false; }
    float hostSampleRate() const override { return rate; }
    void setSampleRate(float) override {}
    void eventsDone() override {}
    int32_t nextEventPosition(int32_t) const override { return INT32_MAX; }

private:
    const RenderHost& host;
    float rate;
};

int32_t fadeSamples(double rate) {
    const double n = std::ceil(kFadeOutSeconds * rate);
    return n < 1.0 ? 1 : (n > kFadeCapacity ? kFadeCapacity : static_cast<int32_t>(n));
}

}  // namespace

void SynthEngine::fadeOut(const RenderHost& host) {
    RenderState& r = render;
    // Asleep with the follower at rest, nothing sounds that could click.
    if (engine.sleeping && r.outputEnvelope == 0.0 && r.fadePosition >= r.fadeLength) return;
    float* const cursor[2] = {r.outputCursor[0], r.outputCursor[1]};
    const int32_t n = fadeSamples(engine.engineSampleRate);
    FadeHost ahead(host, engine.engineSampleRate);
    float* scratch[2] = {r.fadeScratch[0], r.fadeScratch[1]};
    // A fade still playing carries on inside this one.
    renderBlock(ahead, scratch, n);
    constexpr double kPi = 3.14159265358979323846;
    for (int32_t k = 0; k < n; ++k) {
        const auto w = static_cast<float>(0.5 + 0.5 * std::cos(kPi * (k + 1) / (n + 1)));
        r.fade[0][k] = r.fadeScratch[0][k] * w;
        r.fade[1][k] = r.fadeScratch[1][k] * w;
    }
    r.fadeLength = n;
    r.fadePosition = 0;
    r.outputCursor[0] = cursor[0];
    r.outputCursor[1] = cursor[1];
}
