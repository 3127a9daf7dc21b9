// A plug-in DLL that does nothing but exist, without the C++ run-time (no
// allocation, no exceptions): the load cycles' baseline for what loading and
// unloading any DLL costs.
#include "platform/vst/aeffect.h"

namespace {

vst::AEffect effect;  // one instance at a time is all the cycles need

vst::intptr dispatch(vst::AEffect*, int32_t, int32_t, vst::intptr, void*, float) { return 0; }

} // namespace

extern "C" __declspec(dllexport) vst::AEffect* VSTPluginMain(vst::HostCallback) {
    effect = vst::AEffect{};
    effect.magic = vst::kEffectMagic;
    effect.dispatcher = dispatch;
    effect.numOutputs = 2;
    return &effect;
}
