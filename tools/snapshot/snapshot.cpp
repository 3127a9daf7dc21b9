#include "tools/snapshot/snapshot.h"

#include "editor/instrument_editor_factory.h"
#include "platform/os/files.h"
#include "platform/os/message_box.h"
#include "platform/os/settings.h"
#include "plugin/vst2/vst_synth.h"
#include "skin/aeff_gui_editor.h"
#include "skin/skin_location.h"

#include <cstdlib>
#include <memory>
#include <optional>

namespace snapshot {
namespace {

// Each skin at the host scales most screens use: <skin>.png is the 1x picture.
struct Scale {
    double factor;
    const char* suffix;
};
constexpr Scale kScales[] = {{1.0, ""}, {1.5, "@1.5x"}, {2.0, "@2x"}};

constexpr vst::intptr kHostVersion = 2400;
constexpr vst::intptr kHostSampleRate = 44100;

vst::intptr quietHost(vst::AEffect*, int32_t opcode, int32_t, vst::intptr, void*, float) {
    switch (opcode) {
    case vst::audioMasterVersion: return kHostVersion;
    case vst::audioMasterGetSampleRate: return kHostSampleRate;
    default: return 0;
    }
}

std::string withSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// Points the user's data and config folders, the settings store and the
// module folder somewhere else for the lifetime of the object.
class PrivateFolders {
public:
    explicit PrivateFolders(const std::string& moduleFolder) {
        char pattern[] = "/tmp/aurivelle-snapshot-XXXXXX";
        if (const char* made = mkdtemp(pattern)) root = made;
        if (root.empty()) return;
        keep("XDG_DATA_HOME", dataHome);
        keep("XDG_CONFIG_HOME", configHome);
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        os::overrideSettingsPath(root + "/settings");
        os::overrideModuleFolder(moduleFolder);
    }
    ~PrivateFolders() {
        if (root.empty()) return;
        os::overrideModuleFolder("");
        os::overrideSettingsPath("");
        restore("XDG_DATA_HOME", dataHome);
        restore("XDG_CONFIG_HOME", configHome);
        std::system(("rm -rf '" + root + "'").c_str());
    }
    PrivateFolders(const PrivateFolders&) = delete;
    PrivateFolders& operator=(const PrivateFolders&) = delete;

    bool ok() const { return !root.empty(); }

private:
    static void keep(const char* name, std::optional<std::string>& slot) {
        if (const char* value = std::getenv(name)) slot = value;
    }
    static void restore(const char* name, const std::optional<std::string>& slot) {
        if (slot) setenv(name, slot->c_str(), 1);
        else unsetenv(name);
    }

    std::string root;
    std::optional<std::string> dataHome;
    std::optional<std::string> configHome;
};

} // namespace

bool renderSkinSnapshots(const std::string& bundleFolder, const std::string& outFolder, SnapshotReport& report,
                         std::string& error) {
    const std::string bundle = withSlash(bundleFolder);
    if (!os::folderExists(bundle)) {
        error = "no bundle folder " + bundleFolder;
        return false;
    }
    if (!os::makeFolders(outFolder)) {
        error = "cannot create " + outFolder;
        return false;
    }
    PrivateFolders folders(bundle);
    if (!folders.ok()) {
        error = "cannot create a private folder under /tmp";
        return false;
    }
    SkinNameList skins;
    listSkins(skins, bundle);

    std::string current;
    os::MessageSink previousSink = os::setMessageSink(
        [&](const std::string& caption, const std::string& text, os::MessageIcon) {
            report.messages.push_back(current + ": " + caption + ": " + text);
        });
    const EditorFactory previousFactory = editorFactory();
    setEditorFactory(&createInstrumentEditor);

    bool ok = true;
    {
        current = "plug-in";
        auto synth = std::make_unique<VstSynth>(&quietHost);
        auto* editor = dynamic_cast<AEffGUIEditor*>(synth->editorWindow());
        if (!editor) {
            error = "the plug-in has no editor";
            ok = false;
        }
        for (size_t i = 0; ok && i < skins.count(); i++) {
            current = skins[i];
            if (!writeSkinChoice(current)) {
                error = "cannot select skin " + current;
                ok = false;
                break;
            }
            for (const Scale& scale : kScales) {
                if (!editor->setScale(scale.factor) || !editor->open(nullptr) || !editor->getFrame()) {
                    editor->close();
                    error = "the editor does not open with skin " + current;
                    ok = false;
                    break;
                }
                editor->idle();
                const std::string path = withSlash(outFolder) + current + scale.suffix + ".png";
                if (!editor->getFrame()->writePng(path)) {
                    error = "cannot write " + path;
                    ok = false;
                } else {
                    report.written.push_back(path);
                }
                editor->close();
                if (!ok) break;
            }
        }
    }

    setEditorFactory(previousFactory);
    os::setMessageSink(previousSink);
    return ok;
}

} // namespace snapshot
