// Which keys still sound, read off the voice slots after a block.
#include "engine/note_handling.h"
#include "instrument/instrument.h"

bool Instrument::keySounding(int32_t key) const {
    const EngineState& e = engine.engine;
    const int32_t shifted = shiftedKey(key);
    if (shifted == kNoKey) return false;
    const NoteList& notes = e.polyNotes;
    for (int32_t slot = 0; slot < notes.capacity && slot < kVoiceSlots; ++slot)
        if (notes.key[slot] == shifted && !e.voiceEnv[slot].idle()) return true;
    // The bass voice plays keys below the split; its tail ends them all.
    return key < splitKey(e.splitValue.load(std::memory_order_relaxed)) && !e.bassEnv.idle();
}
