#pragma once
// The object the host talks to: identity, parameters, programs, MIDI input,
// and the engine it renders with.
#include "platform/os/lock.h"
#include "platform/vst/audio_effect.h"
#include "plugin/editor_link.h"
#include "plugin/event_queue.h"
#include "instrument/parameter_table.h"
#include "plugin/unique_id.h"
#include "render/render_host.h"
#include "render/synth_engine.h"

#include <atomic>
#include <cstdint>

// Below this rate the engine's filters and tables have no valid design.
constexpr float kLowestSampleRate = 8000.0f;
bool isUsableSampleRate(float rate);

class VstSynth : public vst::AudioEffectX {
public:
    explicit VstSynth(vst::HostCallback audioMaster);
    ~VstSynth() override;

    // Host operations.
    void suspend() override {}
    void resume() override;
    void setSampleRate(float rate) override;
    void processReplacing(float** inputs, float** outputs, int32_t frames) override;
    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    void setProgram(int32_t program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    void getParameterDisplay(int32_t index, char* text) override;
    void getParameterName(int32_t index, char* text) override;
    int32_t getChunk(void** data, bool isPreset) override;
    int32_t setChunk(void* data, int32_t byteSize, bool isPreset) override;
    bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override;
    bool getOutputProperties(int32_t index, vst::VstPinProperties* properties) override;
    int32_t processEvents(vst::VstEvents* events) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int32_t getVendorVersion() override { return 1; }
    vst::intptr vendorSpecific(int32_t index, vst::intptr value, void* ptr, float opt) override;
    int32_t canDo(char* text) override;
    int32_t getVstVersion() override { return vst::kVstVersion; }
    int32_t getNumMidiInputChannels() override { return 1; }
    int32_t getNumMidiOutputChannels() override { return 0; }
    bool copyProgram(int32_t destination) override;

    // Called by the render once per sample with the 1-based position.
    virtual void processDueEvents(int32_t position);
    // The first position from `position` on at which an event may be due,
    // so the render can run the voices ahead up to it.
    int32_t nextEventPosition(int32_t position) const { return midiQueue.nextDuePosition(position); }

    // The value rule of the parameter table, for 0 to 41: the stored value,
    // as the host and the editor see it.
    float parameterValue(int32_t index) const;
    // The same value as the engine takes it: finite and inside the range its
    // law is made for, whatever a restored bank holds.
    float engineParameterValue(int32_t index) const;

    // The live store, for tests on one thread.
    const SynthBank& bank() const { return synthBank; }
    int32_t currentProgram() const { return curProgram.load(std::memory_order_relaxed); }
    bool isInitialising() const { return initialising.load(std::memory_order_relaxed); }
    bool isProgramLoading() const { return programLoadingFlag.load(std::memory_order_relaxed); }

    // What the keys are doing, for the editor's note display: the last key
    // struck and whether none (0), one (1) or several (2) keys are held.
    // Written on the audio thread, read anywhere.
    struct NoteActivity {
        int32_t note;
        int32_t state;
    };
    NoteActivity noteActivity() const;

    // For tests and the benchmark: the engine this instance renders with.
    SynthEngine& synthEngine() { return engine; }

private:
    // What the render and the rate change see of this object.
    class EngineView final : public RenderHost {
    public:
        explicit EngineView(VstSynth& synth) : synth(synth) {}
        void processDueEvents(int32_t position) override { synth.processDueEvents(position); }
        float parameterValue(int32_t index) const override { return synth.engineParameterValue(index); }
        bool programLoading() const override { return synth.isProgramLoading(); }
        float hostSampleRate() const override { return synth.sampleRate; }
        void setSampleRate(float rate) override { synth.setSampleRate(rate); }
        void eventsDone() override { synth.eventsDone(); }
        int32_t nextEventPosition(int32_t position) const override { return synth.nextEventPosition(position); }

    private:
        VstSynth& synth;
    };

    void eventsDone();

    void initEngine();
    void applyParameter(int32_t index, float v);
    void applyEnvelopes(void (*apply)(Envelope&, float), float v, bool breathToo);
    void configureSampleRate(float rate);
    void dispatchMidiMessage(const uint8_t message[3]);
    void setLearnedParameter(int32_t index, float value);
    void releaseLostKeys();
    void trackHeldKeys(uint8_t status, int32_t key, int32_t velocity);
    void notifyEditor(int32_t index, float value);

    SynthBank synthBank;
    // Images of the store handed to the host as chunks (valid until the next
    // getChunk), and a restored bank on its way in; host threads, under the guard.
    SynthBank bankChunk;
    SynthProgram programChunk;
    SynthBank restoredBank;
    SynthEngine engine;
    EngineView engineView{*this};
    std::atomic<bool> initialising{true};
    EventQueue midiQueue;  // audio thread only
    std::atomic<bool> staleEvents{false};  // set by resume: the queue is to be emptied
    std::atomic<bool> programLoadingFlag{false};  // set while a program is applied
    EditorLink* editorLink = nullptr;
    uint64_t heldKeys[2] = {0, 0};            // audio thread only
    std::atomic<uint32_t> publishedNotes{0};  // state << 8 | note
    os::RecursiveLock programLock;

    // Host-thread operations that rewrite what the render reads hold this for
    // their whole run; the render holds it for a block. `longOperation` tells
    // the render to give up the block instead of waiting.
    os::RecursiveLock engineGuard;
    std::atomic<bool> longOperation{false};
};
