// The DLL's own entry, which the C run-time's entry calls as the DLL is
// loaded and unloaded.
#include <windows.h>

// libstdc++'s, linked into this DLL.
namespace __gnu_cxx {
void __freeres();
}

// The C++ run-time linked into the DLL keeps a reserve for exceptions thrown
// while memory is short (71 KB in the 64-bit DLL, 18 KB in the 32-bit one)
// and never gives it back: a host that loads and unloads the DLL again and
// again would lose it each time. It goes when the DLL is unloaded; at
// process exit (reserved set) nothing needs giving back.
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_DETACH && !reserved) __gnu_cxx::__freeres();
    return TRUE;
}
