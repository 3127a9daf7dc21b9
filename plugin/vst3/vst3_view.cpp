#include "plugin/vst3/vst3_view.h"

#include "instrument/instrument.h"
#include "plugin/vst3/vst3_plugin.h"

#include <cstring>
#include <new>

#ifdef _WIN32
#include <windows.h>

#include <map>
#endif

namespace vst3 {
namespace {

// About sixty idles a second: drags follow the pointer smoothly.
constexpr uint32_t kIdleMilliseconds = 16;

#ifdef _WIN32
constexpr const char* kPlatformType = V3_VIEW_PLATFORM_TYPE_HWND;

// The views whose Windows timers run, by timer id. [user-interface thread]
std::map<UINT_PTR, PlugView*>& runningTimers() {
    static std::map<UINT_PTR, PlugView*> timers;
    return timers;
}

void CALLBACK onWindowsTimer(HWND, UINT, UINT_PTR id, DWORD) {
    auto found = runningTimers().find(id);
    if (found != runningTimers().end()) guardedOr<int>(0, [&] { found->second->idle(); return 0; });
}
#else
constexpr const char* kPlatformType = V3_VIEW_PLATFORM_TYPE_X11;
#endif

PlugView& viewOf(void* self) { return ownerOf<PlugView>(self); }

v3_result V3_API query(void* self, const v3_tuid iid, void** object) {
    if (!object) return V3_INVALID_ARG;
    return guarded("view queryInterface", [&] { return viewOf(self).queryInterface(iid, object); });
}
uint32_t V3_API reference(void* self) { return viewOf(self).addReference(); }
uint32_t V3_API releaseView(void* self) {
    return guardedOr<uint32_t>(0, [&] { return viewOf(self).releaseReference(); });
}

v3_result V3_API isPlatformTypeSupported(void* self, const char* type) {
    return guarded("isPlatformTypeSupported", [&] { return viewOf(self).isPlatformTypeSupported(type); });
}
v3_result V3_API attached(void* self, void* parent, const char* type) {
    return guarded("attached", [&] { return viewOf(self).attached(parent, type); });
}
v3_result V3_API removed(void* self) {
    return guarded("removed", [&] { return viewOf(self).removed(); });
}
v3_result V3_API onWheel(void* self, float distance) {
    return guarded("onWheel", [&] { return viewOf(self).onWheel(distance); });
}
v3_result V3_API onKeyDown(void* self, int16_t character, int16_t code, int16_t modifiers) {
    return guarded("onKeyDown", [&] { return viewOf(self).onKey(true, character, code, modifiers); });
}
v3_result V3_API onKeyUp(void* self, int16_t character, int16_t code, int16_t modifiers) {
    return guarded("onKeyUp", [&] { return viewOf(self).onKey(false, character, code, modifiers); });
}
v3_result V3_API getSize(void* self, v3_view_rect* rect) {
    if (!rect) return V3_INVALID_ARG;
    return guarded("getSize", [&] { return viewOf(self).size(*rect); });
}
v3_result V3_API onSize(void* self, v3_view_rect* rect) {
    if (!rect) return V3_INVALID_ARG;
    return guarded("onSize", [&] { return viewOf(self).onSize(*rect); });
}
v3_result V3_API onFocus(void*, v3_bool) { return V3_OK; }
v3_result V3_API setFrame(void* self, v3_plugin_frame** frame) {
    return guarded("setFrame", [&] { return viewOf(self).setFrame(frame); });
}
// The editor's size is its skin's.
v3_result V3_API canResize(void*) { return V3_FALSE; }
v3_result V3_API checkSizeConstraint(void* self, v3_view_rect* rect) {
    if (!rect) return V3_INVALID_ARG;
    return guarded("checkSizeConstraint", [&] { return viewOf(self).checkSizeConstraint(*rect); });
}

v3_result V3_API setContentScale(void* self, float factor) {
    return guarded("setContentScaleFactor", [&] { return viewOf(self).setScale(factor); });
}

void V3_API onTimer(void* self) {
    guardedOr<int>(0, [&] {
        viewOf(self).idle();
        return 0;
    });
}

const v3_plugin_view_cpp kViewTable = {
    {query, reference, releaseView},
    {isPlatformTypeSupported, attached, removed, onWheel, onKeyDown, onKeyUp, getSize, onSize, onFocus, setFrame,
     canResize, checkSizeConstraint},
};

const v3_plugin_view_content_scale_cpp kScaleTable = {
    {query, reference, releaseView},
    {setContentScale},
};

const v3_timer_handler_cpp kTimerTable = {
    {query, reference, releaseView},
    {onTimer},
};

} // namespace

PlugView* PlugView::create(Plugin& plugin) {
    EditorFactory factory = editorFactory();
    EditorWindow* editor = factory ? factory(plugin.core()) : nullptr;
    if (!editor) return nullptr;
    auto* view = new (std::nothrow) PlugView(plugin, editor);
    if (!view) delete editor;
    return view;
}

PlugView::PlugView(Plugin& owner, EditorWindow* window)
    : plugin(owner), editor(window), view{&kViewTable, this}, scale{&kScaleTable, this}, timer{&kTimerTable, this} {
    plugin.addReference();
    editor->setHost(this);
}

PlugView::~PlugView() {
    removed();
    release(frame);
    delete editor;
    plugin.viewClosed(this);
    plugin.releaseReference();
}

uint32_t PlugView::releaseReference() {
    const uint32_t left = references.release();
    if (left == 0) delete this;
    return left;
}

v3_result PlugView::queryInterface(const v3_tuid iid, void** object) {
    Slot* slot = nullptr;
    if (sameId(iid, v3_funknown_iid) || sameId(iid, v3_plugin_view_iid)) slot = &view;
    else if (sameId(iid, v3_plugin_view_content_scale_iid)) slot = &scale;
    else if (sameId(iid, v3_timer_handler_iid)) slot = &timer;
    if (!slot) {
        *object = nullptr;
        return V3_NO_INTERFACE;
    }
    addReference();
    *object = slot;
    return V3_OK;
}

v3_result PlugView::isPlatformTypeSupported(const char* type) const {
    return type && std::strcmp(type, kPlatformType) == 0 ? V3_OK : V3_FALSE;
}

v3_result PlugView::attached(void* parent, const char* type) {
    if (open || !parent || isPlatformTypeSupported(type) != V3_OK) return V3_FALSE;
    plugin.core().clearEditorNotices();
    if (!editor->open(parent)) {
        editor->close();
        return V3_FALSE;
    }
    open = true;
    startTimer();
    return V3_OK;
}

v3_result PlugView::removed() {
    if (!open) return V3_FALSE;
    stopTimer();
    editor->close();
    open = false;
    return V3_OK;
}

v3_result PlugView::size(v3_view_rect& rect) const {
    int32_t width = 0, height = 0;
    if (!editor->getSize(width, height)) return V3_FALSE;
    rect = {0, 0, width, height};
    return V3_OK;
}

v3_result PlugView::onSize(const v3_view_rect& rect) {
    v3_view_rect own{};
    if (size(own) != V3_OK) return V3_FALSE;
    return rect.right - rect.left == own.right && rect.bottom - rect.top == own.bottom ? V3_OK : V3_FALSE;
}

v3_result PlugView::checkSizeConstraint(v3_view_rect& rect) const {
    v3_view_rect own{};
    if (size(own) != V3_OK) return V3_FALSE;
    rect.right = rect.left + own.right;
    rect.bottom = rect.top + own.bottom;
    return V3_OK;
}

v3_result PlugView::setFrame(v3_plugin_frame** newFrame) {
    if (newFrame == frame) return V3_OK;
    if (newFrame) v3_cpp_obj_ref(newFrame);
    release(frame);
    frame = newFrame;
    return V3_OK;
}

// The host's scale; an attached view asks the host for the size that follows.
v3_result PlugView::setScale(float factor) {
    if (!editor->setScale(double(factor))) return V3_FALSE;
    int32_t width = 0, height = 0;
    if (editor->getSize(width, height)) requestSize(width, height);
    return V3_OK;
}

v3_result PlugView::onKey(bool down, int16_t character, int16_t code, int16_t modifiers) {
    const bool taken = down ? editor->onKeyDown(character, code, modifiers) : editor->onKeyUp(character, code, modifiers);
    return taken ? V3_OK : V3_FALSE;
}

void PlugView::idle() {
    if (!open) return;
    plugin.core().takeEditorNotices(*this);
    editor->idle();
    plugin.tellHost();
}

void PlugView::startTimer() {
#ifdef _WIN32
    windowsTimer = SetTimer(nullptr, 0, kIdleMilliseconds, onWindowsTimer);
    if (windowsTimer) runningTimers()[windowsTimer] = this;
#else
    if (!frame || runLoop) return;
    v3_run_loop** loop = nullptr;
    if (v3_cpp_obj_query_interface(frame, v3_run_loop_iid, &loop) != V3_OK || !loop) return;
    auto** handler = reinterpret_cast<v3_timer_handler**>(&timer);
    if (v3_cpp_obj(loop)->register_timer(loop, handler, kIdleMilliseconds) != V3_OK) {
        v3_cpp_obj_unref(loop);
        return;
    }
    runLoop = loop;
#endif
}

void PlugView::stopTimer() {
#ifdef _WIN32
    if (windowsTimer) {
        KillTimer(nullptr, windowsTimer);
        runningTimers().erase(windowsTimer);
        windowsTimer = 0;
    }
#else
    if (!runLoop) return;
    v3_cpp_obj(runLoop)->unregister_timer(runLoop, reinterpret_cast<v3_timer_handler**>(&timer));
    release(runLoop);
#endif
}

void PlugView::beginEdit(int32_t index) { plugin.beginEdit(index); }
void PlugView::performEdit(int32_t index, float value) { plugin.performEdit(index, value); }
void PlugView::endEdit(int32_t index) { plugin.endEdit(index); }

bool PlugView::requestSize(int32_t width, int32_t height) {
    if (!frame || width <= 0 || height <= 0) return false;
    v3_view_rect rect{0, 0, width, height};
    return v3_cpp_obj(frame)->resize_view(frame, asInterface(), &rect) == V3_OK;
}

void PlugView::parameterChanged(int32_t index, float value) { editor->notices().parameterChanged(index, value); }

} // namespace vst3
