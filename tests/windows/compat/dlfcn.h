#pragma once
// The host library's module loading, on LoadLibraryA for its Windows build,
// so that the test host loads the DLL the way a Windows host does.
#include <windows.h>

#define RTLD_NOW 2
#define RTLD_LOCAL 0

inline void* dlopen(const char* path, int) { return reinterpret_cast<void*>(LoadLibraryA(path)); }

inline void* dlsym(void* module, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

inline int dlclose(void* module) { return FreeLibrary(static_cast<HMODULE>(module)) ? 0 : -1; }

inline const char* dlerror() {
    static char text[64];
    wsprintfA(text, "LoadLibrary error %lu", GetLastError());
    return text;
}
