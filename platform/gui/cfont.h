#pragma once
// Font objects: a family name, a size in pixels and face bits. The standard
// objects are shared by every view of the process, as the kit has always done.
#include <string>

#include "platform/gui/reference_counter.h"

enum CTxtFace {
    kNormalFace = 0,
    kBoldFace = 1,
    kItalicFace = 2,
    kUnderlineFace = 4,
    kStrikethroughFace = 8,
};

struct PlatformFont;

class CFontDesc : public CReferenceCounter {
public:
    CFontDesc(const char* name, int size, int style = kNormalFace);
    ~CFontDesc() override;
    CFontDesc(const CFontDesc& other);
    CFontDesc& operator=(const CFontDesc&) = delete;

    const std::string& getName() const { return name; }
    int getSize() const { return size; }
    void setSize(int newSize) { size = newSize; }
    int getStyle() const { return style; }
    // A new style also drops the cached system font.
    void setStyle(int newStyle);

    // The drawing back end's font for this name and style, made on first use.
    PlatformFont* getPlatformFont() const;
    void freePlatformFont();

private:
    std::string name;
    int size;
    int style;
    mutable PlatformFont* platformFont = nullptr;
};

using CFontRef = CFontDesc*;

// "Arial" at 12, 18, 14, 12, 11, 10 and 9 pixels; "Symbol" at 12.
extern CFontRef const kSystemFont;
extern CFontRef const kNormalFontVeryBig;
extern CFontRef const kNormalFontBig;
extern CFontRef const kNormalFont;
extern CFontRef const kNormalFontSmall;
extern CFontRef const kNormalFontSmaller;
extern CFontRef const kNormalFontVerySmall;
extern CFontRef const kSymbolFont;

// The family fontconfig picks for a requested name ("Arial" gives a
// metric-compatible face where Arial itself is not installed).
std::string matchedFontFamily(const char* name);
