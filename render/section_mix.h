#pragma once
// The section buses of one sample into one mono value: the brass and horn
// bands from the brass bus, the string sums at their levels, then the voice
// normalisation (0.23, or paraphonic the envelope sum's scale).
#include "engine/engine_state.h"
#include "render/render_state.h"

#include <atomic>

constexpr float kVoiceScale = 0.23f;
constexpr float kParaphonicScale = 2.5f;
constexpr float kParaphonicFloor = 1e-10f;
constexpr float kBrassBand = 0.684f;
constexpr float kHornBand = 0.432f;
constexpr float kBrassDirect = 0.15f;

// Which sections sound and at what level, read once.
struct SectionMix {
    bool viola, violin, brass, horn;
    float violaLevel, violinLevel, brassLevel, hornLevel;
};

inline SectionMix readSections(const EngineState& e) {
    constexpr std::memory_order load = std::memory_order_relaxed;
    return {sectionOn(e, kSwitchViola),           sectionOn(e, kSwitchViolin),
            sectionOn(e, kSwitchBrass),           sectionOn(e, kSwitchHorn),
            e.sectionLevel[kLevelViola].load(load), e.sectionLevel[kLevelViolin].load(load),
            e.sectionLevel[kLevelBrass].load(load), e.sectionLevel[kLevelHorn].load(load)};
}

// envelopeSum counts only when paraphonic; voices is the playing voice count.
// The string and brass levels' glides all at their settings: a step would
// change nothing, so a stretch may skip them.
inline bool levelsSettled(const RenderState& r, const SectionMix& on) {
    return r.levelGlide[kLevelViola].settled(on.violaLevel) && r.levelGlide[kLevelViolin].settled(on.violinLevel) &&
           r.levelGlide[kLevelBrass].settled(on.brassLevel) && r.levelGlide[kLevelHorn].settled(on.hornLevel);
}

// The levels glide, every sample whether their section sounds or not
// (unless `settled`: then they are the settings).
inline float mixSectionBuses(RenderState& r, const SectionMix& on, float viola, float violin, float brassBus,
                             bool paraphonic, float envelopeSum, float voices, bool settled = false) {
    const float violaLevel = settled ? on.violaLevel : r.levelGlide[kLevelViola].step(on.violaLevel, r.glideStep);
    const float violinLevel = settled ? on.violinLevel : r.levelGlide[kLevelViolin].step(on.violinLevel, r.glideStep);
    const float brassLevel = settled ? on.brassLevel : r.levelGlide[kLevelBrass].step(on.brassLevel, r.glideStep);
    const float hornLevel = settled ? on.hornLevel : r.levelGlide[kLevelHorn].step(on.hornLevel, r.glideStep);
    float left = 0.0f;
    if (on.brass) {
        const float band = r.brassFit.active() ? static_cast<float>(r.brassFit.process(brassBus))
                                               : r.brassFilter.processTwoPole(brassBus);
        left += (kBrassBand * band + kBrassDirect * brassBus) * brassLevel;
    }
    if (on.horn) {
        const float band = r.hornFit.active() ? static_cast<float>(r.hornFit.process(brassBus))
                                              : r.hornFilter.processTwoPole(brassBus);
        left += (kHornBand * band + kBrassDirect * brassBus) * hornLevel;
    }
    if (on.violin) left += violinLevel * violin;
    if (on.viola) left += violaLevel * viola;
    if (!paraphonic) return left * kVoiceScale;
    const float scale = envelopeSum * kParaphonicScale / voices;
    if (scale < kParaphonicFloor) return 0.0f;
    return left * (scale < 1.0f ? scale : 1.0f);
}
