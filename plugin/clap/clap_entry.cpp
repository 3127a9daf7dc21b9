// The module's entry: the one factory, listing the one plug-in.
#include "plugin/clap/clap_extensions.h"
#include "plugin/clap/clap_guard.h"
#include "plugin/clap/clap_plugin.h"

#include <clap/entry.h>
#include <clap/plugin-factory.h>

#include <cstring>
#include <new>

namespace clapshell {
namespace {

constexpr const char* kFeatures[] = {CLAP_PLUGIN_FEATURE_INSTRUMENT, CLAP_PLUGIN_FEATURE_SYNTHESIZER,
                                     CLAP_PLUGIN_FEATURE_STEREO, nullptr};

uint32_t pluginCount(const clap_plugin_factory_t*) { return 1; }

const clap_plugin_descriptor_t* pluginDescriptor(const clap_plugin_factory_t*, uint32_t index) {
    return index == 0 ? &kDescriptor : nullptr;
}

// The instrument itself is built in init, once the host's extensions may be asked for.
const clap_plugin_t* createPlugin(const clap_plugin_factory_t*, const clap_host_t* host, const char* id) {
    return guarded("create_plugin", static_cast<const clap_plugin_t*>(nullptr), [&]() -> const clap_plugin_t* {
        if (!host || !id || std::strcmp(id, kDescriptor.id) != 0 || !clap_version_is_compatible(host->clap_version))
            return nullptr;
        auto* plugin = new (std::nothrow) ClapPlugin(host);
        return plugin ? plugin->record() : nullptr;
    });
}

const clap_plugin_factory_t kFactory = {pluginCount, pluginDescriptor, createPlugin};

bool entryInit(const char*) { return true; }
void entryDeinit() {}

const void* entryFactory(const char* id) {
    return guarded("get_factory", static_cast<const void*>(nullptr), [&]() -> const void* {
        return id && std::strcmp(id, CLAP_PLUGIN_FACTORY_ID) == 0 ? &kFactory : nullptr;
    });
}

} // namespace

const clap_plugin_descriptor_t kDescriptor = {
    CLAP_VERSION_INIT,
    "example.pellorant.aurivelle",
    "Aurivelle",
    "Pellorant",
    "https://pellorant.example/aurivelle",
    "",
    "",
    AURIVELLE_VERSION,
    "A polyphonic string ensemble",
    const_cast<const char**>(kFeatures),
};

} // namespace clapshell

extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry = {CLAP_VERSION_INIT, clapshell::entryInit,
                                                               clapshell::entryDeinit, clapshell::entryFactory};
