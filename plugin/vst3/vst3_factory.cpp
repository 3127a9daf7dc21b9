// IPluginFactory 1 to 3: the class's description, and new instances.
#include "plugin/vst3/vst3_factory.h"

#include "plugin/vst3/vst3_object.h"
#include "plugin/vst3/vst3_plugin.h"
#include "plugin/vst3/vst3_text.h"

#include <cstring>
#include <new>

#ifndef AURIVELLE_VERSION
// Used when the build defines no version; classInfo2 and classInfoUtf16 report it to the host.
#define AURIVELLE_VERSION "1.0"
#endif

namespace vst3 {

// Hosts store this id in saved projects to find the plug-in again, so changing it would cut those
// projects off. The class descriptions hand it out and createInstance compares against it.
const v3_tuid kPluginClassId = V3_ID(0x41755633, 0x6B7A7761, 0x9E3C51A7, 0x2D84F10B);

namespace {

// Lives on the heap and deletes itself when its last reference goes. Every factory shares the
// static kTable; what belongs to one object is its count and its slot, whose address is the
// pointer the host holds.
class Factory {
public:
    Factory() : slot{&kTable, this} {}
    v3_plugin_factory** asInterface() { return reinterpret_cast<v3_plugin_factory**>(&slot); }

    static v3_result V3_API query(void* self, const v3_tuid iid, void** object) {
        if (!object) return V3_INVALID_ARG;
        // Each later factory interface extends the one before, so a single table and slot serve
        // all four ids.
        if (sameId(iid, v3_funknown_iid) || sameId(iid, v3_plugin_factory_iid) || sameId(iid, v3_plugin_factory_2_iid) ||
            sameId(iid, v3_plugin_factory_3_iid)) {
            // The caller owns the pointer it receives, so the reference is added before handing it
            // out.
            ownerOf<Factory>(self).references.add();
            *object = self;
            return V3_OK;
        }
        *object = nullptr;
        return V3_NO_INTERFACE;
    }
    static uint32_t V3_API reference(void* self) { return ownerOf<Factory>(self).references.add(); }
    static uint32_t V3_API releaseFactory(void* self) {
        Factory& factory = ownerOf<Factory>(self);
        // The count is kept in a local because the factory may be gone by the time it is returned.
        const uint32_t left = factory.references.release();
        if (left == 0) delete &factory;
        return left;
    }

    static v3_result V3_API factoryInfo(void*, v3_factory_info* info) {
        if (!info) return V3_INVALID_ARG;
        // Clears what is not filled in below, so the host never reads leftover memory.
        std::memset(info, 0, sizeof *info);
        copyAscii(info->vendor, kVendor, sizeof info->vendor);
        copyAscii(info->url, kVendorUrl, sizeof info->url);
        // Tells the host that UTF-16 class descriptions are available, which classInfoUtf16
        // provides.
        info->flags = kFactoryUnicode;
        return V3_OK;
    }
    static int32_t V3_API classCount(void*) { return 1; }
    // Index 0 is the one valid index, in step with classCount; a second class would need a change
    // in both, in all three descriptions and in createInstance.
    static v3_result V3_API classInfo(void*, int32_t index, v3_class_info* info) {
        if (!info || index != 0) return V3_INVALID_ARG;
        std::memset(info, 0, sizeof *info);
        std::memcpy(info->class_id, kPluginClassId, sizeof(v3_tuid));
        info->cardinality = kManyInstances;
        copyAscii(info->category, kCategory, sizeof info->category);
        copyAscii(info->name, kPluginName, sizeof info->name);
        return V3_OK;
    }
    static v3_result V3_API createInstance(void*, const v3_tuid classId, const v3_tuid iid, void** instance) {
        if (!instance) return V3_INVALID_ARG;
        *instance = nullptr;
        if (!classId || !iid || !sameId(classId, kPluginClassId)) return V3_NO_INTERFACE;
        return guarded("createInstance", [&] {
            // The new plug-in starts with one reference held here. A successful query adds the
            // host's, making 2, and the release below leaves 1. A failed query adds none, so the
            // same release takes the count to 0 and deletes the object.
            Plugin* plugin = Plugin::create();
            // The cast gives both returns of the lambda the same type, which its deduced return
            // type requires.
            if (!plugin) return v3_result(V3_NOMEM);
            const v3_result result = plugin->queryInterface(iid, instance);
            plugin->releaseReference();
            return result;
        });
    }
    // Not distributable: the controller is the component itself.
    static v3_result V3_API classInfo2(void*, int32_t index, v3_class_info_2* info) {
        if (!info || index != 0) return V3_INVALID_ARG;
        // The class flags are not set below, so they keep this zero, which is what reports the
        // class as not distributable.
        std::memset(info, 0, sizeof *info);
        std::memcpy(info->class_id, kPluginClassId, sizeof(v3_tuid));
        info->cardinality = kManyInstances;
        copyAscii(info->category, kCategory, sizeof info->category);
        copyAscii(info->name, kPluginName, sizeof info->name);
        copyAscii(info->sub_categories, kSubCategories, sizeof info->sub_categories);
        copyAscii(info->vendor, kVendor, sizeof info->vendor);
        copyAscii(info->version, AURIVELLE_VERSION, sizeof info->version);
        copyAscii(info->sdk_version, kAbiVersion, sizeof info->sdk_version);
        return V3_OK;
    }
    static v3_result V3_API classInfoUtf16(void*, int32_t index, v3_class_info_3* info) {
        if (!info || index != 0) return V3_INVALID_ARG;
        std::memset(info, 0, sizeof *info);
        std::memcpy(info->class_id, kPluginClassId, sizeof(v3_tuid));
        info->cardinality = kManyInstances;
        copyAscii(info->category, kCategory, sizeof info->category);
        // The 64 counts UTF-16 units; sizeof would give bytes, twice as many. Category and
        // sub-categories stay 8-bit in this structure too.
        toUtf16(kPluginName, info->name, 64);
        copyAscii(info->sub_categories, kSubCategories, sizeof info->sub_categories);
        toUtf16(kVendor, info->vendor, 64);
        toUtf16(AURIVELLE_VERSION, info->version, 64);
        toUtf16(kAbiVersion, info->sdk_version, 64);
        return V3_OK;
    }
    // The context is not kept, so no reference is taken on it.
    static v3_result V3_API setHostContext(void*, v3_funknown**) { return V3_OK; }

    static const v3_plugin_factory_cpp kTable;

    ReferenceCount references;
    Slot slot;
};

const v3_plugin_factory_cpp Factory::kTable = {
    {Factory::query, Factory::reference, Factory::releaseFactory},
    {Factory::factoryInfo, Factory::classCount, Factory::classInfo, Factory::createInstance},
    {Factory::classInfo2},
    {Factory::classInfoUtf16, Factory::setHostContext},
};

} // namespace

v3_plugin_factory** newFactory() {
    // No reference is added here: ReferenceCount starts at 1, and that one is the caller's.
    auto* factory = new (std::nothrow) Factory();
    return factory ? factory->asInterface() : nullptr;
}

} // namespace vst3
