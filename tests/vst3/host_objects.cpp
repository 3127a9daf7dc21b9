#include "tests/vst3/host_objects.h"

#include <algorithm>
#include <cstring>

namespace vst3test {
namespace {

template <class Owner>
Owner& ownerOf(void* self) {
    return *static_cast<Owner*>(static_cast<HostSlot*>(self)->owner);
}

template <class Owner>
uint32_t V3_API addReference(void* self) {
    return ownerOf<Owner>(self).addReference();
}
template <class Owner>
uint32_t V3_API releaseReference(void* self) {
    return ownerOf<Owner>(self).releaseReference();
}

// Answers only for the interface `iid` names, as a strict host does.
template <class Owner>
v3_result V3_API queryOnly(void* self, const v3_tuid iid, void** object, const uint8_t* own) {
    if (v3_tuid_match(iid, v3_funknown_iid) || v3_tuid_match(iid, own)) {
        ownerOf<Owner>(self).addReference();
        *object = self;
        return V3_OK;
    }
    *object = nullptr;
    return V3_NO_INTERFACE;
}

// ---- application
v3_result V3_API applicationQuery(void* self, const v3_tuid iid, void** object) {
    return queryOnly<HostApplication>(self, iid, object, v3_host_application_iid);
}
v3_result V3_API applicationName(void*, v3_str_128 name) {
    const char* text = "Aurivelle test host";
    for (int i = 0;; ++i) {
        name[i] = int16_t(text[i]);
        if (!text[i]) break;
    }
    return V3_OK;
}
v3_result V3_API applicationCreate(void*, v3_tuid, v3_tuid, void** object) {
    *object = nullptr;
    return V3_NOT_IMPLEMENTED;
}
const v3_host_application_cpp kApplicationTable = {
    {applicationQuery, addReference<HostApplication>, releaseReference<HostApplication>},
    {applicationName, applicationCreate}};

// ---- component handler
v3_result V3_API handlerQuery(void* self, const v3_tuid iid, void** object) {
    return queryOnly<ComponentHandler>(self, iid, object, v3_component_handler_iid);
}
v3_result V3_API handlerBegin(void* self, v3_param_id id) {
    ownerOf<ComponentHandler>(self).record({EditCall::begin, id, 0.0});
    return V3_OK;
}
v3_result V3_API handlerPerform(void* self, v3_param_id id, double value) {
    ownerOf<ComponentHandler>(self).record({EditCall::perform, id, value});
    return V3_OK;
}
v3_result V3_API handlerEnd(void* self, v3_param_id id) {
    ownerOf<ComponentHandler>(self).record({EditCall::end, id, 0.0});
    return V3_OK;
}
v3_result V3_API handlerRestart(void* self, int32_t flags) {
    ownerOf<ComponentHandler>(self).record({EditCall::restart, 0, double(flags)});
    return V3_OK;
}
struct HandlerTable : v3_funknown {
    v3_component_handler handler;
};
const HandlerTable kHandlerTable = {{handlerQuery, addReference<ComponentHandler>, releaseReference<ComponentHandler>},
                                    {handlerBegin, handlerPerform, handlerEnd, handlerRestart}};

// ---- stream
v3_result V3_API streamQuery(void* self, const v3_tuid iid, void** object) {
    return queryOnly<MemoryStream>(self, iid, object, v3_bstream_iid);
}
v3_result V3_API streamRead(void* self, void* buffer, int32_t size, int32_t* done) {
    MemoryStream& s = ownerOf<MemoryStream>(self);
    const int64_t left = int64_t(s.bytes.size()) - s.position;
    const int32_t n = int32_t(std::max<int64_t>(0, std::min<int64_t>({left, size, s.readPiece})));
    if (n > 0) std::memcpy(buffer, s.bytes.data() + s.position, size_t(n));
    s.position += n;
    if (done) *done = n;
    return V3_OK;
}
v3_result V3_API streamWrite(void* self, void* buffer, int32_t size, int32_t* done) {
    MemoryStream& s = ownerOf<MemoryStream>(self);
    if (size < 0) return V3_INVALID_ARG;
    if (s.bytes.size() < size_t(s.position) + size_t(size)) s.bytes.resize(size_t(s.position) + size_t(size));
    std::memcpy(s.bytes.data() + s.position, buffer, size_t(size));
    s.position += size;
    if (done) *done = size;
    return V3_OK;
}
v3_result V3_API streamSeek(void* self, int64_t position, int32_t mode, int64_t* result) {
    MemoryStream& s = ownerOf<MemoryStream>(self);
    const int64_t base = mode == V3_SEEK_SET ? 0 : mode == V3_SEEK_CUR ? s.position : int64_t(s.bytes.size());
    if (base + position < 0) return V3_INVALID_ARG;
    s.position = base + position;
    if (result) *result = s.position;
    return V3_OK;
}
v3_result V3_API streamTell(void* self, int64_t* position) {
    *position = ownerOf<MemoryStream>(self).position;
    return V3_OK;
}
struct StreamTable : v3_funknown {
    v3_bstream stream;
};
const StreamTable kStreamTable = {{streamQuery, addReference<MemoryStream>, releaseReference<MemoryStream>},
                                  {streamRead, streamWrite, streamSeek, streamTell}};

// ---- events
v3_result V3_API eventsQuery(void* self, const v3_tuid iid, void** object) {
    return queryOnly<EventList>(self, iid, object, v3_event_list_iid);
}
uint32_t V3_API eventCount(void* self) { return uint32_t(ownerOf<EventList>(self).events.size()); }
v3_result V3_API eventAt(void* self, int32_t index, v3_event* event) {
    const EventList& list = ownerOf<EventList>(self);
    if (index < 0 || size_t(index) >= list.events.size()) return V3_INVALID_ARG;
    *event = list.events[size_t(index)];
    return V3_OK;
}
v3_result V3_API addEvent(void* self, v3_event* event) {
    ownerOf<EventList>(self).events.push_back(*event);
    return V3_OK;
}
const v3_event_list_cpp kEventTable = {{eventsQuery, addReference<EventList>, releaseReference<EventList>},
                                       {eventCount, eventAt, addEvent}};

// ---- parameter queues and changes
v3_result V3_API queueQuery(void* self, const v3_tuid iid, void** object) {
    return queryOnly<ParameterQueue>(self, iid, object, v3_param_value_queue_iid);
}
v3_param_id V3_API queueId(void* self) { return ownerOf<ParameterQueue>(self).id; }
int32_t V3_API queuePointCount(void* self) { return int32_t(ownerOf<ParameterQueue>(self).points.size()); }
v3_result V3_API queuePoint(void* self, int32_t index, int32_t* offset, double* value) {
    const ParameterQueue& q = ownerOf<ParameterQueue>(self);
    if (index < 0 || size_t(index) >= q.points.size()) return V3_INVALID_ARG;
    *offset = q.points[size_t(index)].first;
    *value = q.points[size_t(index)].second;
    return V3_OK;
}
v3_result V3_API queueAddPoint(void* self, int32_t offset, double value, int32_t* index) {
    ParameterQueue& q = ownerOf<ParameterQueue>(self);
    q.points.emplace_back(offset, value);
    if (index) *index = int32_t(q.points.size()) - 1;
    return V3_OK;
}
const v3_param_value_queue_cpp kQueueTable = {
    {queueQuery, addReference<ParameterQueue>, releaseReference<ParameterQueue>},
    {queueId, queuePointCount, queuePoint, queueAddPoint}};

v3_result V3_API changesQuery(void* self, const v3_tuid iid, void** object) {
    return queryOnly<ParameterChanges>(self, iid, object, v3_param_changes_iid);
}
int32_t V3_API changesCount(void* self) { return int32_t(ownerOf<ParameterChanges>(self).queues.size()); }
v3_param_value_queue** V3_API changesAt(void* self, int32_t index) {
    ParameterChanges& c = ownerOf<ParameterChanges>(self);
    if (index < 0 || size_t(index) >= c.queues.size()) return nullptr;
    return c.queues[size_t(index)]->asInterface();
}
v3_param_value_queue** V3_API changesAdd(void* self, v3_param_id* id, int32_t* index) {
    ParameterChanges& c = ownerOf<ParameterChanges>(self);
    ParameterQueue* queue = c.queueFor(*id, true);
    if (index) {
        *index = int32_t(std::find(c.queues.begin(), c.queues.end(), queue) - c.queues.begin());
    }
    return queue->asInterface();
}
const v3_param_changes_cpp kChangesTable = {
    {changesQuery, addReference<ParameterChanges>, releaseReference<ParameterChanges>},
    {changesCount, changesAt, changesAdd}};

// ---- frame and run loop
v3_result V3_API frameQuery(void* self, const v3_tuid iid, void** object);
v3_result V3_API frameResize(void* self, v3_plugin_view**, v3_view_rect* rect) {
    ownerOf<PlugFrame>(self).resizes.emplace_back(rect->right - rect->left, rect->bottom - rect->top);
    return V3_OK;
}
const v3_plugin_frame_cpp kFrameTable = {{frameQuery, addReference<PlugFrame>, releaseReference<PlugFrame>},
                                         {frameResize}};

v3_result V3_API loopRegisterHandler(void*, v3_event_handler**, int) { return V3_OK; }
v3_result V3_API loopUnregisterHandler(void*, v3_event_handler**) { return V3_OK; }
v3_result V3_API loopRegisterTimer(void* self, v3_timer_handler** handler, uint64_t) {
    v3_cpp_obj_ref(handler);
    ownerOf<PlugFrame>(self).timers.push_back(handler);
    return V3_OK;
}
v3_result V3_API loopUnregisterTimer(void* self, v3_timer_handler** handler) {
    auto& timers = ownerOf<PlugFrame>(self).timers;
    auto found = std::find(timers.begin(), timers.end(), handler);
    if (found == timers.end()) return V3_INVALID_ARG;
    timers.erase(found);
    v3_cpp_obj_unref(handler);
    return V3_OK;
}
v3_result V3_API loopQuery(void* self, const v3_tuid iid, void** object) { return frameQuery(self, iid, object); }
const v3_run_loop_cpp kLoopTable = {{loopQuery, addReference<PlugFrame>, releaseReference<PlugFrame>},
                                    {loopRegisterHandler, loopUnregisterHandler, loopRegisterTimer,
                                     loopUnregisterTimer}};

v3_result V3_API frameQuery(void* self, const v3_tuid iid, void** object) {
    PlugFrame& frame = ownerOf<PlugFrame>(self);
    if (v3_tuid_match(iid, v3_funknown_iid) || v3_tuid_match(iid, v3_plugin_frame_iid)) {
        frame.addReference();
        *object = &frame.frameSlot;
        return V3_OK;
    }
    if (v3_tuid_match(iid, v3_run_loop_iid)) {
        frame.addReference();
        *object = &frame.loopSlot;
        return V3_OK;
    }
    *object = nullptr;
    return V3_NO_INTERFACE;
}

} // namespace

HostApplication::HostApplication() : slot{&kApplicationTable, this} {}
ComponentHandler::ComponentHandler() : slot{&kHandlerTable, this} {}
MemoryStream::MemoryStream() : slot{&kStreamTable, this} {}
MemoryStream::MemoryStream(std::vector<uint8_t> data) : bytes(std::move(data)), slot{&kStreamTable, this} {}
EventList::EventList() : slot{&kEventTable, this} {}
ParameterQueue::ParameterQueue(v3_param_id id) : id(id), slot{&kQueueTable, this} {}
ParameterChanges::ParameterChanges() : slot{&kChangesTable, this} {}
PlugFrame::PlugFrame() : frameSlot{&kFrameTable, this}, loopSlot{&kLoopTable, this} {}

void EventList::noteOn(int32_t offset, int16_t pitch, float velocity) {
    v3_event e{};
    e.sample_offset = offset;
    e.type = V3_EVENT_NOTE_ON;
    e.note_on.pitch = pitch;
    e.note_on.velocity = velocity;
    e.note_on.note_id = -1;
    events.push_back(e);
}

void EventList::noteOff(int32_t offset, int16_t pitch, float velocity) {
    v3_event e{};
    e.sample_offset = offset;
    e.type = V3_EVENT_NOTE_OFF;
    e.note_off.pitch = pitch;
    e.note_off.velocity = velocity;
    e.note_off.note_id = -1;
    events.push_back(e);
}

ParameterChanges::~ParameterChanges() { clear(); }

ParameterQueue* ParameterChanges::queueFor(v3_param_id id, bool make) {
    for (ParameterQueue* q : queues)
        if (q->id == id) return q;
    if (!make) return nullptr;
    queues.push_back(new ParameterQueue(id));
    return queues.back();
}

void ParameterChanges::add(v3_param_id id, int32_t offset, double value) {
    queueFor(id, true)->points.emplace_back(offset, value);
}

void ParameterChanges::clear() {
    for (ParameterQueue* q : queues) delete q;
    queues.clear();
}

void PlugFrame::runTimers() {
    const std::vector<v3_timer_handler**> now = timers;
    for (v3_timer_handler** t : now) v3_cpp_obj(t)->on_timer(t);
}

} // namespace vst3test
