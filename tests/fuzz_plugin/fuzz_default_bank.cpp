// Arbitrary bytes as "default.fxb": the loader must never read past them and
// must leave a bank whose values the engine can take.
#include "platform/os/message_box.h"
#include "instrument/default_bank.h"
#include "plugin/vst2/vst_synth.h"

#include <cstdint>
#include <vector>

namespace {

vst::intptr quietHost(vst::AEffect*, int32_t opcode, int32_t, vst::intptr, void*, float) {
    return opcode == vst::audioMasterVersion ? vst::kVstVersion : 0;
}

VstSynth& synth() {
    static VstSynth* instance = [] {
        os::setMessageSink([](const std::string&, const std::string&, os::MessageIcon) {});
        return new VstSynth(&quietHost);
    }();
    return *instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    loadBankFileData(synth().core(), bytes);
    return 0;
}
