#pragma once
// The feedback shapes' columns (band_columns.h) depend on the rate alone, so
// the engines of a process share one copy per rate: the first engine at a
// rate makes them, the others take them as they are.
//
// The copies sit in a fixed pool, made when some engine needs them and
// kept while any engine holds them; one that none holds is kept too, until
// a new rate needs its place. Taking a copy made before is a few atomic
// steps, without a lock or an allocation, so a change of rate on the audio
// thread may take one; only a rate none holds or held makes its columns
// there. When every place of the pool is held (more rates at once than it
// has places), an engine makes its columns in a spare of its own, allocated
// with it (and left untouched until then).
#include <cstdint>
#include <memory>

#include "engine/engine_sizes.h"

struct ShapeColumns {
    float sine[kNoteColumns * kCycleRows];
    float squared[kNoteColumns * kCycleRows];
};

constexpr int32_t kSharedShapeRates = 8;  // places in the pool

// An engine's hold on the columns of its rate. Not copyable: each engine
// holds its own.
class ShapeColumnHold {
public:
    ShapeColumnHold();  // allocates the spare: off the audio thread
    ~ShapeColumnHold();
    ShapeColumnHold(const ShapeColumnHold&) = delete;
    ShapeColumnHold& operator=(const ShapeColumnHold&) = delete;

    // Lets go of the columns held and holds those of `rate`, made now
    // unless the pool has them. Neither locks nor allocates.
    const ShapeColumns& hold(double rate);
    // The columns held; null before the first hold.
    const ShapeColumns* columns() const { return held_; }
    bool shared() const { return place_ >= 0; }

private:
    void release();

    int32_t place_ = -1;  // the pool's place held, or -1
    const ShapeColumns* held_ = nullptr;
    std::unique_ptr<ShapeColumns> spare_;
};
