#pragma once
// One fixed session played the same way by the Linux module and by the DLLs:
// the bank chunk after start-up, then notes on a few programs rendered with
// changing block sizes. Both builds must give the same bytes and samples.
#include <cstdint>
#include <cstring>
#include <vector>

#include "tools/host/plugin_host.h"

struct ReferenceRecord {
    std::vector<uint8_t> bankChunk;
    std::vector<float> audio;  // left and right interleaved, block after block
};

inline ReferenceRecord playReferenceSession(host::PluginHost& plugin) {
    ReferenceRecord record;
    plugin.start();
    void* chunk = nullptr;
    const vst::intptr size = plugin.dispatch(vst::effGetChunk, 0, 0, &chunk);
    if (chunk && size > 0) {
        const auto* bytes = static_cast<const uint8_t*>(chunk);
        record.bankChunk.assign(bytes, bytes + size);
    }
    const int32_t programs[] = {0, 3, 9, 21};
    const int32_t blockSizes[] = {512, 256, 100, 1024, 37};
    std::vector<float> left(1024), right(1024);
    float* outputs[] = {left.data(), right.data()};
    host::EventList events;
    for (int32_t program : programs) {
        plugin.dispatch(vst::effSetProgram, 0, program);
        for (int block = 0; block < 60; block++) {
            events.clear();
            if (block == 1) {
                for (uint8_t key : {48, 60, 64, 67, 69}) events.addMidi(block % 7, 0x90, key, uint8_t(60 + key % 40));
            }
            if (block == 35) {
                for (uint8_t key : {48, 60, 64, 67, 69}) events.addMidi(5, 0x80, key, 64);
            }
            plugin.processEvents(events.events());
            const int32_t frames = blockSizes[block % 5];
            plugin.processReplacing(outputs, frames);
            for (int32_t i = 0; i < frames; i++) {
                record.audio.push_back(left[size_t(i)]);
                record.audio.push_back(right[size_t(i)]);
            }
        }
    }
    return record;
}
