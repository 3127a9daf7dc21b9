/*
 * Renders a block one position at a time, skipping ahead through sleep, and reports the events
 * done even when nothing is rendered.
 */
#include "tests/render/reference/reference_render.h"

#include "render/render_stages.h"

void renderSampleBySample(SynthEngine& s, RenderHost& host, float** outputs, int32_t frames) {
    const BlockEntry entry = enterBlock(s, host, outputs, frames);
    for (int32_t position = 1; entry.renders && position <= frames; ++position) {
        int32_t draw = 0;
        if (s.engine.sleeping && s.render.outputEnvelope == 0.0) {
            const Woken woken = restAsleep(s, host, position, frames);
            position = woken.position;
            // A position past the block's end means no sample is left to render, and the loop
            // ends.
            if (position <= frames) renderAwake(s, host, woken.draw, entry.paraphonic);
            continue;
        }
        if (dispatchSample(s, host, position, draw)) renderAwake(s, host, draw, entry.paraphonic);
    }
    host.eventsDone();
}
