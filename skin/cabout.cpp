#include "skin/cabout.h"

#include "platform/gui/cdrawcontext.h"
#include "platform/gui/cframe.h"
#include "platform/os/files.h"
#include "platform/os/settings.h"
#include "skin/aeff_gui_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kPanelRowsPerStep = 32;
constexpr double kPhaseScale = 3.14;
constexpr int kPatternOffset = 128;
constexpr int kPatternPeriod = 46;
constexpr CCoord kLineHeight = 15;
constexpr CCoord kProductLineRise = 170;
constexpr CCoord kCreditsLineRise = 110;
constexpr CCoord kNoticeLineRise = 95;
constexpr CCoord kPanelFontSize = 10;
const CColor kPanelFill = MakeCColor(120, 145, 255, 203);

inline constexpr const char* kCreditsLine = "Sound, code and skins by Pellorant";
inline constexpr const char* kTechnologyLine = "VST Plug-In Technology by Steinberg";

bool openWithDesktop(const std::string& path, const std::string& viewer) { return os::openDocument(path, viewer); }

DocumentOpener& openerSlot() {
    static DocumentOpener opener = openWithDesktop;
    return opener;
}

// The outlines' colours walk with the pattern as the count runs down.
CColor outlineColour(int pattern, int index) {
    return MakeCColor(static_cast<uint8_t>((pattern * 3 + index * 37) & 0xFF),
                      static_cast<uint8_t>((pattern * 5 + index * 23) & 0xFF), 255);
}

} // namespace

DocumentOpener setDocumentOpener(DocumentOpener opener) {
    DocumentOpener previous = openerSlot();
    openerSlot() = opener ? opener : openWithDesktop;
    return previous;
}

CAbout::CAbout(const CRect& rect, CControlListener* listener, long tag)
    : CSplashScreen(rect, listener, tag, static_cast<CView*>(nullptr)) {}

void CAbout::setMode(uint8_t newMode) {
    mode = newMode;
    if (mode == kAboutHelpMode) setMouseEnabled(false);
}

void CAbout::draw(CDrawContext* context) {
    if (getValue() == 0.0f) {
        setDirty(false);
        return;
    }
    if (mode == kAboutPanelMode) drawPanel(context);
    else if (mode == kAboutHelpMode) openHelp();
    setDirty(false);
}

void CAbout::drawPanel(CDrawContext* context) {
    setDirty(false);
    // Views lower than one step still animate, one row at a time.
    const int n = std::max(1, static_cast<int>(getHeight()) / kPanelRowsPerStep);
    double phase = 1.0;
    if (count >= 0) {
        phase = static_cast<double>(count) / static_cast<double>(n);
        count--;
    }
    const double s = std::sin(phase * kPhaseScale);
    const CCoord step = static_cast<CCoord>((s * 0.5 + 2.0) * n);

    CRect area;
    getVisibleSize(area);
    context->setDrawMode(kAntialias);
    context->setFillColor(kPanelFill);
    context->fillRect(area);

    int pattern = (count + kPatternOffset) % kPatternPeriod;
    if (pattern < 0) pattern += kPatternPeriod;
    const int outlines = area.height() / (pattern + 1);
    CRect outline(area);
    context->setLineWidth(1);
    for (int i = 0; i < outlines; ++i) {
        outline.inset(step, step);
        if (outline.isEmpty()) break;
        context->setFrameColor(outlineColour(count + kPatternOffset, i));
        context->drawRect(outline);
    }

    char productLine[64];
    std::snprintf(productLine, sizeof productLine, "%s %s", kProductName, kProductVersion);
    char formatLine[64];
    std::snprintf(formatLine, sizeof formatLine, "%s", formatNotice().c_str());
    const CCoord h = getHeight();
    struct Line {
        CCoord rise;
        const char* text;
    } lines[] = {{kProductLineRise, productLine}, {kCreditsLineRise, kCreditsLine}, {kNoticeLineRise, formatLine}};
    context->setFont(kNormalFontSmall, kPanelFontSize, kBoldFace);
    context->setFontColor(kWhiteCColor);
    for (const Line& line : lines) {
        CRect r(size.left, size.top + h - line.rise, size.right, size.top + h - line.rise + kLineHeight);
        context->drawString(line.text, r, false, kCenterText);
    }
}

// The format the instance runs in: the VST formats' notice, or the format's name.
std::string CAbout::formatNotice() const {
    const char* format = "";
    if (CFrame* frame = getFrame())
        if (auto* editor = dynamic_cast<AEffGUIEditor*>(frame->getEditor()))
            if (EditorHost* host = editor->getHost()) format = host->formatName();
    const std::string name = format;
    if (name.empty() || name == "VST" || name == "VST3") return kTechnologyLine;
    return name + " plug-in";
}

void CAbout::openHelp() {
    // Once per view, however often it is redrawn.
    mode = kAboutFinished;
    std::string viewer;
    os::readSetting(kHelpViewerKey, viewer);
    const std::string path = os::moduleFolder() + kHelpDocumentName;
    if (openerSlot()(path, viewer)) return;
    const std::string tried = viewer.empty() ? "xdg-open" : viewer + " nor xdg-open";
    std::fprintf(stderr, "Aurivelle: cannot show the help document %s: neither %s could be started\n", path.c_str(),
                 tried.c_str());
}

CMouseEventResult CAbout::onMouseDown(CPoint& where, const long& buttons) {
    CFrame* frame = getFrame();
    if (!frame) return CSplashScreen::onMouseDown(where, buttons);
    if (auto* editor = dynamic_cast<AEffGUIEditor*>(frame->getEditor())) {
        // Still alive for whoever points at it, released when the editor closes.
        frame->removeView(this, false);
        editor->retireView(this);
        return CSplashScreen::onMouseDown(where, buttons);
    }
    remember();
    frame->removeView(this, true);
    CMouseEventResult result = CSplashScreen::onMouseDown(where, buttons);
    forget();
    return result;
}

bool CAbout::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "CAbout") == 0) || CSplashScreen::isTypeOf(name);
}
