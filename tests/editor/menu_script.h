#pragma once
// Plays the user in front of a pop-up list that a frame without a window
// opens: remembers the entries shown and clicks one of them, or dismisses.
#include "platform/gui/vstgui.h"

#include <string>
#include <vector>

struct MenuScript {
    long choose = -1;  // the entry to click, -1 to dismiss
    int opened = 0;
    std::vector<std::string> entries;  // of the last list shown
    std::vector<bool> ticks;           // of those entries

    void attach(CFrame& frame) {
        frame.setModalDriver([this](CFrame& f) {
            ++opened;
            entries.clear();
            ticks.clear();
            COptionMenu* menu = f.getPopupMenu();
            for (long i = 0; menu && i < menu->getNbEntries(); i++) {
                entries.push_back(menu->getEntryText(i));
                ticks.push_back(menu->isCheckEntry(i));
            }
            CRect row;
            if (choose < 0 || !f.getPopupEntryRect(choose, row)) return false;
            CPoint at(row.left + 3, row.top + row.height() / 2);
            f.onMouseDown(at, kLButton);
            f.onMouseUp(at, kLButton);
            return true;
        });
    }
};

// Mouse gestures as the window code sends them to a frame.
inline void pressAt(CFrame& frame, CPoint where, long buttons = kLButton) { frame.onMouseDown(where, buttons); }
inline void releaseAt(CFrame& frame, CPoint where, long buttons = kLButton) { frame.onMouseUp(where, buttons); }
inline void dragTo(CFrame& frame, CPoint where, long buttons = kLButton) { frame.onMouseMoved(where, buttons); }
inline void rightClick(CFrame& frame, CPoint where) {
    frame.onMouseDown(where, kRButton);
    frame.onMouseUp(where, kRButton);
}
