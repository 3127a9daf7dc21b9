#pragma once
// A process call's inputs in the order of their sample offsets: the event
// list's notes and the parameter queues' points, each point a change of
// its own. At one offset the parameter points come first (a controller
// shapes the note struck with it). Nothing is allocated.
#include "plugin/vst3/vst3_abi.h"

#include <cstdint>

namespace vst3 {

struct BlockItem {
    int32_t offset;
    bool isParameter;  // else a MIDI message
    int32_t index;     // parameter: the table's index
    float value;       // parameter: as the instrument takes it
    uint8_t bytes[3];  // MIDI
};

class BlockInput {
public:
    void begin(const v3_process_data& data);
    // The next item, or none at the end; pop() moves past it.
    const BlockItem* front();
    void pop() { haveFront = false; }

private:
    struct Queue {
        v3_param_value_queue** queue;
        v3_param_id id;
        int32_t next;
        int32_t count;
    };
    static constexpr int32_t kMaxQueues = 256;

    bool eventAt(int32_t index, BlockItem& item);
    bool pointAt(Queue& queue, BlockItem& item, int32_t& offset);

    v3_event_list** events = nullptr;
    int32_t eventCount = 0;
    int32_t nextEvent = 0;
    Queue queues[kMaxQueues];
    int32_t queueCount = 0;
    BlockItem current{};
    bool haveFront = false;
};

} // namespace vst3
