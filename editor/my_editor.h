#pragma once
// The instrument's own editor: the skinned editor plus a MIDI-learn overlay
// on every parameter control, a note display, the instrument menu (about,
// help, next skin) and the notice of a missing default bank.
#include "editor/note_display.h"
#include "platform/os/lock.h"
#include "skin/xml_gui_editor.h"

#include <atomic>
#include <cstdint>

class CAbout;

constexpr long kInstrumentMenuTag = 18000;

// Entries of the instrument menu that act; the skin supplies their texts.
constexpr long kMenuHelpEntry = 1;
constexpr long kMenuAboutEntry = 2;
constexpr long kMenuNextSkinEntry = 3;
constexpr int32_t kMenuAboutCount = 123;

inline constexpr const char* kMissingBankText = "Missing Bank";

class myEditor : public xmlGuiEditor {
public:
    explicit myEditor(Instrument* instrument);
    ~myEditor() override;

    bool open(void* parentWindow) override;
    void close() override;
    void idle() override;
    void customControlChanged(CDrawContext* context, CControl* control) override;
    int createElement(std::string_view name, const SkinAttributeList& attributes, SkinContext& context) override;

    // Every control change of this editor goes to customControlChanged.
    void valueChanged(CControl* control) override;
    using xmlGuiEditor::valueChanged;

    // The parameter MIDI learn is armed for, or Instrument::kNoLearnTarget.
    int32_t getLearnTarget() const;
    CNoteDisplay* getNoteDisplay() const { return noteDisplay; }
    const NoteState& getNoteState() const { return noteState; }
    CAbout* getAnimatedView() const { return animatedView; }

private:
    void addLearnOverlays();
    void openAboutView(uint8_t mode);
    void selectNextSkin(CDrawContext* context);
    void followNoteActivity();
    void saveMapIfChanged();
    int createNoteDisplay(std::string_view name, const SkinAttributeList& attributes, SkinContext& context);
    int checkPlaceholder(std::string_view name, const SkinAttributeList& attributes, SkinContext& context,
                         bool withFontColor);

    CNoteDisplay* noteDisplay = nullptr;  // changed under editorLock
    NoteState noteState;
    CAbout* animatedView = nullptr;
    os::RecursiveLock editorLock;
    // Raised when a binding was learned or forgotten; the user-interface
    // thread writes the map file.
    std::atomic<bool> mapChanged{false};
    bool forwarding = false;  // inside the base valueChanged for a change handled there
};
