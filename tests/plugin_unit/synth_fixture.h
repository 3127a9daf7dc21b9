#pragma once
// A plug-in object built in the test process with a scripted host, a
// recording message sink and private user folders.
#include "tests/support/test_folder.h"
#include "platform/os/files.h"
#include "platform/os/message_box.h"
#include "instrument/controller_map.h"
#include "plugin/vst2/vst_synth.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct ScriptedHost {
    double sampleRate = 44100.0;
    std::function<void(vst::AEffect*)> onSampleRateQuery;  // runs while the engine is built
    std::function<void()> onUpdateDisplay;  // runs inside a program change, its engine guard held
    int updateDisplayCalls = 0;
    struct Automated {
        int32_t index;
        float value;
    };
    std::vector<Automated> automated;

    static ScriptedHost*& current() {
        static ScriptedHost* host = nullptr;
        return host;
    }
    static vst::intptr callback(vst::AEffect* effect, int32_t opcode, int32_t index, vst::intptr, void*, float opt) {
        ScriptedHost* host = current();
        switch (opcode) {
        case vst::audioMasterVersion: return 2400;
        case vst::audioMasterGetSampleRate:
            if (host && host->onSampleRateQuery && effect) host->onSampleRateQuery(effect);
            return host ? static_cast<vst::intptr>(host->sampleRate) : 44100;
        case vst::audioMasterUpdateDisplay:
            if (host) ++host->updateDisplayCalls;
            if (host && host->onUpdateDisplay) host->onUpdateDisplay();
            return 1;
        case vst::audioMasterAutomate:
            if (host) host->automated.push_back({index, opt});
            return 1;
        default: return 0;
        }
    }
};

// An editor that keeps what the instrument tells it. Notices are taken as
// a shell's idle takes them: `told` reads them first.
struct TestLink : EditorWindow, EditorNotices {
    explicit TestLink(Instrument& instrument) : instrument(instrument) {}
    bool getSize(int32_t& width, int32_t& height) override {
        width = height = 1;
        return true;
    }
    bool open(void*) override { return true; }
    void close() override {}
    void idle() override {}
    void setHost(EditorHost*) override {}
    EditorNotices& notices() override { return *this; }
    void parameterChanged(int32_t index, float value) override { heard.push_back({index, value}); }

    struct Told {
        int32_t index;
        float value;
    };
    const std::vector<Told>& told() {
        instrument.takeEditorNotices(*this);
        return heard;
    }

    Instrument& instrument;
    std::vector<Told> heard;

    static TestLink*& last() {
        static TestLink* link = nullptr;
        return link;
    }
    static EditorWindow* make(Instrument& instrument) {
        last() = new TestLink(instrument);
        return last();
    }
};

class SynthTest : public ::testing::Test {
protected:
    SynthTest() {
        root = makeTestFolder("aurivelle-unit");
        useUserFoldersIn(root);
        os::makeFolders(root + "/module");
        os::overrideModuleFolder(root + "/module");
        os::setMessageSink([this](const std::string& caption, const std::string& text, os::MessageIcon) {
            messages.push_back(caption + ": " + text);
        });
        ScriptedHost::current() = &host;
    }
    ~SynthTest() override {
        synths.clear();
        ScriptedHost::current() = nullptr;
        os::setMessageSink(nullptr);
        os::overrideModuleFolder("");
        std::system(("rm -rf '" + root + "'").c_str());
    }

    VstSynth& make() {
        synths.push_back(std::make_unique<VstSynth>(&ScriptedHost::callback));
        return *synths.back();
    }
    std::string moduleFile(const std::string& name) const { return root + "/module/" + name; }

    std::string root;
    ScriptedHost host;
    std::vector<std::string> messages;
    std::vector<std::unique_ptr<VstSynth>> synths;
};
