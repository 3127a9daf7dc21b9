#pragma once
// Inside the kit only: the frame's child window in the host's window, on its
// own connection to the window system. The window code turns the window's
// events into the frame's mouse, wheel and key calls.
#include "platform/gui/geometry.h"

class CDrawContext;
class CFrame;

class FrameWindow {
public:
    // Null when the window system or the parent window cannot be used.
    static FrameWindow* open(CFrame& frame, void* parent, const CRect& rect);
    virtual ~FrameWindow() = default;

    // Hands every pending event to the frame; never blocks.
    virtual void processEvents() = 0;
    // Waits up to timeoutMs for an event, then handles what came.
    virtual void waitForEvents(int timeoutMs) = 0;
    // Copies that part of the image to the window.
    virtual void show(const CDrawContext& image, const CRect& area) = 0;
    virtual void resize(CCoord width, CCoord height) = 0;
    // Keys go to this window while a text is edited, and back to where they
    // went before when the editing ends.
    virtual void takeKeyboardFocus() = 0;
    virtual void releaseKeyboardFocus() = 0;
    virtual bool isAlive() const = 0;
    virtual unsigned long getWindowId() const = 0;
};
