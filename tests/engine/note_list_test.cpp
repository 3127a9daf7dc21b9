#include "engine/note_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct PolyFixture : ::testing::Test {
    Envelope envelopes[44];
    NoteList list;
    void SetUp() override { list.setCapacity(43); }

    // A note-on as the engine does it: allocate, then start the slot's envelope.
    int32_t press(int32_t key) {
        int32_t slot = list.allocate(key, 100, envelopes);
        envelopes[slot].trigger(100, 100);
        envelopes[slot].tick();
        return slot;
    }
    int32_t lift(int32_t key) {
        int32_t slot = list.releaseKey(key);
        if (slot != kNoSlot) envelopes[slot].release();
        return slot;
    }
};

}  // namespace

TEST_F(PolyFixture, FreeVoicesGiveTheLowestIdleSlot) {
    EXPECT_EQ(press(40), 0);
    EXPECT_EQ(press(41), 1);
    EXPECT_EQ(press(42), 2);
    envelopes[1].silence();
    EXPECT_EQ(press(43), 1);
}

TEST_F(PolyFixture, ReStruckKeyKeepsItsSlotAndTakesTheNewVelocity) {
    press(40);
    int32_t slot = press(50);
    list.allocate(60, 100, envelopes);  // slot 2, idle
    int32_t stampBefore = list.stamp[slot];
    EXPECT_EQ(list.allocate(50, 20, envelopes), slot);
    EXPECT_EQ(list.velocity[slot], 20);
    EXPECT_EQ(list.stamp[slot], stampBefore) << "its place in the stealing order stays";
    // Released but still sounding: the key stays with its slot.
    lift(50);
    EXPECT_EQ(list.key[slot], 50);
    EXPECT_EQ(list.allocate(50, 90, envelopes), slot);
    EXPECT_EQ(list.velocity[slot], 90);
}

TEST_F(PolyFixture, ShiftedKeyZeroIsStoredLikeAnyKey) {
    // Slot 0 is busy, so shifted key 0 must take slot 1 and keep it.
    press(40);
    EXPECT_EQ(list.allocate(0, 77, envelopes), 1);
    EXPECT_EQ(list.key[1], 0);
    EXPECT_EQ(list.velocity[1], 77);
    EXPECT_EQ(list.usedCount, 2);
    envelopes[1].trigger(77, 77);
    envelopes[1].tick();
    EXPECT_EQ(press(41), 2) << "the next key does not land on shifted key 0's slot";
    EXPECT_EQ(lift(0), 1);
    EXPECT_EQ(list.usedCount, 2);
}

TEST_F(PolyFixture, AllHeldStealsTheOldestNote) {
    for (int32_t k = 0; k < 43; ++k) press(20 + k);
    EXPECT_EQ(list.usedCount, 43);
    EXPECT_EQ(press(70), 0) << "slot 0 holds the oldest note";
    EXPECT_EQ(press(71), 1);
}

TEST_F(PolyFixture, SoundingButReleasedStealsSlotZero) {
    for (int32_t k = 0; k < 43; ++k) press(20 + k);
    for (int32_t k = 10; k < 20; ++k) lift(20 + k);  // releasing, still sounding, keys kept
    press(70);  // usedCount is below capacity: the highest empty key entry, none, so slot 0
    EXPECT_EQ(list.key[0], 70);
}

TEST_F(PolyFixture, SoundingButReleasedTakesHighestEmptyKeyEntry) {
    for (int32_t k = 0; k < 43; ++k) press(20 + k);
    // Slots 5 and 9 go idle, then their keys are lifted: their entries empty.
    for (int32_t s : {5, 9}) {
        envelopes[s].silence();
        lift(20 + s);
        envelopes[s].trigger(100, 100);  // sounding again (another voice's tail)
        envelopes[s].tick();
    }
    EXPECT_EQ(list.key[9], kEmptyKey);
    EXPECT_EQ(press(70), 9);
}

TEST_F(PolyFixture, ReleaseOfAnUnheldKeyChangesNothing) {
    press(40);
    int32_t stage = envelopes[0].stage;
    EXPECT_EQ(lift(99), kNoSlot);
    EXPECT_EQ(list.usedCount, 1);
    EXPECT_EQ(envelopes[0].stage, stage);
    EXPECT_EQ(list.key[0], 40);
}

TEST_F(PolyFixture, ReleaseOfAnIdleSlotEmptiesItsKey) {
    int32_t slot = press(40);
    envelopes[slot].silence();
    EXPECT_EQ(lift(40), slot);
    EXPECT_EQ(list.key[slot], kEmptyKey);
    EXPECT_EQ(list.usedCount, 0);
    EXPECT_EQ(lift(40), kNoSlot);
}

TEST(NoteListMono, KeyStackWithLastKeyPriority) {
    NoteList stack;
    stack.setCapacity(1);
    Envelope env;
    EXPECT_EQ(stack.allocate(40, 90, &env), 0) << "empty stack";
    EXPECT_EQ(stack.allocate(43, 80, &env), kNoSlot);
    EXPECT_EQ(stack.topKey(), 43);
    EXPECT_EQ(stack.releaseKey(43), kNoSlot);
    EXPECT_EQ(stack.topKey(), 40);
    EXPECT_EQ(stack.velocity[0], 90);
    EXPECT_EQ(stack.releaseKey(40), 0) << "stack emptied";
    EXPECT_EQ(stack.counter, -1);
    EXPECT_EQ(stack.releaseKey(40), 0) << "stays empty";
}

TEST(NoteListMono, ReleasingAMiddleKeyMovesTheRestDown) {
    NoteList stack;
    stack.setCapacity(1);
    for (int32_t k : {40, 43, 47}) stack.allocate(k, k, nullptr);
    stack.releaseKey(43);
    EXPECT_EQ(stack.counter, 1);
    EXPECT_EQ(stack.key[0], 40);
    EXPECT_EQ(stack.key[1], 47);
    EXPECT_EQ(stack.velocity[1], 47);
    EXPECT_EQ(stack.key[2], kEmptyKey);
}

TEST(NoteListMono, ReleasingAnAbsentKeyDropsTheNewest) {
    NoteList stack;
    stack.setCapacity(1);
    for (int32_t k : {40, 43, 47}) stack.allocate(k, 100, nullptr);
    EXPECT_EQ(stack.releaseKey(50), kNoSlot);
    EXPECT_EQ(stack.topKey(), 43);
}

TEST(NoteListMono, FullStackFollowsTheNewestKey) {
    NoteList stack;
    stack.setCapacity(1);
    for (int32_t n = 0; n < kNoteListSize; ++n) stack.allocate(30 + n % 50, 100, nullptr);
    EXPECT_EQ(stack.counter, kNoteListSize - 1);
    EXPECT_EQ(stack.allocate(77, 100, nullptr), kNoSlot);
    EXPECT_EQ(stack.counter, kNoteListSize - 1);
    EXPECT_EQ(stack.topKey(), 77);
}

TEST(NoteList, ClearKeepsTheCapacity) {
    NoteList list;
    list.setCapacity(12);
    list.allocate(40, 100, nullptr);
    list.clear();
    EXPECT_EQ(list.capacity, 12);
    EXPECT_EQ(list.usedCount, 0);
    EXPECT_EQ(list.counter, -1);
    EXPECT_EQ(list.key[0], kEmptyKey);
}

TEST_F(PolyFixture, ResizeKeepsTheSlotsBelow) {
    for (int32_t k = 0; k < 30; ++k) {
        list.allocate(20 + k, 50 + k, envelopes);
        envelopes[k].trigger(100, 100);
        envelopes[k].tick();
    }
    list.resize(20, 10);
    EXPECT_EQ(list.capacity, 20);
    EXPECT_EQ(list.usedCount, 20);
    EXPECT_EQ(list.key[19], 39);
    EXPECT_EQ(list.velocity[19], 69);
    EXPECT_EQ(list.key[20], kEmptyKey);
    EXPECT_EQ(list.releaseKey(45), kNoSlot) << "a key of a dropped slot is gone";
    EXPECT_EQ(list.releaseKey(25), 5);
}

// With every voice sounding, a new key steals the oldest note the pedal
// alone holds before any key still held; one struck again is held again.
TEST_F(PolyFixture, StealingTakesSustainedVoicesBeforeHeldOnes) {
    struct Case {
        const char* what;
        std::vector<int32_t> sustainedKeys;  // of keys 20..62, in slots 0..42
        std::vector<int32_t> struckAgain;
        int32_t stolen;
    } cases[] = {
        {"none sustained: the oldest note", {}, {}, 0},
        {"the oldest sustained", {35, 30, 50}, {}, 10},
        {"one sustained", {62}, {}, 42},
        {"struck again is held again", {30, 35}, {30}, 15},
    };
    for (const Case& c : cases) {
        list.setCapacity(43);
        for (Envelope& env : envelopes) env.silence();
        for (int32_t k = 0; k < 43; ++k) press(20 + k);
        for (int32_t key : c.sustainedKeys) list.sustain(key);
        for (int32_t key : c.struckAgain) press(key);
        EXPECT_EQ(press(90), c.stolen) << c.what;
    }
}
