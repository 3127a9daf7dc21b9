// The module's entry: the host asks for a plug-in record.
#include "editor/instrument_editor_factory.h"
#include "plugin/vst2/vst_synth.h"

#include <new>

extern "C" {

__attribute__((visibility("default"))) vst::AEffect* VSTPluginMain(vst::HostCallback audioMaster) {
    if (!audioMaster || audioMaster(nullptr, vst::audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
    setEditorFactory(&createInstrumentEditor);
    // Nothing thrown while the instance is built reaches the host: it gets no instance.
    try {
        VstSynth* synth = new (std::nothrow) VstSynth(audioMaster);
        return synth ? synth->getAeffect() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

// Older hosts look the entry up as "main"; the module has no program main.
__attribute__((visibility("default"))) vst::AEffect* legacyMain(vst::HostCallback audioMaster) __asm__("main")
    __attribute__((alias("VSTPluginMain")));
}
