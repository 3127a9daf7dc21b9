#include "engine/note_list.h"

namespace {

bool slotIdle(const Envelope* envelopes, int32_t slot) {
    return envelopes == nullptr || envelopes[slot].idle();
}

}  // namespace

int32_t NoteList::allocate(int32_t note, int32_t noteVelocity, const Envelope* slotEnvelopes) {
    envelopes = slotEnvelopes;
    if (monophonic()) {
        // A full stack keeps following the newest key by replacing its top.
        if (counter < kNoteListSize - 1) ++counter;
        key[counter] = note;
        velocity[counter] = noteVelocity;
        return counter == 0 ? 0 : kNoSlot;
    }
    for (int32_t i = 0; i < capacity; ++i) {
        if (key[i] != note) continue;
        // A re-struck key keeps its slot and its stamp but plays at its new
        // velocity, held again if the pedal was holding it.
        velocity[i] = noteVelocity;
        sustained[i] = 0;
        return i;
    }
    if (usedCount < capacity) ++usedCount;
    int32_t slot = kNoSlot;
    for (int32_t i = 0; i < capacity && slot == kNoSlot; ++i) {
        if (slotIdle(envelopes, i)) slot = i;
    }
    if (slot == kNoSlot) slot = stolenSlot();
    sustained[slot] = 0;
    key[slot] = note;
    velocity[slot] = noteVelocity;
    stamp[slot] = counter;
    ++counter;
    return slot;
}

// A slot whose key is empty while keys are counted free, else the oldest
// note the pedal alone holds, else slot 0 or the oldest note.
int32_t NoteList::stolenSlot() const {
    const bool keysFree = usedCount < capacity;
    if (keysFree) {
        for (int32_t i = capacity - 1; i >= 0; --i)
            if (key[i] == kEmptyKey) return i;
    }
    int32_t oldestSustained = kNoSlot;
    for (int32_t i = 0; i < capacity; ++i) {
        if (sustained[i] && (oldestSustained == kNoSlot || stamp[i] < stamp[oldestSustained])) oldestSustained = i;
    }
    if (oldestSustained != kNoSlot) return oldestSustained;
    if (keysFree) return 0;
    int32_t slot = 0;
    for (int32_t i = 1; i < capacity; ++i) {
        if (stamp[i] < stamp[slot]) slot = i;
    }
    return slot;
}

int32_t NoteList::releaseKey(int32_t note) {
    if (monophonic()) {
        if (counter > -1) --counter;
        if (counter == -1) return 0;
        const int32_t last = counter + 1;
        for (int32_t i = 0; i <= last; ++i) {
            if (key[i] != note) continue;
            for (int32_t j = i; j < last; ++j) {
                key[j] = key[j + 1];
                velocity[j] = velocity[j + 1];
            }
            break;
        }
        key[last] = kEmptyKey;
        velocity[last] = 0;
        return kNoSlot;
    }
    for (int32_t i = 0; i < capacity; ++i) {
        if (key[i] != note) continue;
        sustained[i] = 0;
        if (slotIdle(envelopes, i)) key[i] = kEmptyKey;
        if (usedCount > 0) --usedCount;
        return i;
    }
    return kNoSlot;
}

void NoteList::clear() {
    for (int32_t i = 0; i < kNoteListSize; ++i) {
        stamp[i] = 0;
        key[i] = kEmptyKey;
        velocity[i] = 0;
        sustained[i] = 0;
    }
    usedCount = 0;
    counter = -1;
}

void NoteList::setCapacity(int32_t slots) {
    clear();
    capacity = slots < 1 ? 1 : (slots > kNoteListSize ? kNoteListSize : slots);
}

void NoteList::resize(int32_t slots, int32_t heldDropped) {
    slots = slots < 2 ? 2 : (slots > kNoteListSize ? kNoteListSize : slots);
    for (int32_t i = slots; i < kNoteListSize; ++i) {
        stamp[i] = 0;
        key[i] = kEmptyKey;
        velocity[i] = 0;
        sustained[i] = 0;
    }
    usedCount -= heldDropped;
    if (usedCount < 0) usedCount = 0;
    if (usedCount > slots) usedCount = slots;
    capacity = slots;
}

bool NoteList::holds(int32_t note) const {
    for (int32_t i = 0; i <= counter; ++i) {
        if (key[i] == note) return true;
    }
    return false;
}

void NoteList::sustain(int32_t note) {
    if (monophonic()) return;
    for (int32_t i = 0; i < capacity; ++i) {
        if (key[i] == note) {
            sustained[i] = 1;
            return;
        }
    }
}
