#pragma once
// What the render needs from the plug-in object that owns it.
#include <cstdint>

class RenderHost {
public:
    virtual ~RenderHost() = default;
    virtual void processDueEvents(int32_t position) = 0;   // 1-based sample position
    virtual float parameterValue(int32_t index) const = 0;  // value rule of the parameter table
    virtual bool programLoading() const = 0;
    virtual float hostSampleRate() const = 0;               // the base class's sample rate
    virtual void setSampleRate(float rate) = 0;             // the full sample-rate change
    virtual void eventsDone() = 0;                          // block end: empty the pending list
    // The first position from `position` on at which an event may be due;
    // the render runs the voices ahead up to there. A host that cannot tell
    // answers `position`: an event may come with every sample.
    virtual int32_t nextEventPosition(int32_t position) const { return position; }
};
