// libFuzzer entry: any bytes through the MIDI file reader, which must either
// fail with a reason or give messages in time order.
#include "tools/render/midi_file.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tool::MidiSong song;
    std::string error;
    if (!tool::parseMidiFile(data, size, song, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    double previous = 0.0;
    for (const tool::MidiMessage& m : song.messages) {
        if (!(m.time >= previous) || !std::isfinite(m.time) || m.time > song.endTime) std::abort();
        if (!(m.bytes[0] & 0x80) || (m.bytes[1] & 0x80) || (m.bytes[2] & 0x80)) std::abort();
        previous = m.time;
    }
    return 0;
}
