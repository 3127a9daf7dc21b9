#include "tests/support/test_folder.h"
#include "editor_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

SkinEditorTest*& currentTest() {
    static SkinEditorTest* test = nullptr;
    return test;
}

std::vector<HostCall>* recordedCalls = nullptr;

vst::intptr hostCallback(vst::AEffect*, int32_t opcode, int32_t index, vst::intptr value, void*, float opt) {
    switch (opcode) {
    case vst::audioMasterVersion: return 2400;
    case vst::audioMasterGetSampleRate: return 44100;
    case vst::audioMasterAutomate:
    case vst::audioMasterBeginEdit:
    case vst::audioMasterEndEdit:
    case vst::audioMasterSizeWindow:
        if (recordedCalls) recordedCalls->push_back(HostCall{opcode, index, opt, value});
        return 1;
    default: return 0;
    }
}

EditorWindow* makeTestEditor(Instrument& instrument) { return new TestEditor(&instrument); }

} // namespace

SkinEditorTest::SkinEditorTest() {
    root = makeTestFolder("aurivelle-skin-editor");
    module = root + "/module/";
    std::filesystem::create_directories(module);
    useUserFoldersIn(root);
    os::overrideModuleFolder(module);
    os::overrideSettingsPath(root + "/config/settings");
    os::setMessageSink([this](const std::string& caption, const std::string& text, os::MessageIcon) {
        messages.push_back(Message{caption, text});
    });
    currentTest() = this;
    recordedCalls = &hostCalls;
}

SkinEditorTest::~SkinEditorTest() {
    plugin.reset();
    recordedCalls = nullptr;
    currentTest() = nullptr;
    os::setMessageSink(nullptr);
    os::overrideModuleFolder("");
    os::overrideSettingsPath("");
    std::filesystem::remove_all(root);
}

void SkinEditorTest::writeSkin(const std::string& folder, const std::string& xml) {
    std::filesystem::create_directories(module + folder);
    FILE* f = std::fopen((module + folder + "/skin.xml").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(xml.c_str(), f);
    std::fclose(f);
}

void SkinEditorTest::writeImage(const std::string& folder, const std::string& file, int width, int height,
                                CColor colour) {
    std::filesystem::create_directories(module + folder);
    CDrawContext image(width, height);
    image.setFillColor(colour);
    image.fillRect(CRect(0, 0, width, height));
    ASSERT_TRUE(image.writePng(module + folder + "/" + file));
}

void SkinEditorTest::writeImages(const std::string& folder) {
    writeImage(folder, "bg.png", 400, 300);
    writeImage(folder, "handle.png", 30, 20);
    writeImage(folder, "strip.png", 50, 3000);
    writeImage(folder, "onoff.png", 20, 41);
    writeImage(folder, "switch.png", 20, 60);
    writeImage(folder, "kick.png", 16, 40);
    writeImage(folder, "pop.png", 200, 100);
    writeImage(folder, "vu_on.png", 10, 100);
    writeImage(folder, "vu_off.png", 10, 100);
}

void SkinEditorTest::writeDefaultSkin(const std::string& elements) {
    writeImages("skin");
    writeSkin("skin", "<GUI>\n<background filename=\"bg.png\"/>\n" + elements + "\n</GUI>\n");
}

VstSynth& SkinEditorTest::synth() {
    if (!plugin) {
        setEditorFactory(makeTestEditor);
        plugin = std::make_unique<VstSynth>(&hostCallback);
        setEditorFactory(nullptr);
        hostCalls.clear();
    }
    return *plugin;
}

TestEditor& SkinEditorTest::editor() { return *static_cast<TestEditor*>(synth().editorWindow()); }

CFrame& SkinEditorTest::openEditor() {
    EXPECT_TRUE(editor().open(nullptr));
    EXPECT_NE(editor().getFrame(), nullptr);
    return *editor().getFrame();
}

std::vector<HostCall> SkinEditorTest::automations() const {
    std::vector<HostCall> found;
    for (const HostCall& call : hostCalls)
        if (call.opcode == vst::audioMasterAutomate) found.push_back(call);
    return found;
}

bool SkinEditorTest::hasMessage(const std::string& caption, const std::string& text) const {
    for (const Message& m : messages)
        if (m.caption == caption && m.text == text) return true;
    return false;
}
