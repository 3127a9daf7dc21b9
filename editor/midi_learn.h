#pragma once
// An invisible overlay on a parameter control. Ordinary clicks go through to
// the control; a right click opens the learn menu, which arms MIDI learn for
// the parameter or forgets the controller bound to it.
#include "platform/gui/ccontrol.h"
#include "skin/xml_gui_editor.h"

#include <atomic>
#include <cstdint>

class Instrument;

// Overlay tags: the base plus the parameter index.
constexpr long kLearnTagBase = kOverlayTagBit;

constexpr float kLearnArm = 1.0f;
constexpr float kLearnForget = -1.0f;
constexpr long kLearnMenuStyle = 5633;  // a pop-up that is not drawn by itself

class CMidiLearn : public CControl {
public:
    // The overlay keeps a reference to its target while it exists.
    CMidiLearn(const CRect& size, CControlListener* listener, long tag, CControl* target,
               const Instrument* instrument);
    CMidiLearn(const CMidiLearn& other);
    ~CMidiLearn() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;

    CControl* getTarget() const { return target; }
    const Instrument* getInstrument() const { return instrument; }

    const char* getClassName() const override { return "CMidiLearn"; }
    CView* newCopy() const override { return new CMidiLearn(*this); }

private:
    void runLearnMenu(const CPoint& where, long buttons);

    CControl* target;
    // Its armed parameter is read when the menu opens: the first entry is
    // ticked only while learning is armed for this parameter.
    const Instrument* instrument;
    // Set by a menu run until the next mouse-down, so that the rest of the
    // gesture that opened it cannot open it again.
    bool menuGesture = false;
};
