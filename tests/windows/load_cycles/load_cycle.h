#pragma once
// One cycle of a host that loads a plug-in DLL, starts it, closes it and
// unloads it again (a plug-in scan, projects opened one after another),
// optionally opening the plug-in's editor in a window of the host's and
// letting it draw on the way.
#include <windows.h>

#include <cstdio>
#include <string>

#include "tools/host/plugin_host.h"

constexpr int kEditorIdleCalls = 5;

// A top-level window for the editors, on the calling thread.
class CycleHostWindow {
public:
    CycleHostWindow() {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kClassName;
        RegisterClassA(&windowClass);
        window = CreateWindowExA(0, kClassName, "load cycles", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1000, 600,
                                 nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    ~CycleHostWindow() {
        if (window) DestroyWindow(window);
        UnregisterClassA(kClassName, GetModuleHandleA(nullptr));
    }
    CycleHostWindow(const CycleHostWindow&) = delete;
    CycleHostWindow& operator=(const CycleHostWindow&) = delete;

    HWND window = nullptr;

private:
    static constexpr const char* kClassName = "AurivelleLoadCycleHost";
};

inline void pumpCycleMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// False, with the reason on standard error, when the DLL cannot be used.
inline bool runLoadCycle(const std::string& path, HWND editorParent) {
    std::string error;
    auto plugin = host::PluginHost::load(path, error);
    if (!plugin) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    if (!editorParent) return true;  // leaving closes and unloads it
    vst::ERect* rect = nullptr;
    plugin->dispatch(vst::effEditGetRect, 0, 0, &rect);
    if (plugin->dispatch(vst::effEditOpen, 0, 0, editorParent) != 1) {
        std::fprintf(stderr, "%s: the editor did not open\n", path.c_str());
        return false;
    }
    for (int i = 0; i < kEditorIdleCalls; i++) {
        pumpCycleMessages();
        plugin->dispatch(vst::effEditIdle);
    }
    plugin->dispatch(vst::effEditClose);
    pumpCycleMessages();
    return true;
}
