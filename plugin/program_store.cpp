// The 128 programs: names, selection and application, copies, and the bank
// and program chunks hosts save.
#include "engine/parameter_index.h"
#include "platform/os/message_box.h"
#include "instrument/engine_guard.h"
#include "plugin/vst_synth.h"

#include <cstring>

void VstSynth::setProgram(int32_t program) {
    if (program < 0 || program >= kProgramCount) return;
    LongOperation operation(engineGuard, longOperation);
    // Only a program applied by this very call (through its parameters) is
    // refused; a request from another thread waits for the guard instead.
    if (programLoadingFlag) return;
    configureSampleRate(sampleRate);
    programLoadingFlag = true;
    programLock.lock();
    engine.resetVoices();
    curProgram.store(program, std::memory_order_relaxed);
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
    os::LockGuard guard(engineGuard);
    storeName(synthBank.programs[currentProgram()].name, name, kProgramNameSize);
}

void VstSynth::getProgramName(char* name) {
    loadName(name, synthBank.programs[currentProgram()].name, kProgramNameSize - 1);
}

bool VstSynth::getProgramNameIndexed(int32_t /*category*/, int32_t index, char* text) {
    if (index < 0 || index >= kProgramCount) return false;
    loadName(text, synthBank.programs[index].name, kProgramNameSize - 1);
    return true;
}

bool VstSynth::copyProgram(int32_t destination) {
    if (destination < 0 || destination >= kProgramCount) return false;
    os::LockGuard guard(engineGuard);
    SynthProgram copy;
    loadProgram(copy, synthBank.programs[currentProgram()]);
    storeProgram(synthBank.programs[destination], copy);
    return true;
}

// The host gets an image of the store taken at the call, not the live store:
// it reads the chunk while the audio thread may change values.
int32_t VstSynth::getChunk(void** data, bool isPreset) {
    os::LockGuard guard(engineGuard);
    if (isPreset) {
        loadProgram(programChunk, synthBank.programs[currentProgram()]);
        *data = &programChunk;
        return kProgramChunkSize;
    }
    loadBank(bankChunk, synthBank);
    *data = &bankChunk;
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
        SynthProgram& live = synthBank.programs[currentProgram()];
        SynthProgram restored;
        loadProgram(restored, live);
        std::memcpy(&restored, data, size);
        replaceNonFiniteValues(restored);
        storeProgram(live, restored);
        setProgram(currentProgram());
        return 1;
    }
    if (byteSize != kBankChunkSize) os::showMessageBox("Error!", "Can't load bank, wrong file size!");
    LongOperation operation(engineGuard, longOperation);
    if (byteSize == kBankChunkSize) {
        std::memcpy(&restoredBank, data, kBankChunkSize);
        replaceNonFiniteValues(restoredBank);
        storeBank(synthBank, restoredBank);
    }
    setProgram(currentProgram());
    return 1;
}
