#include "plugin/vst_synth.h"

#include "engine/parameter_index.h"
#include "instrument/controller_map.h"
#include "plugin/default_bank.h"
#include "instrument/engine_guard.h"
#include "instrument/text_copy.h"
#include "render/sample_rate.h"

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

EditorFactory& factorySlot() {
    static EditorFactory factory = nullptr;
    return factory;
}

} // namespace

void setEditorFactory(EditorFactory factory) { factorySlot() = factory; }
EditorFactory editorFactory() { return factorySlot(); }

VstSynth::VstSynth(vst::HostCallback audioMaster) : AudioEffectX(audioMaster, kProgramCount, kParameterTableSize) {
    storeBankDefaults(synthBank);
    fillParameterTable(synthBank);
    bankChunk = restoredBank = synthBank;
    programChunk = synthBank.programs[0];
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
    if (!updateSampleRate() || !isUsableSampleRate(sampleRate)) sampleRate = static_cast<float>(kDefaultSampleRate);
    engine.build(sampleRate, sampleRate);
    initialising = false;
    loadDefaultBank(*this);
    setProgram(currentProgram());
    updateDisplay();
    initialising = false;
}

void VstSynth::resume() {
    // Events queued before the host stopped processing are stale once it
    // starts again; those of a block given up during this call are not.
    staleEvents.store(true);
    LongOperation operation(engineGuard, longOperation);
    engine.resetVoices();
    if (!isInitialising()) wantEvents(1);
    engine.resetVoices();
    // The pitch classes start in step again, as in a new instance: a chord
    // through the saturating stages then sounds the same whatever played before.
    for (double& phase : engine.engine.masterPhase) phase = 0.0;
}

void VstSynth::setSampleRate(float rate) {
    LongOperation operation(engineGuard, longOperation);
    configureSampleRate(rate);
}

void VstSynth::processReplacing(float** /*inputs*/, float** outputs, int32_t frames) {
    if (isInitialising()) return;
    if (staleEvents.exchange(false)) midiQueue.clear();
    if (!engineGuard.tryLock()) {
        if (longOperation.load()) {
            // The block is silence; its events stay queued for the next one.
            for (int32_t i = 0; i < frames; ++i) outputs[0][i] = outputs[1][i] = 0.0f;
            eventsDone();
            return;
        }
        engineGuard.lock();  // a parameter change: a few stores
    }
    engine.renderBlock(engineView, outputs, frames);
    engineGuard.unlock();
}

void VstSynth::eventsDone() { midiQueue.keepRest(); }

float VstSynth::parameterValue(int32_t index) const { return parameterValueIn(synthBank, currentProgram(), index); }

float VstSynth::getParameter(int32_t index) {
    if (index < 0 || index >= kParameterTableSize) return 0.0f;
    return parameterValue(index);
}

void VstSynth::setParameter(int32_t index, float value) {
    if (isInitialising()) {
        notifyEditor(index, value);
        return;
    }
    if (index >= 0 && index < kParameterTableSize) {
        // A value that is no number is never stored: the parameter takes its
        // default, and the editor shows that.
        if (!std::isfinite(value)) value = kParameterInfo[index].defaultValue;
        os::LockGuard guard(engineGuard);
        ParamDescriptor& d = synthBank.descriptors[index];
        if (!loadField(d.unclamped)) value = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
        if (loadField(d.perProgram)) storeField(synthBank.programs[currentProgram()].values[index], value);
        else storeField(d.globalValue, value);
        applyParameter(index, value);
    } else if (index == kVoiceCountParameter) {
        if (value != value) return;  // NaN names no voice count
        os::LockGuard guard(engineGuard);
        applyParameter(index, value);
    } else {
        return;
    }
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
    loadName(text, synthBank.descriptors[index].name, kParamNameSize - 1);
}

void VstSynth::getParameterDisplay(int32_t index, char* text) {
    if (index < 0 || index >= kParameterTableSize) {
        text[0] = '\0';
        return;
    }
    std::snprintf(text, vst::kVstMaxParamStrLen + 1, "%.3f", parameterValue(index));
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

bool isUsableSampleRate(float rate) { return rate >= kLowestSampleRate && std::isfinite(rate); }

void VstSynth::configureSampleRate(float rate) {
    // Below the lowest rate the filters and tables have no valid design: the
    // whole change is refused, so the instance keeps the rate it works at.
    if (!isUsableSampleRate(rate)) return;
    AudioEffectX::setSampleRate(rate);
    setEngineSampleRate(engine, engineView, rate);
}

