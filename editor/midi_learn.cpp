#include "editor/midi_learn.h"

#include "platform/gui/cframe.h"
#include "platform/gui/coptionmenu.h"
#include "instrument/controller_map.h"
#include "instrument/instrument.h"

#include <cstdio>

namespace {

constexpr long kArmEntry = 0;
constexpr long kForgetEntry = 1;

// A click the target did not take still ends here: the frame would
// otherwise hand it to the target a second time, as the view below.
CMouseEventResult passedOn(CMouseEventResult result) {
    return result == kMouseEventHandled ? result : kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

} // namespace

CMidiLearn::CMidiLearn(const CRect& size, CControlListener* listener, long tag, CControl* target,
                       const Instrument* instrument)
    : CControl(size, listener, tag), target(target), instrument(instrument) {
    if (target) target->remember();
    setValue(0.0f);
}

CMidiLearn::CMidiLearn(const CMidiLearn& other) : CControl(other), target(other.target), instrument(other.instrument) {
    if (target) target->remember();
}

CMidiLearn::~CMidiLearn() {
    if (target) target->forget();
}

void CMidiLearn::draw(CDrawContext*) { setDirty(false); }

CMouseEventResult CMidiLearn::onMouseDown(CPoint& where, const long& buttons) {
    menuGesture = false;
    if (buttons & kRButton) {
        runLearnMenu(where, buttons);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    if (!target) return kMouseEventHandled;
    return passedOn(target->onMouseDown(where, buttons));
}

CMouseEventResult CMidiLearn::onMouseUp(CPoint& where, const long& buttons) {
    if (buttons & kRButton) {
        if (!menuGesture) runLearnMenu(where, buttons);
        return kMouseEventHandled;
    }
    if (target) target->onMouseUp(where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult CMidiLearn::onMouseMoved(CPoint& where, const long& buttons) {
    if (buttons & kRButton) {
        if (!menuGesture) runLearnMenu(where, buttons);
        return kMouseEventHandled;
    }
    if (target) target->onMouseMoved(where, buttons);
    return kMouseEventHandled;
}

void CMidiLearn::runLearnMenu(const CPoint& where, long buttons) {
    menuGesture = true;
    CFrame* frame = getFrame();
    if (!frame || !target) return;
    const long parameter = target->getTag();
    if (parameter < 0 || parameter >= long(kParameterTableSize)) return;
    const int32_t controller = controllerMap[parameter].load(std::memory_order_relaxed);

    // Without the check style: the kit would tick the current entry, armed or not.
    auto* menu = new COptionMenu(CRect(where.h, where.v, where.h + 1, where.v + 1), nullptr, 0, nullptr, nullptr,
                                 kLearnMenuStyle & ~long(kCheckStyle));
    const bool learning = instrument && instrument->learnedParameterArmed() == parameter;
    menu->addEntry("MidiLearn", -1, learning ? COptionMenu::kChecked : COptionMenu::kNoFlags);
    if (controller != kUnbound) {
        char text[32];
        std::snprintf(text, sizeof text, "Forget CC %d", int(controller));
        menu->addEntry(text);
    }
    frame->addView(menu);
    // Holds the menu while it runs: closing the window may empty the frame meanwhile.
    menu->remember();
    CPoint at(where);
    menu->onMouseDown(at, buttons);
    const long chosen = menu->getLastResult();

    if (chosen == kArmEntry) {
        setValue(kLearnArm);
        if (listener) listener->valueChanged(this);
    } else if (chosen == kForgetEntry) {
        setValue(kLearnForget);
        if (listener) listener->valueChanged(this);
        controllerMap[parameter].store(kUnbound, std::memory_order_relaxed);
    }
    setValue(0.0f);
    frame->removeView(menu, true);
    menu->forget();
}
