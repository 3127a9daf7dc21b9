#pragma once
// The VST 2.4 shell: the object a VST host talks to. Each host operation is
// translated into one operation of the instrument; no rule of the
// instrument lives here.
#include "aurivelle_version.h"
#include "instrument/instrument.h"
#include "platform/vst/audio_effect.h"

#include <cstdint>

class VstEditor;

class VstSynth : public vst::AudioEffectX, private InstrumentShell {
public:
    explicit VstSynth(vst::HostCallback audioMaster);
    ~VstSynth() override;

    // Host operations.
    void suspend() override {}
    void resume() override;
    void setSampleRate(float rate) override;
    void processReplacing(float** inputs, float** outputs, int32_t frames) override;
    void setParameter(int32_t index, float value) override { instrument.setParameter(index, value); }
    float getParameter(int32_t index) override { return instrument.parameterValue(index); }
    void setProgram(int32_t program) override { instrument.setProgram(program); }
    int32_t getProgram() override { return instrument.currentProgram(); }
    void setProgramName(char* name) override { instrument.setProgramName(name); }
    void getProgramName(char* name) override { instrument.programName(instrument.currentProgram(), name); }
    void getParameterDisplay(int32_t index, char* text) override;
    void getParameterName(int32_t index, char* text) override { instrument.parameterName(index, text); }
    int32_t getChunk(void** data, bool isPreset) override;
    int32_t setChunk(void* data, int32_t byteSize, bool isPreset) override;
    bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override;
    bool getOutputProperties(int32_t index, vst::VstPinProperties* properties) override;
    int32_t processEvents(vst::VstEvents* events) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int32_t getVendorVersion() override { return kVersionNumber; }
    vst::intptr vendorSpecific(int32_t index, vst::intptr value, void* ptr, float opt) override;
    int32_t canDo(char* text) override;
    int32_t getVstVersion() override { return vst::kVstVersion; }
    int32_t getNumMidiInputChannels() override { return 1; }
    int32_t getNumMidiOutputChannels() override { return 0; }
    bool copyProgram(int32_t destination) override { return instrument.copyProgram(destination); }
    vst::intptr dispatcher(int32_t opcode, int32_t index, vst::intptr value, void* ptr, float opt) override;

    // The instrument this shell translates for, and its editor (none when
    // no editor factory was set).
    Instrument& core() { return instrument; }
    EditorWindow* editorWindow() const;

    // For tests on one thread, as the instrument has them.
    float parameterValue(int32_t index) const { return instrument.parameterValue(index); }
    float engineParameterValue(int32_t index) const { return instrument.engineParameterValue(index); }
    const SynthBank& bank() const { return instrument.bank(); }
    int32_t currentProgram() const { return instrument.currentProgram(); }
    bool isInitialising() const { return instrument.isInitialising(); }
    bool isProgramLoading() const { return instrument.isProgramLoading(); }
    Instrument::NoteActivity noteActivity() const { return instrument.noteActivity(); }
    SynthEngine& synthEngine() { return instrument.synthEngine(); }
    RenderHost& renderHost() { return instrument.renderHost(); }

private:
    // InstrumentShell
    float hostSampleRate() override;
    bool refreshHostDisplay() override { return updateDisplay(); }
    void learnedParameterMoved(int32_t index, float value) override;

    Instrument instrument{*this};
};
