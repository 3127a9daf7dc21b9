// MIDI events are never lost: not in a block given up while a host-thread
// operation holds the engine, not when more arrive than the queue holds.
#include "instrument/event_list.h"
#include "tools/host/plugin_host.h"
#include "tests/plugin_unit/synth_fixture.h"

#include <array>
#include <cmath>
#include <thread>

namespace {

constexpr int kBlock = 512;
constexpr int kSecond = 44100;

using Midi = std::array<uint8_t, 3>;

class Events : public SynthTest {
protected:
    // Renders `frames` samples, `first` handed over with the first block;
    // the RMS of the last quarter second.
    double tailLevel(VstSynth& synth, int frames, const std::vector<Midi>& first = {}) {
        std::vector<float> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
        for (int at = 0; at < frames; at += kBlock) {
            ::host::EventList list;
            if (at == 0)
                for (const Midi& m : first) list.addMidi(0, m[0], m[1], m[2]);
            synth.processEvents(list.events());
            float* outs[2] = {left.data() + at, right.data() + at};
            synth.processReplacing(nullptr, outs, std::min(kBlock, frames - at));
        }
        double sum = 0.0;
        for (int i = frames - kSecond / 4; i < frames; ++i) sum += double(left[size_t(i)]) * left[size_t(i)];
        return std::sqrt(sum / (kSecond / 4));
    }

    // An audio-thread block arrives while a host-thread program change holds
    // the engine: it is given up, with these events in it.
    void blockGivenUpWith(VstSynth& synth, const std::vector<Midi>& events) {
        bool givenUp = false, sent = false;
        host.onUpdateDisplay = [&] {
            if (sent) return;  // a program change asks twice
            sent = true;
            std::thread audio([&] {
                ::host::EventList list;
                for (const Midi& m : events) list.addMidi(7, m[0], m[1], m[2]);
                synth.processEvents(list.events());
                std::vector<float> left(kBlock, 1.0f), right(kBlock, 1.0f);
                float* outs[2] = {left.data(), right.data()};
                synth.processReplacing(nullptr, outs, kBlock);
                givenUp = left[0] == 0.0f && left[kBlock - 1] == 0.0f;
            });
            audio.join();
        };
        synth.setProgram(synth.getProgram());
        host.onUpdateDisplay = nullptr;
        EXPECT_TRUE(givenUp);
    }
};

} // namespace

TEST_F(Events, ABlockGivenUpKeepsItsEventsInOrder) {
    struct Case {
        const char* what;
        std::vector<Midi> before, givenUp;
        bool sounds;
    } cases[] = {
        {"note-on", {}, {{0x90, 60, 100}}, true},
        {"note-off", {{0x90, 60, 100}}, {{0x80, 60, 0}}, false},
        {"note-on velocity 0", {{0x90, 60, 100}}, {{0x90, 60, 0}}, false},
        {"all notes off", {{0x90, 60, 100}, {0x90, 64, 100}}, {{0xB0, 123, 0}}, false},
        {"note-on then its note-off", {}, {{0x90, 60, 100}, {0x80, 60, 0}}, false},
        {"note-off then a new note-on", {{0x90, 60, 100}}, {{0x80, 60, 0}, {0x90, 60, 100}}, true},
    };
    for (const Case& c : cases) {
        VstSynth& synth = make();
        synth.resume();
        tailLevel(synth, kSecond, c.before);
        blockGivenUpWith(synth, c.givenUp);
        const double level = tailLevel(synth, 2 * kSecond);
        if (c.sounds) EXPECT_GT(level, 1e-3) << c.what;
        else EXPECT_LT(level, 1e-5) << c.what;
        synths.clear();
    }
}

// A flood larger than the queue: what does not fit is dropped, except that
// a dropped note-off (or all-notes-off) still ends its keys.
TEST_F(Events, NoteOffsBeyondTheQueueStillReleaseTheirKeys) {
    struct Case {
        const char* what;
        Midi release;
    } cases[] = {
        {"note-off", {0x80, 60, 0}},
        {"note-on velocity 0", {0x91, 60, 0}},
        {"all notes off", {0xB0, 123, 0}},
    };
    for (const Case& c : cases) {
        VstSynth& synth = make();
        synth.resume();
        std::vector<Midi> flood = {{0x90, 60, 100}};
        while (flood.size() < size_t(::EventList::kCapacity) + 10) flood.push_back({0xA0, 60, 10});  // pressure: no effect
        flood.push_back(c.release);
        const double held = tailLevel(synth, kSecond, {{0x90, 60, 100}});
        ASSERT_GT(held, 1e-3);
        EXPECT_LT(tailLevel(synth, kSecond, flood), 1e-5) << c.what;
        synths.clear();
    }
}

// An event the host placed beyond its block acts at the start of the next
// one; what was queued before the host stopped processing is dropped.
TEST_F(Events, LateEventsPlayInTheNextBlockButNotAfterAResume) {
    struct Case {
        const char* what;
        bool resume;
        bool sounds;
    } cases[] = {{"next block", false, true}, {"after a resume", true, false}};
    for (const Case& c : cases) {
        VstSynth& synth = make();
        synth.resume();
        ::host::EventList list;
        list.addMidi(kBlock + 100, 0x90, 60, 100);
        synth.processEvents(list.events());
        std::vector<float> left(kBlock), right(kBlock);
        float* outs[2] = {left.data(), right.data()};
        synth.processReplacing(nullptr, outs, kBlock);
        if (c.resume) {
            synth.suspend();
            synth.resume();
        }
        const double level = tailLevel(synth, kSecond);
        if (c.sounds) EXPECT_GT(level, 1e-3) << c.what;
        else EXPECT_LT(level, 1e-5) << c.what;
        synths.clear();
    }
}
