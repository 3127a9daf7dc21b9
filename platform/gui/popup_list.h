#pragma once
// Inside the kit only: the open list of an option menu, drawn by the frame
// over every view, and what the mouse and keys do to it.
#include <vector>

#include "platform/gui/geometry.h"
#include "platform/gui/keys.h"

class CDrawContext;
class COptionMenu;

class PopupList {
public:
    // Lays the list out below the menu, inside the frame's area.
    PopupList(COptionMenu& menu, CDrawContext& measure, const CRect& frameArea);

    COptionMenu& getMenu() const { return menu; }
    const CRect& getBounds() const { return bounds; }
    bool getEntryRect(long index, CRect& rect) const;
    bool isFinished() const { return finished; }
    long getResult() const { return result; }

    void draw(CDrawContext* context) const;
    // Each returns true when the list needs drawing again.
    bool mouseDown(const CPoint& where);
    bool mouseUp(const CPoint& where);
    bool mouseMoved(const CPoint& where);
    bool keyDown(const VstKeyCode& key);
    void dismiss() { finish(-1); }

private:
    long indexAt(const CPoint& where) const;
    void finish(long index) { finished = true; result = index; }
    bool moveHighlight(long step);

    COptionMenu& menu;
    CRect bounds;
    std::vector<CRect> rows;
    long highlighted = -1;
    long result = -1;
    bool finished = false;
    // The release of the click that opened the list chooses nothing unless
    // the pointer has been in the list since.
    bool armed = false;
};
