#pragma once
// The host's side of the VST3 interfaces, as a small host of the tests'
// own: its application context, component handler (which records every
// call), memory streams, event lists, parameter changes and a plug frame
// with a run loop whose timers the test drives. Each object counts its
// references so a test can check that the plug-in gave back all it took.
#include <travesty/audio_processor.h>
#include <travesty/edit_controller.h>
#include <travesty/events.h>
#include <travesty/host.h>
#include <travesty/view.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace vst3test {

// One interface slot of a host object: the table, then the object.
struct HostSlot {
    const void* table;
    void* owner;
};

class HostObject {
public:
    virtual ~HostObject() = default;
    // References beyond the host's own.
    int32_t extraReferences() const { return int32_t(count.load()) - 1; }
    uint32_t addReference() { return ++count; }
    uint32_t releaseReference() { return --count; }

private:
    std::atomic<uint32_t> count{1};
};

class HostApplication final : public HostObject {
public:
    HostApplication();
    v3_funknown** asUnknown() { return reinterpret_cast<v3_funknown**>(&slot); }
    HostSlot slot;
};

struct EditCall {
    enum Kind { begin, perform, end, restart } kind;
    v3_param_id id;
    double value;  // perform: the value; restart: the flags
};

class ComponentHandler final : public HostObject {
public:
    ComponentHandler();
    v3_component_handler** asInterface() { return reinterpret_cast<v3_component_handler**>(&slot); }
    std::vector<EditCall> calls() {
        std::lock_guard<std::mutex> lock(mutex);
        return recorded;
    }
    void record(const EditCall& call) {
        std::lock_guard<std::mutex> lock(mutex);
        recorded.push_back(call);
    }
    HostSlot slot;

private:
    std::mutex mutex;
    std::vector<EditCall> recorded;
};

// A memory stream; reads at most `readPiece` bytes at a time, as some hosts do.
class MemoryStream final : public HostObject {
public:
    MemoryStream();
    explicit MemoryStream(std::vector<uint8_t> bytes);
    v3_bstream** asInterface() { return reinterpret_cast<v3_bstream**>(&slot); }
    std::vector<uint8_t> bytes;
    int64_t position = 0;
    int32_t readPiece = 1 << 30;
    HostSlot slot;
};

class EventList final : public HostObject {
public:
    EventList();
    v3_event_list** asInterface() { return reinterpret_cast<v3_event_list**>(&slot); }
    void noteOn(int32_t offset, int16_t pitch, float velocity);
    void noteOff(int32_t offset, int16_t pitch, float velocity = 0.0f);
    std::vector<v3_event> events;
    HostSlot slot;
};

class ParameterQueue final : public HostObject {
public:
    explicit ParameterQueue(v3_param_id id);
    v3_param_value_queue** asInterface() { return reinterpret_cast<v3_param_value_queue**>(&slot); }
    v3_param_id id;
    std::vector<std::pair<int32_t, double>> points;
    HostSlot slot;
};

class ParameterChanges final : public HostObject {
public:
    ParameterChanges();
    ~ParameterChanges() override;
    v3_param_changes** asInterface() { return reinterpret_cast<v3_param_changes**>(&slot); }
    void add(v3_param_id id, int32_t offset, double value);
    ParameterQueue* queueFor(v3_param_id id, bool make);
    void clear();
    std::vector<ParameterQueue*> queues;
    HostSlot slot;
};

// A plug frame with a Linux run loop: registered timers are called when
// the test runs them.
class PlugFrame final : public HostObject {
public:
    PlugFrame();
    v3_plugin_frame** asInterface() { return reinterpret_cast<v3_plugin_frame**>(&frameSlot); }
    void runTimers();
    std::vector<v3_timer_handler**> timers;
    std::vector<std::pair<int32_t, int32_t>> resizes;
    HostSlot frameSlot, loopSlot;
};

} // namespace vst3test
