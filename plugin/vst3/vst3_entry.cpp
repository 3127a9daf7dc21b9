// The module's entry points, as VST3 hosts look them up: GetPluginFactory,
// and ModuleEntry/ModuleExit on Linux or InitDll/ExitDll on Windows. The
// data files sit in the bundle's Contents/Resources, beside the folder of
// the module: the instrument is told to look there.
#include "editor/instrument_editor_factory.h"
#include "platform/os/files.h"
#include "plugin/vst3/vst3_factory.h"

#include <string>

namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#define AURIVELLE_EXPORT extern "C" __declspec(dllexport)
#else
constexpr char kSeparator = '/';
#define AURIVELLE_EXPORT extern "C" __attribute__((visibility("default")))
#endif
constexpr const char* kResourcesFolder = "Resources";

// Contents/<architecture>/ -> Contents/Resources/, when the bundle has one.
void useBundleResources() {
    std::string folder = os::moduleFolder();
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    const size_t cut = folder.find_last_of("/\\");
    if (cut == std::string::npos) return;
    const std::string resources = folder.substr(0, cut + 1) + kResourcesFolder;
    if (os::folderExists(resources)) os::overrideModuleFolder(resources + kSeparator);
}

bool enterModule() {
    try {
        // Once: instances made by an earlier factory may be reading files.
        static const bool located = (useBundleResources(), true);
        (void)located;
        setEditorFactory(&createInstrumentEditor);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

AURIVELLE_EXPORT v3_plugin_factory** V3_API GetPluginFactory() {
    try {
        if (!enterModule()) return nullptr;
        return vst3::newFactory();
    } catch (...) {
        return nullptr;
    }
}

#ifdef _WIN32
AURIVELLE_EXPORT bool InitDll() { return enterModule(); }
AURIVELLE_EXPORT bool ExitDll() { return true; }
#else
AURIVELLE_EXPORT bool ModuleEntry(void*) { return enterModule(); }
AURIVELLE_EXPORT bool ModuleExit() { return true; }
#endif
