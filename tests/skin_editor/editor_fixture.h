#pragma once
// A plug-in with a skinned editor, built in the test process: a scripted
// host that records automation, skins written into a private module folder,
// private settings and a recording message sink.
#include "platform/gui/vstgui.h"
#include "platform/os/files.h"
#include "platform/os/message_box.h"
#include "platform/os/settings.h"
#include "plugin/vst2/vst_synth.h"
#include "skin/xml_gui_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <memory>
#include <string>
#include <vector>

// Counts the hooks the base leaves to derived editors.
class TestEditor : public xmlGuiEditor {
public:
    using xmlGuiEditor::xmlGuiEditor;
    void fillOptionMenu(COptionMenu* menu, long tag) override {
        ++fillCalls;
        xmlGuiEditor::fillOptionMenu(menu, tag);
    }
    void customControlChanged(CDrawContext*, CControl* control) override { customTags.push_back(control->getTag()); }

    int fillCalls = 0;
    std::vector<long> customTags;
};

struct HostCall {
    int32_t opcode;
    int32_t index;
    float value;
    intptr_t amount = 0;  // the call's integer value
};

struct Message {
    std::string caption;
    std::string text;
};

class SkinEditorTest : public ::testing::Test {
protected:
    SkinEditorTest();
    ~SkinEditorTest() override;

    // Writes <module>/<folder>/skin.xml.
    void writeSkin(const std::string& folder, const std::string& xml);
    // A PNG of one colour in <module>/<folder>/<file>.
    void writeImage(const std::string& folder, const std::string& file, int width, int height,
                    CColor colour = MakeCColor(90, 90, 90));
    // The usual images of the test skins in that folder (see the .cpp).
    void writeImages(const std::string& folder = "skin");
    // A "skin" folder whose GUI holds a 400 x 300 background and `elements`.
    void writeDefaultSkin(const std::string& elements);

    // The plug-in with its editor; built once per test.
    VstSynth& synth();
    TestEditor& editor();
    CFrame& openEditor();
    // What the instrument posted reaches the editor, as the host's idle
    // brings it before the editor draws.
    void deliverNotices() { synth().core().takeEditorNotices(editor()); }
    // The host's idle: notices, then the editor's own idle.
    void hostIdle() { synth().getEditor()->idle(); }

    // The nth view of that kind in the frame with that tag.
    template <typename T>
    T* viewWithTag(long tag, int nth = 0) {
        CFrame* frame = editor().getFrame();
        if (!frame) return nullptr;
        for (long i = 0; i < frame->getNbViews(); ++i) {
            auto* view = dynamic_cast<T*>(frame->getView(i));
            if (!view || view->getTag() != tag) continue;
            if (nth-- == 0) return view;
        }
        return nullptr;
    }
    template <typename T>
    int countViews() {
        int n = 0;
        CFrame* frame = editor().getFrame();
        for (long i = 0; frame && i < frame->getNbViews(); ++i)
            if (dynamic_cast<T*>(frame->getView(i))) ++n;
        return n;
    }
    std::vector<HostCall> automations() const;
    bool hasMessage(const std::string& caption, const std::string& text) const;

    std::string root;
    std::string module;
    std::vector<Message> messages;
    std::vector<HostCall> hostCalls;
    std::unique_ptr<VstSynth> plugin;
};
