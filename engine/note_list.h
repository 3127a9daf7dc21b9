#pragma once
// Key-to-slot allocation. Capacity above 1: polyphonic slots with stealing;
// capacity 1: a monophonic key stack with last-key priority.
#include <cstdint>

#include "engine/envelope.h"

constexpr int32_t kNoteListSize = 128;
constexpr int32_t kNoSlot = -1;
// The key entry of an empty slot. Shifted key 0 (key 12) is a real key, so
// the mark lies outside every key.
constexpr int32_t kEmptyKey = -1;

struct NoteList {
    int32_t stamp[kNoteListSize] = {};     // start stamp per slot; larger is younger
    int32_t key[kNoteListSize];            // key per slot (kEmptyKey when empty), or the key stack
    int32_t velocity[kNoteListSize] = {};
    uint8_t sustained[kNoteListSize] = {};  // polyphonic: the key was let go under the pedal
    int32_t counter = -1;                  // next stamp, or the top of the stack
    int32_t usedCount = 0;
    int32_t capacity = 1;
    const Envelope* envelopes = nullptr;   // the envelopes whose idle state frees a slot

    NoteList() { clear(); }

    bool monophonic() const { return capacity == 1; }

    // Slot for the key; in monophonic mode 0 when the stack was empty, else kNoSlot.
    int32_t allocate(int32_t note, int32_t noteVelocity, const Envelope* slotEnvelopes);
    // Slot that held the key, or kNoSlot; in monophonic mode 0 when the stack emptied.
    int32_t releaseKey(int32_t note);
    void clear();
    // Empties the list and gives it a capacity of 1 to kNoteListSize slots.
    void setCapacity(int32_t slots);
    // A polyphonic list of another size that keeps the slots below it, with
    // their keys, velocities and stamps; heldDropped of the keys counted as
    // held were in the slots it lets go of.
    void resize(int32_t slots, int32_t heldDropped);
    // Polyphonic mode: the slot holding the key sounds on for the pedal
    // only, so a new key steals it before the keys still held.
    void sustain(int32_t note);
    // Monophonic mode: the key is on the stack.
    bool holds(int32_t note) const;

    int32_t topKey() const { return counter >= 0 ? key[counter] : kEmptyKey; }

private:
    // The slot a new key takes when none is idle.
    int32_t stolenSlot() const;
};
