#include "plugin/vst_synth.h"

#include "engine/note_handling.h"
#include "engine/parameter_index.h"
#include "platform/os/message_box.h"
#include "plugin/controller_map.h"
#include "plugin/default_bank.h"
#include "render/sample_rate.h"

#include <bit>
#include <cmath>

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kEffectName = "Aurivelle";
constexpr const char* kProductName = "Aurivelle";
constexpr const char* kVendorAddress = "https://pellorant.example/aurivelle";
constexpr const char* kPinLabel = "AUV";
constexpr int32_t kWheelVendor = vst::fourCharCode('s', 't', 'C', 'A');
constexpr int32_t kWheelMessage = vst::fourCharCode('W', 'h', 'e', 'e');
constexpr int32_t kKnobModeLinear = 2;
constexpr int32_t kAllNotesOffController = 123;
constexpr double kSemitoneRatio = 1.0594630943593;

EditorFactory& factorySlot() {
    static EditorFactory factory = nullptr;
    return factory;
}

// Copies at most `limit` characters and always terminates.
void copyText(char* out, const char* text, size_t limit) {
    size_t n = std::strlen(text);
    if (n > limit) n = limit;
    std::memcpy(out, text, n);
    out[n] = '\0';
}

} // namespace

void setEditorFactory(EditorFactory factory) { factorySlot() = factory; }
EditorFactory editorFactory() { return factorySlot(); }

// Holds the engine guard for a host-thread operation that rewrites what the
// render reads; the render gives up its block rather than wait for it.
class LongOperation {
public:
    LongOperation(os::RecursiveLock& guard, std::atomic<bool>& flag) : guard(guard), flag(flag) {
        previous = flag.exchange(true);
        guard.lock();
    }
    ~LongOperation() {
        guard.unlock();
        flag.store(previous);
    }
    LongOperation(const LongOperation&) = delete;
    LongOperation& operator=(const LongOperation&) = delete;

private:
    os::RecursiveLock& guard;
    std::atomic<bool>& flag;
    bool previous;
};

VstSynth::VstSynth(vst::HostCallback audioMaster) : AudioEffectX(audioMaster, kProgramCount, kParameterTableSize) {
    storeBankDefaults(synthBank);
    fillParameterTable(synthBank);
    programsAreChunks(true);
    initialising = true;
    if (audioMaster) {
        setNumInputs(0);
        setNumOutputs(2);
        canProcessReplacing(true);
        isSynth(true);
        setUniqueID(kUniqueId);
    }
    loadControllerMap();
    initEngine();
    if (EditorFactory factory = editorFactory()) {
        EditorParts parts = factory(this);
        if (parts.editor) {
            setEditor(parts.editor);
            editorLink = parts.link;
            parts.editor->setKnobMode(kKnobModeLinear);
        }
    }
    setProgram(0);
}

VstSynth::~VstSynth() {
    // The editor goes first: it may still point at this object while it closes.
    editorLink = nullptr;
    setEditor(nullptr);
    saveControllerMap();
}

void VstSynth::initEngine() {
    initialising = true;
    updateSampleRate();
    engine.build(sampleRate, sampleRate);
    pendingEvents = nullptr;
    nextEventIndex = -1;
    initialising = false;
    loadDefaultBank(*this);
    setProgram(curProgram);
    updateDisplay();
    initialising = false;
}

void VstSynth::resume() {
    LongOperation operation(engineGuard, longOperation);
    engine.resetVoices();
    if (!isInitialising()) wantEvents(1);
    engine.resetVoices();
}

void VstSynth::setSampleRate(float rate) {
    LongOperation operation(engineGuard, longOperation);
    configureSampleRate(rate);
}

void VstSynth::processReplacing(float** /*inputs*/, float** outputs, int32_t frames) {
    if (isInitialising()) return;
    if (!engineGuard.tryLock()) {
        if (longOperation.load()) {
            for (int32_t i = 0; i < frames; ++i) outputs[0][i] = outputs[1][i] = 0.0f;
            eventsDone();
            return;
        }
        engineGuard.lock();  // a parameter change: a few stores
    }
    engine.renderBlock(*this, outputs, frames);
    engineGuard.unlock();
}

void VstSynth::eventsDone() {
    pendingEvents = nullptr;
    nextEventIndex = -1;
}

float VstSynth::parameterValue(int32_t index) const { return parameterValueIn(synthBank, curProgram, index); }

float VstSynth::getParameter(int32_t index) {
    if (index < 0 || index >= kParameterTableSize) return 0.0f;
    return parameterValue(index);
}

void VstSynth::setParameter(int32_t index, float value) {
    if (isInitialising()) {
        notifyEditor(index, value);
        return;
    }
    if (value != value) return;  // NaN carries no value to store or apply
    os::LockGuard guard(engineGuard);
    if (index >= 0 && index < kParameterTableSize) {
        ParamDescriptor& d = synthBank.descriptors[index];
        if (!d.unclamped) value = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
        else if (!std::isfinite(value)) return;
        if (d.perProgram) synthBank.programs[curProgram].values[index] = value;
        else d.globalValue = value;
    } else if (index != kVoiceCountParameter) {
        return;
    }
    applyParameter(index, value);
    if (index == kParamHP) value = engine.render.hpSmoothed;
    notifyEditor(index, value);
}

void VstSynth::notifyEditor(int32_t index, float value) {
    if (editorLink) editorLink->parameterChanged(index, value);
}

void VstSynth::getParameterName(int32_t index, char* text) {
    if (index < 0 || index >= kParameterTableSize) {
        text[0] = '\0';
        return;
    }
    const char* name = synthBank.descriptors[index].name;
    copyText(text, name, strnlen(name, kParamNameSize - 1));
}

void VstSynth::getParameterDisplay(int32_t index, char* text) {
    if (index < 0 || index >= kParameterTableSize) {
        text[0] = '\0';
        return;
    }
    std::snprintf(text, vst::kVstMaxParamStrLen + 1, "%.3f", parameterValue(index));
}

void VstSynth::setProgram(int32_t program) {
    if (program < 0 || program >= kProgramCount) return;
    if (programLoadingFlag) return;
    LongOperation operation(engineGuard, longOperation);
    configureSampleRate(sampleRate);
    programLoadingFlag = true;
    programLock.lock();
    engine.resetVoices();
    curProgram = program;
    for (int32_t i = 0; i < kParameterTableSize; ++i) setParameter(i, parameterValue(i));
    programLock.unlock();
    programLoadingFlag = false;
    if (updateDisplay()) updateDisplay();
}

void VstSynth::setProgramName(char* name) {
    char* field = synthBank.programs[curProgram].name;
    std::memset(field, 0, kProgramNameSize);
    copyText(field, name, strnlen(name, kProgramNameSize - 1));
}

void VstSynth::getProgramName(char* name) {
    const char* field = synthBank.programs[curProgram].name;
    copyText(name, field, strnlen(field, kProgramNameSize - 1));
}

bool VstSynth::getProgramNameIndexed(int32_t /*category*/, int32_t index, char* text) {
    if (index < 0 || index >= kProgramCount) return false;
    const char* field = synthBank.programs[index].name;
    copyText(text, field, strnlen(field, kProgramNameSize - 1));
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
        setProgram(curProgram);
        return 1;
    }
    if (byteSize != kBankChunkSize) os::showMessageBox("Error!", "Can't load bank, wrong file size!");
    LongOperation operation(engineGuard, longOperation);
    if (byteSize == kBankChunkSize) std::memcpy(&synthBank, data, kBankChunkSize);
    setProgram(curProgram);
    return 1;
}

bool VstSynth::getOutputProperties(int32_t index, vst::VstPinProperties* properties) {
    if (index >= 6) return false;
    copyText(properties->label, kPinLabel, sizeof properties->label - 1);
    properties->flags = vst::kVstPinIsActive;
    if (index < 2) properties->flags |= vst::kVstPinIsStereo;
    return true;
}

bool VstSynth::getEffectName(char* name) {
    copyText(name, kEffectName, vst::kVstMaxEffectNameLen);
    name[vst::kVstMaxEffectNameLen] = '\0';
    return true;
}

bool VstSynth::getVendorString(char* text) {
    copyText(text, kVendorAddress, vst::kVstMaxVendorStrLen - 1);
    return true;
}

bool VstSynth::getProductString(char* text) {
    copyText(text, kProductName, vst::kVstMaxProductStrLen - 1);
    return true;
}

vst::intptr VstSynth::vendorSpecific(int32_t index, vst::intptr value, void* /*ptr*/, float opt) {
    if (editor && index == kWheelVendor && value == kWheelMessage) return editor->onWheel(opt) ? 1 : 0;
    return 0;
}

int32_t VstSynth::canDo(char* text) {
    if (std::strcmp(text, "receiveVstEvents") == 0) return 1;
    if (std::strcmp(text, "receiveVstMidiEvent") == 0) return 1;
    return -1;
}

int32_t VstSynth::processEvents(vst::VstEvents* events) {
    if (isInitialising()) return 1;
    if (!events || events->numEvents <= 0) {
        pendingEvents = nullptr;
        nextEventIndex = -1;
        return 1;
    }
    pendingEvents = events;
    nextEventIndex = 0;
    return 1;
}

void VstSynth::processDueEvents(int32_t position) {
    while (nextEventIndex >= 0 && pendingEvents && nextEventIndex < pendingEvents->numEvents) {
        vst::VstEvent** slots = pendingEvents->events;  // hosts allocate past the declared two
        const vst::VstEvent* event = slots[nextEventIndex];
        if (event->deltaFrames != 0 && position < event->deltaFrames) return;
        if (event->type == vst::kVstMidiType) {
            const auto* midi = reinterpret_cast<const vst::VstMidiEvent*>(event);
            uint8_t message[3] = {static_cast<uint8_t>(midi->midiData[0]), static_cast<uint8_t>(midi->midiData[1]),
                                  static_cast<uint8_t>(midi->midiData[2])};
            dispatchMidiMessage(message);
        }
        ++nextEventIndex;
    }
}

void VstSynth::dispatchMidiMessage(const uint8_t message[3]) {
    uint8_t status = message[0] & 0xF0;
    int32_t k = message[1] & 0x7F;
    int32_t v = message[2] & 0x7F;
    EngineState& e = engine.engine;
    e.sleeping = 0;
    engine.render.silenceCount = 0.0f;
    trackHeldKeys(status, k, v);
    switch (status) {
    case 0x80: handleNote(e, k, v, false); break;
    case 0x90: handleNote(e, k, v, v != 0); break;
    case 0xB0:
        if (editorLink) editorLink->completeLearn(message);
        for (int32_t i = 0; i < kParameterTableSize; ++i)
            if (controllerMap[i].load(std::memory_order_relaxed) == k) setParameter(i, static_cast<float>(v) / 127.0f);
        if (k == kAllNotesOffController) allNotesOff(e);
        break;
    case 0xC0: setProgram(k); break;
    case 0xE0: {
        double bend = 2.0 * v / 127.0 - 1.0 + e.masterPitch.load(std::memory_order_relaxed);
        e.pitchFactor.store(std::pow(kSemitoneRatio, bend), std::memory_order_relaxed);
        break;
    }
    default: break;
    }
}

void VstSynth::configureSampleRate(float rate) {
    // Rates of 0 or below would divide by zero everywhere below.
    if (!(rate > 0.0f) || !std::isfinite(rate)) return;
    AudioEffectX::setSampleRate(rate);
    setEngineSampleRate(engine, *this, rate);
}

void VstSynth::trackHeldKeys(uint8_t status, int32_t key, int32_t velocity) {
    const uint64_t bit = uint64_t(1) << (key & 63);
    uint64_t& word = heldKeys[key >> 6];
    int32_t note = static_cast<int32_t>(publishedNotes.load(std::memory_order_relaxed) & 0xFF);
    if (status == 0x90 && velocity != 0) {
        word |= bit;
        note = key;
    } else if (status == 0x80 || status == 0x90) {
        word &= ~bit;
    } else if (status == 0xB0 && key == kAllNotesOffController) {
        heldKeys[0] = heldKeys[1] = 0;
    } else {
        return;
    }
    int held = std::popcount(heldKeys[0]) + std::popcount(heldKeys[1]);
    if (held == 1) note = heldKeys[0] ? std::countr_zero(heldKeys[0]) : 64 + std::countr_zero(heldKeys[1]);
    uint32_t state = held == 0 ? 0u : (held == 1 ? 1u : 2u);
    publishedNotes.store(state << 8 | static_cast<uint32_t>(note), std::memory_order_relaxed);
}

VstSynth::NoteActivity VstSynth::noteActivity() const {
    uint32_t packed = publishedNotes.load(std::memory_order_relaxed);
    return {static_cast<int32_t>(packed & 0xFF), static_cast<int32_t>(packed >> 8)};
}
