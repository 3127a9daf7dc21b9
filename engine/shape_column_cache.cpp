#include "engine/shape_column_cache.h"

#include <atomic>

#include "engine/band_columns.h"

namespace {

// A place's state, holders and generation in one word, so that every
// change is one atomic step. The generation grows whenever the place is
// taken for a rate, so a step prepared on what the place held before fails.
constexpr uint64_t kStateMask = 3;
constexpr uint64_t kEmpty = 0;
constexpr uint64_t kBuilding = 1;
constexpr uint64_t kReady = 2;
constexpr uint64_t kHolder = 4;
constexpr uint64_t kHoldersMask = 0xFFFFFFFCull;
constexpr uint64_t kGeneration = uint64_t{1} << 32;

uint64_t stateOf(uint64_t word) { return word & kStateMask; }
bool held(uint64_t word) { return (word & kHoldersMask) != 0; }

struct Place {
    std::atomic<uint64_t> word{kEmpty};
    // Written by the engine that takes the place, before it is ready.
    std::atomic<double> rate{0.0};
};
static_assert(std::atomic<uint64_t>::is_always_lock_free && std::atomic<double>::is_always_lock_free,
              "the audio thread takes the pool's places");

Place places[kSharedShapeRates];
ShapeColumns pooled[kSharedShapeRates];  // zero pages until a place is first made

void buildColumns(double rate, ShapeColumns& c) {
    buildShapeColumns(FeedbackShape::sine, rate, c.sine);
    buildShapeColumns(FeedbackShape::squared, rate, c.squared);
}

// Joins the holders of a place made for `rate`; -1 when none is.
int32_t join(double rate) {
    for (int32_t n = 0; n < kSharedShapeRates; ++n) {
        Place& p = places[n];
        uint64_t word = p.word.load(std::memory_order_acquire);
        // A failed exchange reloads the word: another holder came or went,
        // or the place was taken for another rate.
        while (stateOf(word) == kReady && p.rate.load(std::memory_order_acquire) == rate)
            if (p.word.compare_exchange_weak(word, word + kHolder, std::memory_order_acq_rel,
                                             std::memory_order_acquire))
                return n;
    }
    return -1;
}

// Takes a place that no engine holds (an empty one first, so that the
// rates made before stay) and makes its columns for `rate`; -1 when every
// place is held or being made.
int32_t take(double rate) {
    for (const uint64_t wanted : {kEmpty, kReady}) {
        for (int32_t n = 0; n < kSharedShapeRates; ++n) {
            Place& p = places[n];
            uint64_t word = p.word.load(std::memory_order_acquire);
            if (stateOf(word) != wanted || held(word)) continue;
            const uint64_t taken = (word & ~(kStateMask | kHoldersMask)) + kGeneration + kHolder + kBuilding;
            // Acquire: the last holders' reads of the old columns come before the new ones are written.
            if (!p.word.compare_exchange_strong(word, taken, std::memory_order_acq_rel)) continue;
            p.rate.store(rate, std::memory_order_release);
            buildColumns(rate, pooled[n]);
            // Only the maker holds a place being made: nothing else changes its word.
            p.word.store(taken - kBuilding + kReady, std::memory_order_release);
            return n;
        }
    }
    return -1;
}

}  // namespace

ShapeColumnHold::ShapeColumnHold() : spare_(new ShapeColumns) {}

ShapeColumnHold::~ShapeColumnHold() { release(); }

void ShapeColumnHold::release() {
    if (place_ >= 0) places[place_].word.fetch_sub(kHolder, std::memory_order_acq_rel);
    place_ = -1;
    held_ = nullptr;
}

const ShapeColumns& ShapeColumnHold::hold(double rate) {
    // Let go first: the place held may then serve the new rate.
    release();
    int32_t n = join(rate);
    if (n < 0) n = take(rate);
    if (n >= 0) {
        place_ = n;
        held_ = &pooled[n];
        return *held_;
    }
    buildColumns(rate, *spare_);
    held_ = spare_.get();
    return *held_;
}
