#pragma once
// The plug-in base classes: the dispatcher turns each host opcode into a
// virtual operation; the defaults are those hosts expect of a plain plug-in.
#include "platform/vst/aeff_editor.h"
#include "platform/vst/aeffect.h"

#include <atomic>

namespace vst {

class AudioEffect {
public:
    AudioEffect(HostCallback audioMaster, int32_t numPrograms, int32_t numParams);
    virtual ~AudioEffect();

    AEffect* getAeffect() { return &cEffect; }
    HostCallback getAudioMaster() const { return audioMaster; }

    // The opcode entry; public so the static trampoline and tests reach it.
    virtual intptr dispatcher(int32_t opcode, int32_t index, intptr value, void* ptr, float opt);

    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}
    virtual void setSampleRate(float rate) { sampleRate = rate; }
    virtual void setBlockSize(int32_t frames) { blockSize = frames; }
    virtual void processReplacing(float** inputs, float** outputs, int32_t frames) = 0;

    virtual void setParameter(int32_t /*index*/, float /*value*/) {}
    virtual float getParameter(int32_t /*index*/) { return 0.0f; }
    virtual void setParameterAutomated(int32_t index, float value);

    virtual void setProgram(int32_t program) { curProgram.store(program, std::memory_order_relaxed); }
    virtual int32_t getProgram() { return curProgram.load(std::memory_order_relaxed); }
    virtual void setProgramName(char* /*name*/) {}
    virtual void getProgramName(char* name) { name[0] = '\0'; }
    virtual void getParameterLabel(int32_t /*index*/, char* label) { label[0] = '\0'; }
    virtual void getParameterDisplay(int32_t /*index*/, char* text) { text[0] = '\0'; }
    virtual void getParameterName(int32_t /*index*/, char* text) { text[0] = '\0'; }
    virtual int32_t getChunk(void** data, bool /*isPreset*/) {
        *data = nullptr;
        return 0;
    }
    virtual int32_t setChunk(void* /*data*/, int32_t /*byteSize*/, bool /*isPreset*/) { return 0; }

    AEffEditor* getEditor() const { return editor; }
    // Takes ownership: the base deletes the editor with the plug-in.
    void setEditor(AEffEditor* newEditor);

    float getSampleRate() const { return sampleRate; }
    int32_t getBlockSize() const { return blockSize; }

    // Calls to the host; each answers 0 when there is no host.
    int32_t getMasterVersion();
    bool updateSampleRate();
    intptr hostCall(int32_t opcode, int32_t index = 0, intptr value = 0, void* ptr = nullptr, float opt = 0.0f);

    void setUniqueID(int32_t id) { cEffect.uniqueID = id; }
    void setNumInputs(int32_t n) { cEffect.numInputs = n; }
    void setNumOutputs(int32_t n) { cEffect.numOutputs = n; }
    void setInitialDelay(int32_t frames) { cEffect.initialDelay = frames; }
    void canProcessReplacing(bool state = true) { setFlag(effFlagsCanReplacing, state); }
    void programsAreChunks(bool state = true) { setFlag(effFlagsProgramChunks, state); }
    void hasEditor(bool state) { setFlag(effFlagsHasEditor, state); }

protected:
    void setFlag(int32_t flag, bool state) {
        if (state) cEffect.flags |= flag;
        else cEffect.flags &= ~flag;
    }

    HostCallback audioMaster;
    AEffEditor* editor = nullptr;
    float sampleRate = 44100.0f;
    int32_t blockSize = 1024;
    int32_t numPrograms;
    int32_t numParams;
    // Written by program changes (the host's thread, or the audio thread for
    // a MIDI program change), read by every thread.
    std::atomic<int32_t> curProgram{0};
    AEffect cEffect{};
};

class AudioEffectX : public AudioEffect {
public:
    using AudioEffect::AudioEffect;

    intptr dispatcher(int32_t opcode, int32_t index, intptr value, void* ptr, float opt) override;

    virtual int32_t processEvents(VstEvents* /*events*/) { return 0; }
    virtual bool canParameterBeAutomated(int32_t /*index*/) { return true; }
    virtual bool string2parameter(int32_t /*index*/, char* /*text*/) { return false; }
    virtual bool getProgramNameIndexed(int32_t /*category*/, int32_t /*index*/, char* /*text*/) { return false; }
    virtual bool copyProgram(int32_t /*destination*/) { return false; }
    virtual bool getInputProperties(int32_t /*index*/, VstPinProperties* /*properties*/) { return false; }
    virtual bool getOutputProperties(int32_t /*index*/, VstPinProperties* /*properties*/) { return false; }
    virtual int32_t getPlugCategory();
    virtual bool setBypass(bool /*onOff*/) { return false; }
    virtual bool getEffectName(char* /*name*/) { return false; }
    virtual bool getVendorString(char* /*text*/) { return false; }
    virtual bool getProductString(char* /*text*/) { return false; }
    virtual int32_t getVendorVersion() { return 0; }
    virtual intptr vendorSpecific(int32_t /*index*/, intptr /*value*/, void* /*ptr*/, float /*opt*/) { return 0; }
    virtual int32_t canDo(char* /*text*/) { return 0; }
    virtual int32_t getTailSize() { return 0; }
    virtual bool getParameterProperties(int32_t /*index*/, void* /*properties*/) { return false; }
    virtual int32_t getVstVersion() { return kVstVersion; }
    virtual int32_t getCurrentMidiProgram(int32_t /*channel*/, void* /*program*/) { return -1; }
    virtual int32_t startProcess() { return 0; }
    virtual int32_t stopProcess() { return 0; }
    virtual int32_t getNumMidiInputChannels() { return 0; }
    virtual int32_t getNumMidiOutputChannels() { return 0; }

    void isSynth(bool state = true) { setFlag(effFlagsIsSynth, state); }
    bool wantEvents(int32_t filter = 1);
    bool updateDisplay();
};

} // namespace vst
