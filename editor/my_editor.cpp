#include "editor/my_editor.h"

#include "editor/midi_learn.h"
#include "platform/os/message_box.h"
#include "instrument/controller_map.h"
#include "instrument/default_bank.h"
#include "instrument/instrument.h"
#include "skin/cabout.h"
#include "skin/skin_colour.h"
#include "skin/skin_text.h"

namespace {

constexpr auto kRequired = SkinAttributeNeed::required;

// A text that holds no colour draws black.
CColor skinColour(const std::string& text) {
    CColor colour = kBlackCColor;
    parseSkinColour(text, colour);
    return colour;
}

bool isLearnTag(long tag, int32_t count) { return tag >= kLearnTagBase && tag < kLearnTagBase + count; }

} // namespace

myEditor::myEditor(Instrument* instrument) : xmlGuiEditor(instrument) {}

int32_t myEditor::getLearnTarget() const {
    return instrument ? instrument->learnedParameterArmed() : Instrument::kNoLearnTarget;
}

myEditor::~myEditor() {
    if (isOpen()) myEditor::close();
    saveMapIfChanged();
}

bool myEditor::open(void* parentWindow) {
    // Once per opening by the host; a skin changed in place is no new opening.
    if (defaultBankMissing.load(std::memory_order_relaxed) && !isReloadingSkin())
        os::showMessageBox(kMissingBankText, kMissingBankText);
    noteState = NoteState();
    if (skinFailed.load(std::memory_order_relaxed)) return xmlGuiEditor::open(parentWindow);
    if (!xmlGuiEditor::open(parentWindow)) return false;
    if (instrument) instrument->disarmLearn();
    addLearnOverlays();
    return true;
}

void myEditor::addLearnOverlays() {
    if (!frame) return;
    const int32_t count = parameterCount();
    for (int32_t p = 0; p < count; p++) {
        // The count is read afresh each step: overlays added meanwhile are views too.
        for (long i = 0; i < frame->getNbViews(); i++) {
            auto* control = dynamic_cast<CControl*>(frame->getView(i));
            if (!control || control->getTag() != p) continue;
            auto* overlay = new CMidiLearn(control->getViewSize(), this, kLearnTagBase + p, control, instrument);
            frame->addView(overlay);
        }
    }
}

void myEditor::close() {
    {
        os::LockGuard guard(editorLock);
        noteDisplay = nullptr;
    }
    if (instrument) instrument->disarmLearn();
    saveMapIfChanged();
    xmlGuiEditor::close();
    animatedView = nullptr;
    noteState = NoteState();
}

void myEditor::idle() {
    followNoteActivity();
    xmlGuiEditor::idle();
    if (animatedView) {
        // Once clicked away it is no longer in the frame and stops animating;
        // a help view that has opened its document goes by itself.
        if (frame && frame->isChild(animatedView) && animatedView->getMode() == kAboutFinished) {
            frame->removeView(animatedView, false);
            retireView(animatedView);
            animatedView = nullptr;
        } else if (frame && frame->isChild(animatedView)) {
            animatedView->setDirty();
        } else {
            animatedView = nullptr;
        }
    }
    saveMapIfChanged();
}

void myEditor::followNoteActivity() {
    if (!instrument) return;
    const Instrument::NoteActivity activity = instrument->noteActivity();
    const auto note = static_cast<int8_t>(activity.note);
    if (note == noteState.note && activity.state == noteState.state) return;
    noteState.note = note;
    noteState.state = activity.state;
    os::LockGuard guard(editorLock);
    if (noteDisplay) noteDisplay->setDirty();
}

void myEditor::saveMapIfChanged() {
    const bool learned = instrument && instrument->takeLearnedBinding();
    if (!mapChanged.exchange(false, std::memory_order_acq_rel) && !learned) return;
    markControllerMapChanged();
    saveControllerMap();
}

void myEditor::valueChanged(CControl* control) { customControlChanged(nullptr, control); }

void myEditor::customControlChanged(CDrawContext* context, CControl* control) {
    // The base hands tags it does not know back here: those change nothing.
    if (forwarding || !control) return;
    const long tag = control->getTag();
    const float value = control->getValue();
    if (isLearnTag(tag, parameterCount())) {
        if (value == kLearnArm && instrument) instrument->armLearn(int32_t(tag - kLearnTagBase));
        else if (value == kLearnForget) mapChanged.store(true, std::memory_order_release);
        return;
    }
    if (tag == kInstrumentMenuTag) {
        switch (long(value)) {
        case kMenuHelpEntry: openAboutView(kAboutHelpMode); break;
        case kMenuAboutEntry: openAboutView(kAboutPanelMode); break;
        case kMenuNextSkinEntry: selectNextSkin(context); break;
        default: break;
        }
        control->setValue(0.0f);
        return;
    }
    forwarding = true;
    xmlGuiEditor::valueChanged(context, control);
    forwarding = false;
}

void myEditor::openAboutView(uint8_t mode) {
    if (!frame) return;
    CRect area;
    frame->getVisibleSize(area);
    auto* about = new CAbout(area, this, kAboutTagBase);
    about->setMode(mode);
    about->setCount(kMenuAboutCount);
    about->setValue(1.0f);
    frame->addView(about);
    animatedView = about;
}

void myEditor::selectNextSkin(CDrawContext* context) {
    int32_t next = currentSkinIndex + 1;
    if (next >= skinCount) next = 0;
    // The skin selector's path of the base, with the next skin's index as
    // its value. A stand-in control carries it: the kit's option menu keeps
    // no value beyond its own entries, and a skin may list more skins.
    CControl chooser(CRect(), nullptr, kSkinSelectorTag);
    chooser.setValue(float(next));
    forwarding = true;
    xmlGuiEditor::valueChanged(context, &chooser);
    forwarding = false;
}

int myEditor::createElement(std::string_view name, const SkinAttributeList& attributes, SkinContext& context) {
    const int built = xmlGuiEditor::createElement(name, attributes, context);
    if (built != kElementUnknown) return built;
    if (skin::sameName(name, "NoteDisplay")) return createNoteDisplay(name, attributes, context);
    if (skin::sameName(name, "ViewTaps")) return checkPlaceholder(name, attributes, context, false);
    if (skin::sameName(name, "PresetsDisplay")) return checkPlaceholder(name, attributes, context, true);
    return kElementUnknown;
}

int myEditor::createNoteDisplay(std::string_view name, const SkinAttributeList& attributes, SkinContext& context) {
    double x = 0, y = 0, w = 0, h = 0, id = 0;
    std::string fontColor, backColor;
    if (readSkinAttribute(context, attributes, name, "x", kRequired, x) != kAttributeRead ||
        readSkinAttribute(context, attributes, name, "y", kRequired, y) != kAttributeRead ||
        readSkinAttribute(context, attributes, name, "w", kRequired, w) != kAttributeRead ||
        readSkinAttribute(context, attributes, name, "h", kRequired, h) != kAttributeRead ||
        readSkinAttribute(context, attributes, name, "id", kRequired, id) != kAttributeRead ||
        readSkinAttribute(context, attributes, name, "fontcolor", kRequired, fontColor) != kAttributeRead ||
        readSkinAttribute(context, attributes, name, "backcolor", kRequired, backColor) != kAttributeRead)
        return kElementFailed;
    if (!frame) return kElementFailed;
    const CRect size(CCoord(x), CCoord(y), CCoord(x + w), CCoord(y + h));
    auto* display = new CNoteDisplay(size, this, long(id), skinColour(fontColor), skinColour(backColor),
                                     &noteState.note, &noteState.state);
    frame->addView(display);
    os::LockGuard guard(editorLock);
    noteDisplay = display;
    return kElementBuilt;
}

int myEditor::checkPlaceholder(std::string_view name, const SkinAttributeList& attributes, SkinContext& context,
                               bool withFontColor) {
    double x = 0, y = 0, w = 0, h = 0;
    std::string fontColor;
    if (readSkinAttribute(context, attributes, name, "x", kRequired, x) != kAttributeRead ||
        readSkinAttribute(context, attributes, name, "y", kRequired, y) != kAttributeRead ||
        readSkinAttribute(context, attributes, name, "w", kRequired, w) != kAttributeRead ||
        readSkinAttribute(context, attributes, name, "h", kRequired, h) != kAttributeRead)
        return kElementFailed;
    if (withFontColor &&
        readSkinAttribute(context, attributes, name, "fontcolor", kRequired, fontColor) != kAttributeRead)
        return kElementFailed;
    return kElementBuilt;
}
