#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "engine/band_columns.h"
#include "engine/shape_column_cache.h"
#include "engine_fixture.h"

namespace {

// The columns as buildShapeColumns makes them, once per rate.
const ShapeColumns& madeAt(double rate) {
    static std::map<double, std::unique_ptr<ShapeColumns>> made;
    std::unique_ptr<ShapeColumns>& c = made[rate];
    if (!c) {
        c = std::make_unique<ShapeColumns>();
        buildShapeColumns(FeedbackShape::sine, rate, c->sine);
        buildShapeColumns(FeedbackShape::squared, rate, c->squared);
    }
    return *c;
}

bool sameColumns(const ShapeColumns* held, double rate) {
    return held != nullptr && std::memcmp(held, &madeAt(rate), sizeof(ShapeColumns)) == 0;
}

}  // namespace

TEST(ShapeColumnCache, EnginesAtOneRateShareItsColumns) {
    auto a = builtEngine(48000.0);
    auto b = builtEngine(48000.0);
    auto c = builtEngine(96000.0);
    EXPECT_EQ(a->sineBands, b->sineBands);
    EXPECT_EQ(a->squaredBands, b->squaredBands);
    EXPECT_NE(a->sineBands, c->sineBands);
    EXPECT_TRUE(sameColumns(a->shapeColumns.columns(), 48000.0));
    EXPECT_TRUE(sameColumns(c->shapeColumns.columns(), 96000.0));
}

TEST(ShapeColumnCache, ARateChangeLeavesTheOtherEnginesColumnsAsTheyAre) {
    auto a = builtEngine(44100.0);
    auto b = builtEngine(44100.0);
    a->engineSampleRate = 88200.0;
    buildOperatorBands(*a);
    EXPECT_TRUE(sameColumns(a->shapeColumns.columns(), 88200.0));
    EXPECT_EQ(a->sineBands, a->shapeColumns.columns()->sine);
    EXPECT_TRUE(sameColumns(b->shapeColumns.columns(), 44100.0));
    // Back to the rate b holds: a takes b's columns again.
    a->engineSampleRate = 44100.0;
    buildOperatorBands(*a);
    EXPECT_EQ(a->sineBands, b->sineBands);
}

TEST(ShapeColumnCache, MoreRatesAtOnceThanThePoolHoldsMakeTheirOwn) {
    std::vector<std::unique_ptr<ShapeColumnHold>> holds;
    std::vector<double> rates;
    for (int32_t n = 0; n < kSharedShapeRates + 2; ++n) {
        rates.push_back(20000.0 + 1000.0 * n);
        holds.push_back(std::make_unique<ShapeColumnHold>());
        holds.back()->hold(rates.back());
    }
    int32_t own = 0;
    for (size_t n = 0; n < holds.size(); ++n) {
        EXPECT_TRUE(sameColumns(holds[n]->columns(), rates[n])) << rates[n];
        own += !holds[n]->shared();
    }
    EXPECT_GE(own, 2);
    // Once let go, a place serves the next rate.
    holds.front().reset();
    ShapeColumnHold next;
    next.hold(64000.0);
    EXPECT_TRUE(next.shared());
    EXPECT_TRUE(sameColumns(next.columns(), 64000.0));
}

TEST(ShapeColumnCache, EnginesChangingRateOnSeveralThreadsHoldTheRightColumns) {
    // More rates than places, so that places are taken over while other
    // threads join and leave them.
    std::vector<double> rates;
    for (int32_t n = 0; n < kSharedShapeRates + 3; ++n) rates.push_back(30000.0 + 2000.0 * n);
    for (double rate : rates) madeAt(rate);
    constexpr int32_t kThreads = 4;
    constexpr int32_t kChanges = 12;
    int32_t wrong[kThreads] = {};
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            ShapeColumnHold hold;
            for (int32_t n = 0; n < kChanges; ++n) {
                const double rate = rates[(t * 5 + n * 3) % rates.size()];
                if (!sameColumns(&hold.hold(rate), rate)) ++wrong[t];
            }
        });
    }
    for (std::thread& t : threads) t.join();
    for (int32_t t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}
