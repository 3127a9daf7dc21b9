#include "platform/gui/cfont.h"

#include <map>
#include <mutex>
#include <utility>

#include "platform/gui/platform_font.h"

namespace {

// One face per family and style while the module is loaded: font objects
// keep pointers to them, and the back ends keep what a face resolves to in
// caches of their own, which faces made again and again would only refill.
// They go when the module is unloaded (a host may load and unload it many
// times), after every editor and view is gone.
class FaceCache {
public:
    FaceCache() = default;
    FaceCache(const FaceCache&) = delete;
    FaceCache& operator=(const FaceCache&) = delete;
    ~FaceCache() {
        for (auto& entry : faces) destroyPlatformFont(entry.second);
    }

    PlatformFont* face(const char* family, int style) {
        std::lock_guard<std::mutex> guard(lock);
        PlatformFont*& font = faces[{family, style}];
        if (!font) font = makePlatformFont(family, style);
        return font;
    }

private:
    std::mutex lock;
    std::map<std::pair<std::string, int>, PlatformFont*> faces;
};

FaceCache faceCache;

} // namespace

PlatformFont* createPlatformFont(const char* family, int style) {
    return faceCache.face(family ? family : "", style);
}

void releasePlatformFont(PlatformFont*) {
    // Faces stay in the cache; a font object only lets go of its pointer.
}

CFontDesc::CFontDesc(const char* n, int s, int st) : name(n ? n : ""), size(s), style(st) {}

CFontDesc::CFontDesc(const CFontDesc& other)
    : CReferenceCounter(other), name(other.name), size(other.size), style(other.style) {}

CFontDesc::~CFontDesc() { freePlatformFont(); }

void CFontDesc::setStyle(int newStyle) {
    style = newStyle;
    freePlatformFont();
}

PlatformFont* CFontDesc::getPlatformFont() const {
    if (!platformFont) platformFont = createPlatformFont(name.c_str(), style);
    return platformFont;
}

void CFontDesc::freePlatformFont() {
    releasePlatformFont(platformFont);
    platformFont = nullptr;
}

namespace {
// Never released: views keep pointers to them until the process ends.
CFontDesc systemFont("Arial", 12);
CFontDesc normalFontVeryBig("Arial", 18);
CFontDesc normalFontBig("Arial", 14);
CFontDesc normalFont("Arial", 12);
CFontDesc normalFontSmall("Arial", 11);
CFontDesc normalFontSmaller("Arial", 10);
CFontDesc normalFontVerySmall("Arial", 9);
CFontDesc symbolFont("Symbol", 12);
} // namespace

CFontRef const kSystemFont = &systemFont;
CFontRef const kNormalFontVeryBig = &normalFontVeryBig;
CFontRef const kNormalFontBig = &normalFontBig;
CFontRef const kNormalFont = &normalFont;
CFontRef const kNormalFontSmall = &normalFontSmall;
CFontRef const kNormalFontSmaller = &normalFontSmaller;
CFontRef const kNormalFontVerySmall = &normalFontVerySmall;
CFontRef const kSymbolFont = &symbolFont;
