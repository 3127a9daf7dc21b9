// The 128 programs: names, selection and application, copies, and the bank
// and program states hosts save.
#include "engine/parameter_index.h"
#include "instrument/engine_guard.h"
#include "instrument/instrument.h"
#include "platform/os/message_box.h"

#include <cstring>

void Instrument::setProgram(int32_t program) {
    if (program < 0 || program >= kProgramCount) return;
    LongOperation operation(engineGuard, longOperation);
    // Only a program applied by this very call (through its parameters) is
    // refused; a request from another thread waits for the guard instead.
    if (programLoadingFlag) return;
    // What sounds fades out over the next block instead of stopping at once.
    engine.fadeOut(engineView);
    configureSampleRate(sampleRate());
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
    if (shell.refreshHostDisplay()) shell.refreshHostDisplay();
}

void Instrument::setProgramName(const char* name) {
    os::LockGuard guard(engineGuard);
    storeName(synthBank.programs[currentProgram()].name, name, kProgramNameSize);
}

void Instrument::programName(int32_t program, char* text) const {
    if (program < 0 || program >= kProgramCount) {
        text[0] = '\0';
        return;
    }
    loadName(text, synthBank.programs[program].name, kProgramNameSize - 1);
}

bool Instrument::copyProgram(int32_t destination) {
    if (destination < 0 || destination >= kProgramCount) return false;
    os::LockGuard guard(engineGuard);
    SynthProgram copy;
    loadProgram(copy, synthBank.programs[currentProgram()]);
    storeProgram(synthBank.programs[destination], copy);
    return true;
}

// The host gets an image of the store taken at the call, not the live store:
// it reads the state while the audio thread may change values.
std::span<const uint8_t> Instrument::bankState() {
    os::LockGuard guard(engineGuard);
    loadBank(bankImage, synthBank);
    return {reinterpret_cast<const uint8_t*>(&bankImage), sizeof bankImage};
}

std::span<const uint8_t> Instrument::programState() {
    os::LockGuard guard(engineGuard);
    loadProgram(programImage, synthBank.programs[currentProgram()]);
    return {reinterpret_cast<const uint8_t*>(&programImage), sizeof programImage};
}

void Instrument::loadProgramState(const void* data, size_t size) {
    if (size > static_cast<size_t>(kProgramChunkSize)) {
        os::showMessageBox("Error!", "Can't load preset, wrong file size!");
        return;
    }
    LongOperation operation(engineGuard, longOperation);
    SynthProgram& live = synthBank.programs[currentProgram()];
    SynthProgram restored;
    loadProgram(restored, live);
    std::memcpy(&restored, data, size);
    replaceNonFiniteValues(restored);
    storeProgram(live, restored);
    setProgram(currentProgram());
}

void Instrument::loadBankState(const void* data, size_t size) {
    if (size != static_cast<size_t>(kBankChunkSize)) os::showMessageBox("Error!", "Can't load bank, wrong file size!");
    LongOperation operation(engineGuard, longOperation);
    if (size == static_cast<size_t>(kBankChunkSize)) {
        std::memcpy(&restoredBank, data, kBankChunkSize);
        replaceNonFiniteValues(restoredBank);
        storeBank(synthBank, restoredBank);
    }
    setProgram(currentProgram());
}
