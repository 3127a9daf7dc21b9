#pragma once
// The about and help view. Mode 1 draws an animated panel with the product
// line and credits while its value is not 0; mode 2 opens the help document
// beside the module once. A click removes it from the frame.
#include "aurivelle_version.h"
#include "platform/gui/csplashscreen.h"

#include <cstdint>
#include <string>

inline constexpr const char* kHelpDocumentName = "AUV_help.rtf";
// Settings key of a viewer the user prefers for the help document.
inline constexpr const char* kHelpViewerKey = "HelpViewer";
inline constexpr const char* kProductName = "Aurivelle";
inline constexpr const char* kProductVersion = AURIVELLE_VERSION;

constexpr uint8_t kAboutPanelMode = 1;
constexpr uint8_t kAboutHelpMode = 2;
constexpr uint8_t kAboutFinished = 255;

// Opens a document; os::openDocument unless a test puts its own in. False
// when no viewer could be started.
using DocumentOpener = bool (*)(const std::string& path, const std::string& viewer);
DocumentOpener setDocumentOpener(DocumentOpener opener);

class CAbout : public CSplashScreen {
public:
    CAbout(const CRect& size, CControlListener* listener, long tag);

    // The help mode draws nothing and only opens the document: it takes no
    // clicks, so the next click reaches the control under the pointer.
    void setMode(uint8_t newMode);
    uint8_t getMode() const { return mode; }
    void setCount(int32_t newCount) { count = newCount; }
    int32_t getCount() const { return count; }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;

    bool isTypeOf(const char* name) const override;
    const char* getClassName() const override { return "CAbout"; }

private:
    void drawPanel(CDrawContext* context);
    void openHelp();
    std::string formatNotice() const;

    uint8_t mode = kAboutPanelMode;
    int32_t count = 0;
};
