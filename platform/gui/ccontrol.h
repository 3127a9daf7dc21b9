#pragma once
// A view with a value, a tag and a listener that hears of every change.
#include <atomic>

#include "platform/gui/cview.h"

class CControl;

class CControlListener {
public:
    virtual ~CControlListener() = default;
    virtual void valueChanged(CControl* control) = 0;
};

// Style bits shared by the controls.
enum CControlStyle {
    kHorizontal = 1 << 0,
    kVertical = 1 << 1,
    kShadowText = 1 << 2,
    kLeft = 1 << 3,
    kRight = 1 << 4,
    kTop = 1 << 5,
    kBottom = 1 << 6,
    k3DIn = 1 << 7,
    k3DOut = 1 << 8,
    kPopupStyle = 1 << 9,
    kCheckStyle = 1 << 10,
    kMultipleCheckStyle = kCheckStyle + 1,
    kNoTextStyle = 1 << 11,
    kNoDrawStyle = 1 << 12,
    kDoubleClickStyle = 1 << 13,
    kNoFrame = 1 << 14,
};

class CControl : public CView {
public:
    CControl(const CRect& size, CControlListener* listener = nullptr, long tag = 0,
             CBitmap* background = nullptr);
    CControl(const CControl& other);

    // Values are handed over between threads as single relaxed atomics.
    virtual void setValue(float val) { value.store(val, std::memory_order_relaxed); }
    virtual float getValue() const { return value.load(std::memory_order_relaxed); }
    virtual void setMin(float val) { vmin = val; }
    virtual float getMin() const { return vmin; }
    virtual void setMax(float val) { vmax = val; }
    virtual float getMax() const { return vmax; }
    // The value restored by a control-click.
    virtual void setDefaultValue(float val) { defaultValue = val; }
    virtual float getDefaultValue() const { return defaultValue; }
    virtual void setOldValue(float val) { oldValue.store(val, std::memory_order_relaxed); }
    virtual float getOldValue() const { return oldValue.load(std::memory_order_relaxed); }
    // Keeps the value within min..max.
    virtual void bounceValue();

    virtual void setTag(long val) { tag = val; }
    long getTag() const { return tag; }
    virtual void setListener(CControlListener* l) { listener = l; }
    CControlListener* getListener() const { return listener; }

    // Where in the background bitmap drawing starts.
    virtual void setBackOffset(const CPoint& offset) { backOffset = offset; }
    const CPoint& getBackOffset() const { return backOffset; }
    void copyBackOffset() { backOffset = size.getTopLeft(); }

    void setWheelInc(float val) { wheelInc = val; }
    float getWheelInc() const { return wheelInc; }

    // Dirty while the value differs from the one last drawn.
    void setDirty(const bool val = true) override;
    bool isDirty() const override;

    // An edit gesture starts or ends: the control becomes the focus view and
    // the frame's editor hears of it.
    virtual void beginEdit();
    virtual void endEdit();
    // A control-click restores the default value; true when it did.
    virtual bool checkDefaultValue(long buttons);

    bool isTypeOf(const char* name) const override;
    const char* getClassName() const override { return "CControl"; }
    CView* newCopy() const override { return new CControl(*this); }

protected:
    // Tells the listener, then asks for a redraw when the value moved.
    void notifyIfChanged();
    // A press starts an edit gesture; a control-click instead restores the
    // default value and ends the gesture at once (true).
    bool beginEditOrRestoreDefault(long buttons);
    // Wheel and arrow keys move the value by wheelInc a notch or a press, a
    // tenth of that with shift. The wheel is ignored while the mouse is off
    // (false); keys other than the arrows give -1, a step 1.
    bool stepByWheel(float distance, long buttons);
    long stepByArrowKeys(const VstKeyCode& key);

    CControlListener* listener;
    long tag;
    std::atomic<float> value{0.0f};
    std::atomic<float> oldValue{1.0f};
    float vmin = 0.0f;
    float vmax = 1.0f;
    float defaultValue = 0.5f;
    float wheelInc = 0.1f;
    CPoint backOffset;

private:
    void stepValue(float distance, bool fine);
};
