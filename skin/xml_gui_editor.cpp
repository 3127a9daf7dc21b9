#include "skin/xml_gui_editor.h"

#include "instrument/instrument.h"
#include "platform/os/message_box.h"
#include "skin/cdisplay.h"
#include "skin/cparam_display_link.h"
#include "skin/cpath_fill.h"
#include "skin/element_catalogue.h"
#include "skin/skin_location.h"
#include "skin/skin_text.h"
#include "skin/xml_reader.h"

#include <cmath>
#include <cstdio>
#include <limits>

std::atomic<bool> skinFailed{false};

namespace {

constexpr int kParameterTextSize = 256;
constexpr long kOverlayIndexMask = 0xFFFF;
constexpr float kNoPendingValue = std::numeric_limits<float>::quiet_NaN();

// Elements that need no frame; every other one waits for the background.
bool buildsWithoutFrame(std::string_view name) {
    return skin::sameName(name, "background") || skin::sameName(name, "CONSTANTS") || skin::sameName(name, "update");
}

} // namespace

xmlGuiEditor::xmlGuiEditor(Instrument* instrument) : AEffGUIEditor(instrument) {
    const int32_t count = parameterCount();
    pendingMenuValues = std::make_unique<std::atomic<float>[]>(static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i) pendingMenuValues[i].store(kNoPendingValue);
    skinFailed = false;
    loadSkin(nullptr, true);
    // Hosts size their window before the first opening: give them the prompt's size.
    if (skinFailed) setEditorSize(kFallbackWidth, kFallbackHeight);
    skinCount = 0;
    currentSkinIndex = 0;
    reloadRequested = false;
}

xmlGuiEditor::~xmlGuiEditor() {
    xmlGuiEditor::close();
    setBackgroundBitmap(nullptr);
}

int32_t xmlGuiEditor::parameterCount() const { return instrument ? kParameterTableSize : 0; }

CView* xmlGuiEditor::getAboutView(int index) const {
    return index >= 0 && index < aboutCount ? aboutViews[index] : nullptr;
}

void xmlGuiEditor::setBackgroundBitmap(CBitmap* bitmap) {
    if (bitmap == backgroundBitmap) return;
    if (bitmap) bitmap->remember();
    if (backgroundBitmap) backgroundBitmap->forget();
    backgroundBitmap = bitmap;
}

void xmlGuiEditor::publishFrame(CFrame* published) {
    os::LockGuard guard(frameLock);
    liveFrame = published;
}

void xmlGuiEditor::resetSkinState() {
    displayLinks.clear();
    updateLinks.clear();
    menuTags.clear();
    skinNames.clear();
    aboutCount = 0;
    for (CView*& view : aboutViews) view = nullptr;
    valueDisplay = nullptr;
}

// ---- skin load

bool xmlGuiEditor::loadSkin(void* parentWindow, bool backgroundOnly) {
    SkinContext context;
    skinCount = createSkinContext(context, skinNames, parentWindow, backgroundOnly);

    XmlTree tree(readXmlFile(skinFileIn(context.skinFolder)));
    if (!tree) {
        skinFailed = true;
        return false;
    }
    const XmlElement* gui = nullptr;
    for (const XmlElement* e = tree.get(); e && !gui; e = e->nextSibling)
        if (skin::sameName(e->name, "GUI")) gui = e;
    if (!gui) {
        os::showMessageBox("XML error", "<GUI> node missing", os::MessageIcon::error);
        return false;
    }

    for (const XmlElement* child = gui->firstChild; child; child = child->nextSibling) {
        if (backgroundOnly && !skin::sameName(child->name, "background")) continue;
        // Views need the frame, which the background makes.
        if (!backgroundOnly && !frame && !buildsWithoutFrame(child->name)) continue;
        SkinAttributeList attributes;
        makeSkinAttributeList(*child, attributes);
        createElement(child->name, attributes, context);
    }

    for (std::size_t i = 0; i < skinNames.count(); ++i) {
        if (skinNames[i] == context.skinName) {
            currentSkinIndex = static_cast<int32_t>(i);
            break;
        }
    }
    return true;
}

int xmlGuiEditor::createElement(std::string_view name, const SkinAttributeList& attributes, SkinContext& context) {
    return ElementCatalogue::build(*this, name, attributes, context);
}

// ---- opening, closing, idle

void xmlGuiEditor::openFallback(void* parentWindow) {
    frame = new CFrame(CRect(0, 0, kFallbackWidth, kFallbackHeight), parentWindow, this, scale);
    setEditorSize(kFallbackWidth, kFallbackHeight);
    buildDataFolderPrompt(*frame, this);
}

bool xmlGuiEditor::open(void* parentWindow) {
    // A host that opens twice gets one frame, not two.
    if (frame) close();
    AEffGUIEditor::open(parentWindow);
    if (skinFailed) {
        openFallback(parentWindow);
        return true;
    }
    resetSkinState();
    bool loaded = loadSkin(parentWindow, false);
    if (!loaded && skinFailed) {
        // The skin went away since the editor was made: show the prompt now.
        openFallback(parentWindow);
        return true;
    }
    if (!frame) return false;
    publishFrame(frame);
    return loaded;
}

void xmlGuiEditor::close() {
    publishFrame(nullptr);
    for (int32_t i = 0; i < parameterCount(); ++i) pendingMenuValues[i].store(kNoPendingValue);
    resetSkinState();
    AEffGUIEditor::close();
    skinCount = 0;
    currentSkinIndex = 0;
    reloadRequested = false;
    skinReloadPending = false;  // the next opening reads the choice anyway
}

void xmlGuiEditor::idle() {
    if (!frame) return;
    // Linux hosts hide the editor window rather than close it: a chosen skin
    // is loaded here, never from inside the frame's own event handling.
    if (skinReloadPending && !insideIdle()) reloadSkinInPlace();
    if (!frame) return;
    if (skinFailed) {
        // The prompt only needs its window served.
        idleFrame();
        return;
    }
    applyPendingMenuValues();
    idleFrame();
    if (valueDisplay) showFocusedParameter();
    if (reloadRequested) {
        reloadRequested = false;
        auto* notice = new CDisplay(CRect(0, 0, rect.right, rect.bottom), nullptr, 0);
        notice->setText(kReloadNotice);
        frame->addView(notice);
    }
}

void xmlGuiEditor::showFocusedParameter() {
    char line[3 * kParameterTextSize + 8];
    std::snprintf(line, sizeof line, "%s", kNoParameterText);
    auto* focus = dynamic_cast<CControl*>(frame->getFocusView());
    if (focus) {
        long tag = focus->getTag();
        if (tag & kOverlayTagBit) tag &= kOverlayIndexMask;
        if (tag >= 0 && tag < parameterCount()) {
            char name[kParameterTextSize] = {};
            char display[kParameterTextSize] = {};
            char label[kParameterTextSize] = {};
            const auto index = static_cast<int32_t>(tag);
            instrument->parameterName(index, name);
            instrument->parameterDisplay(index, display, sizeof display);
            std::snprintf(line, sizeof line, "%s: %s %s", name, display, label);
            if (valueDisplay->getHoriAlign() != kLeftText) valueDisplay->setHoriAlign(kLeftText);
        }
    }
    valueDisplay->setText(line);
}

// ---- host to editor

bool xmlGuiEditor::isMenuTag(long tag) const {
    for (int32_t menuTag : menuTags)
        if (menuTag == tag) return true;
    return false;
}

void xmlGuiEditor::redrawTargets(CFrame* f, long sourceTag) {
    if (!f) return;
    for (const UpdateLink& link : updateLinks) {
        if (link.source != sourceTag) continue;
        const long n = f->getNbViews();
        for (long i = 0; i < n; ++i) {
            auto* control = dynamic_cast<CControl*>(f->getView(i));
            if (control && control->getTag() == link.target) control->setDirty(true);
        }
    }
}

void xmlGuiEditor::setParameter(int32_t index, float value) {
    os::LockGuard guard(frameLock);
    CFrame* f = liveFrame;
    if (!f || index < 0 || index >= parameterCount()) return;
    const long n = f->getNbViews();
    for (long i = 0; i < n; ++i) {
        auto* control = dynamic_cast<CControl*>(f->getView(i));
        if (!control || control->getTag() != index) continue;

        for (CParamDisplayLink* link : displayLinks) {
            if (link->getLinkedParameter() == index) {
                link->setDirty(true);
                break;
            }
        }
        // Menus take values on the thread that draws them.
        if (dynamic_cast<COptionMenu*>(control) && !f->isFrameThread())
            pendingMenuValues[index].store(value);
        else
            setControlValue(control, index, value);
        redrawTargets(f, index);
        return;
    }
}

void xmlGuiEditor::setControlValue(CControl* control, int32_t index, float value) {
    auto* menu = dynamic_cast<COptionMenu*>(control);
    if (menu && isMenuTag(index)) {
        const float entries = static_cast<float>(menu->getNbEntries() - 1);
        control->setValue(static_cast<float>(static_cast<int>(entries * value + 0.5f)));
    } else if (control->isTypeOf("COnOffButton")) {
        control->setValue(value >= 0.5f ? 1.0f : 0.0f);
    } else {
        control->setValue(value);
    }
    control->setDirty(true);
}

void xmlGuiEditor::applyPendingMenuValues() {
    const int32_t count = parameterCount();
    for (int32_t index = 0; index < count; ++index) {
        const float value = pendingMenuValues[index].exchange(kNoPendingValue);
        if (std::isnan(value)) continue;
        const long n = frame->getNbViews();
        for (long i = 0; i < n; ++i) {
            auto* control = dynamic_cast<CControl*>(frame->getView(i));
            if (!control || control->getTag() != index) continue;
            setControlValue(control, index, value);
            break;
        }
    }
}

// ---- editor to host

void xmlGuiEditor::valueChanged(CControl* control) { valueChanged(nullptr, control); }

void xmlGuiEditor::chooseSkin(CControl* control) {
    const auto i = static_cast<long>(control->getValue());
    if (i < 0 || i >= static_cast<long>(skinNames.count())) return;
    if (writeSkinChoice(skinNames[static_cast<std::size_t>(i)])) {
        skinReloadPending = true;
        return;
    }
    // The choice cannot be kept: the notice is all the user gets.
    reloadRequested = true;
    doIdleStuff();
    reloadRequested = false;
}

bool xmlGuiEditor::chosenSkinLoads() {
    SkinContext context;
    SkinNameList names;
    createSkinContext(context, names, nullptr, true);
    XmlTree tree(readXmlFile(skinFileIn(context.skinFolder)));
    for (const XmlElement* e = tree.get(); e; e = e->nextSibling) {
        if (!skin::sameName(e->name, "GUI")) continue;
        for (const XmlElement* child = e->firstChild; child; child = child->nextSibling)
            if (skin::sameName(child->name, "background")) return true;
        return false;
    }
    return false;
}

void xmlGuiEditor::reloadSkinInPlace() {
    skinReloadPending = false;
    if (!chosenSkinLoads()) {
        // The open skin stays, with the notice that the choice waits for the next opening.
        reloadRequested = true;
        return;
    }
    void* parentWindow = systemWindow;
    int32_t width = 0, height = 0;
    getSize(width, height);
    // The new skin shows in the child window the host saw at opening: hosts
    // embed it and hand it events. No window is made in the remembered
    // parent, whose id may name another client's window once the host's is gone.
    CFrame* shown = frame;
    frame = nullptr;
    reloadingSkin = true;
    close();
    shown->removeAll();
    const bool opened = open(nullptr);
    systemWindow = parentWindow;
    if (frame) frame->takeWindow(*shown);
    delete shown;
    reloadingSkin = false;
    if (!opened) return;
    int32_t newWidth = 0, newHeight = 0;
    getSize(newWidth, newHeight);
    if (host && (newWidth != width || newHeight != height)) host->requestSize(newWidth, newHeight);
}

void xmlGuiEditor::valueChanged(CDrawContext* context, CControl* control) {
    if (!control) return;
    const long tag = control->getTag();
    if (tag >= 0 && tag < parameterCount()) {
        const auto index = static_cast<int32_t>(tag);
        auto* menu = dynamic_cast<COptionMenu*>(control);
        if (menu && isMenuTag(tag)) {
            // One entry has no range to map onto; none has nothing to choose.
            const long entries = menu->getNbEntries();
            if (entries > 1) performEdit(index, control->getValue() / static_cast<float>(entries - 1));
        } else {
            performEdit(index, control->getValue());
        }
    } else if (tag == kSkinSelectorTag) {
        chooseSkin(control);
    } else if (tag >= kFirstReservedTag && tag <= kLastReservedTag) {
        control->setValue(0.0f);
    } else if (!inCustomControlChanged) {
        runCustomControlChanged(context, control);
    }
    redrawTargets(frame, tag);
}

void xmlGuiEditor::runCustomControlChanged(CDrawContext* context, CControl* control) {
    const bool outer = inCustomControlChanged;
    inCustomControlChanged = true;
    customControlChanged(context, control);
    inCustomControlChanged = outer;
}

void xmlGuiEditor::customControlChanged(CDrawContext*, CControl*) {}

void xmlGuiEditor::fillOptionMenu(COptionMenu* menu, long) {
    // A single placeholder: a menu of one entry never sends a change.
    if (menu) menu->addEntry("(no entries)");
}

// ---- element helpers for derived editors

bool xmlGuiEditor::applyTextAttributes(CParamDisplay* control, const SkinAttributeList& attributes,
                                       SkinContext& context, std::string_view objectName) {
    return ElementCatalogue::applyTextAttributes(*this, control, attributes, context, objectName);
}

void xmlGuiEditor::applyDefaultValue(CControl* control, const SkinAttributeList& attributes, SkinContext& context,
                                     std::string_view objectName) {
    ElementCatalogue::applyDefaultValue(control, attributes, context, objectName);
}

void xmlGuiEditor::setInitialValue(CControl* control, long tag) {
    if (control && tag >= 0 && tag < parameterCount()) control->setValue(instrument->parameterValue(static_cast<int32_t>(tag)));
}
