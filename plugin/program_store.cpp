// The 128 programs: names, selection and application, copies, and the bank
// and program chunks hosts save.
#include "engine/parameter_index.h"
#include "platform/os/message_box.h"
#include "plugin/engine_guard.h"
#include "plugin/text_copy.h"
#include "plugin/vst_synth.h"

#include <cstring>

void VstSynth::setProgram(int32_t program) {
    if (program < 0 || program >= kProgramCount) return;
    if (programLoadingFlag) return;
    LongOperation operation(engineGuard, longOperation);
    configureSampleRate(sampleRate);
    programLoadingFlag = true;
    programLock.lock();
    engine.resetVoices();
    curProgram = program;
    // A program sounds the same whatever preceded it: the low cut lands on
    // its value instead of averaging from the last one, and the reverb rows
    // before "Spring" see this program's spring amount, not the last one's.
    engine.render.hpSmoothed = engineParameterValue(kParamHP);
    engine.effects.springAmount.store(engineParameterValue(kParamSpring), std::memory_order_relaxed);
    for (int32_t i = 0; i < kParameterTableSize; ++i) setParameter(i, parameterValue(i));
    programLock.unlock();
    programLoadingFlag = false;
    if (updateDisplay()) updateDisplay();
}

void VstSynth::setProgramName(char* name) {
    char* field = synthBank.programs[curProgram].name;
    std::memset(field, 0, kProgramNameSize);
    copyText(field, name, kProgramNameSize - 1);
}

void VstSynth::getProgramName(char* name) {
    const char* field = synthBank.programs[curProgram].name;
    copyText(name, field, kProgramNameSize - 1);
}

bool VstSynth::getProgramNameIndexed(int32_t /*category*/, int32_t index, char* text) {
    if (index < 0 || index >= kProgramCount) return false;
    const char* field = synthBank.programs[index].name;
    copyText(text, field, kProgramNameSize - 1);
    return true;
}

bool VstSynth::copyProgram(int32_t destination) {
    if (destination < 0 || destination >= kProgramCount) return false;
    os::LockGuard guard(engineGuard);
    synthBank.programs[destination] = synthBank.programs[curProgram];
    return true;
}

int32_t VstSynth::getChunk(void** data, bool isPreset) {
    if (isPreset) {
        *data = &synthBank.programs[curProgram];
        return kProgramChunkSize;
    }
    *data = &synthBank;
    return kBankChunkSize;
}

int32_t VstSynth::setChunk(void* data, int32_t byteSize, bool isPreset) {
    if (isPreset) {
        uint32_t size = static_cast<uint32_t>(byteSize);
        if (size > static_cast<uint32_t>(kProgramChunkSize)) {
            os::showMessageBox("Error!", "Can't load preset, wrong file size!");
            return 1;
        }
        LongOperation operation(engineGuard, longOperation);
        std::memcpy(&synthBank.programs[curProgram], data, size);
        replaceNonFiniteValues(synthBank.programs[curProgram]);
        setProgram(curProgram);
        return 1;
    }
    if (byteSize != kBankChunkSize) os::showMessageBox("Error!", "Can't load bank, wrong file size!");
    LongOperation operation(engineGuard, longOperation);
    if (byteSize == kBankChunkSize) {
        std::memcpy(&synthBank, data, kBankChunkSize);
        replaceNonFiniteValues(synthBank);
    }
    setProgram(curProgram);
    return 1;
}
