// The display-like elements: parameter and text displays, menus, the skin
// selector and the about views, with their text attributes.
#include "instrument/instrument.h"
#include "platform/gui/vstgui.h"
#include "platform/os/message_box.h"
#include "skin/cabout.h"
#include "skin/cdisplay.h"
#include "skin/cparam_display_link.h"
#include "skin/element_catalogue.h"
#include "skin/element_site.h"
#include "skin/skin_colour.h"
#include "skin/skin_location.h"
#include "skin/skin_text.h"
#include "skin/xml_gui_editor.h"

#include <cctype>

namespace {

struct DisplayGeometry {
    CRect rect;
    int32_t style = 0;
    CBitmap* background = nullptr;
};

// x, y, w, h, then (after the id where there is one) style and bitmap_bk.
bool readBox(const ElementSite& site, CRect& rect) {
    double x = 0, y = 0, w = 0, h = 0;
    if (!site.number("x", x) || !site.number("y", y) || !site.number("w", w) || !site.number("h", h)) return false;
    rect = ElementSite::rectangle(x, y, w, h);
    return true;
}

bool readStyleAndBackground(const ElementSite& site, DisplayGeometry& geometry) {
    return site.integer("style", geometry.style, 0) && site.optionalBitmap("bitmap_bk", geometry.background, nullptr);
}

// The skin selector's text for a skin folder.
std::string skinEntryText(const std::string& folder) {
    if (skin::sameName(folder, kDefaultSkinName)) return "Default Skin";
    std::string text = folder;
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

} // namespace

bool ElementCatalogue::applyTextAttributes(xmlGuiEditor& editor, CParamDisplay* control,
                                           const SkinAttributeList& attributes, SkinContext& context,
                                           std::string_view objectName) {
    const ElementSite site{editor, context, attributes, objectName};
    double value = 0.0;
    int read = readSkinAttribute(context, attributes, objectName, "font", SkinAttributeNeed::optional, value);
    if (read == kAttributeError) return false;
    if (read == kAttributeRead) control->setFont(kNormalFontSmaller);

    read = readSkinAttribute(context, attributes, objectName, "halign", SkinAttributeNeed::optional, value);
    if (read == kAttributeError) return false;
    if (read == kAttributeRead) control->setHoriAlign(skinInteger(value));

    read = readSkinAttribute(context, attributes, objectName, "txtface", SkinAttributeNeed::optional, value);
    if (read == kAttributeError) return false;
    // The font objects are shared: every view with this font takes the face.
    if (read == kAttributeRead && control->getFont()) control->getFont()->setStyle(skinInteger(value));

    std::string text;
    read = site.optionalText("transparent", text);
    if (read == kAttributeError) return false;
    if (read == kAttributeRead) {
        control->setBackground(editor.getBackgroundBitmap());
        control->setBackOffset(control->getViewSize().getTopLeft());
    }

    struct Colour {
        const char* attribute;
        void (CParamDisplay::*set)(const CColor&);
    } colours[] = {
        {"fontcolor", &CParamDisplay::setFontColor},
        {"backcolor", &CParamDisplay::setBackColor},
        {"framecolor", &CParamDisplay::setFrameColor},
        {"shadowcolor", &CParamDisplay::setShadowColor},
    };
    for (const Colour& colour : colours) {
        read = site.optionalText(colour.attribute, text);
        if (read == kAttributeError) return false;
        CColor parsed;
        // A value that is no hexadecimal number leaves the colour as it was.
        if (read == kAttributeRead && parseSkinColour(text, parsed)) (control->*colour.set)(parsed);
    }
    return true;
}

bool ElementCatalogue::finishDisplay(const ElementSite& site, CParamDisplay* display) {
    if (applyTextAttributes(site.editor, display, site.attributes, site.context, site.name)) return true;
    display->forget();
    return false;
}

int ElementCatalogue::buildAutoDisplay(const ElementSite& site) {
    DisplayGeometry g;
    int32_t tag = 0, link = 0;
    if (!readBox(site, g.rect) || !site.integer("id", tag) || !site.integer("style", g.style, 0) ||
        !site.integer("link", link) || !site.optionalBitmap("bitmap_bk", g.background, nullptr))
        return kElementFailed;
    if (link < 0 || link >= site.parameterCount()) {
        os::showMessageBox("Skin Error", "Error attempting to link a display to an invalid parameter id");
        return kElementFailed;
    }
    auto* display = new CParamDisplayLink(g.rect, g.background, g.style, site.editor.getInstrument(), link);
    display->setTag(tag);
    if (!finishDisplay(site, display)) return kElementFailed;
    site.editor.displayLinks.append(display);
    site.add(display);
    return kElementBuilt;
}

int ElementCatalogue::buildDisplay(const ElementSite& site) {
    DisplayGeometry g;
    int32_t tag = 0;
    if (!readBox(site, g.rect) || !site.integer("id", tag) || !readStyleAndBackground(site, g)) return kElementFailed;
    auto* display = new CDisplay(g.rect, g.background, g.style);
    if (!finishDisplay(site, display)) return kElementFailed;
    display->setTag(tag);
    site.add(display);
    return kElementBuilt;
}

int ElementCatalogue::buildAnyDisplay(const ElementSite& site) {
    DisplayGeometry g;
    if (!readBox(site, g.rect) || !readStyleAndBackground(site, g)) return kElementFailed;
    auto* display = new CDisplay(g.rect, g.background, g.style);
    if (!finishDisplay(site, display)) return kElementFailed;
    display->setTag(kValueDisplayTag);
    site.add(display);
    site.editor.valueDisplay = display;
    return kElementBuilt;
}

int ElementCatalogue::buildOptionMenu(const ElementSite& site) {
    DisplayGeometry g;
    int32_t tag = 0;
    CBitmap* active = nullptr;
    if (!readBox(site, g.rect) || !site.integer("id", tag) || !readStyleAndBackground(site, g) ||
        !site.optionalBitmap("bitmap_bk_active", active, nullptr))
        return kElementFailed;
    auto* menu = new COptionMenu(g.rect, &site.editor, tag, g.background, active, g.style);

    const XmlElement* element = site.attributes.element;
    if (element && element->firstChild) {
        const XmlElement* list = element->firstChild;
        while (list && !skin::sameName(list->name, "list")) list = list->nextSibling;
        for (const XmlElement* entry = list ? list->firstChild : nullptr; entry; entry = entry->nextSibling) {
            // An entry without text has nothing to show: it is left out.
            if (skin::sameName(entry->name, "entry") && entry->text) menu->addEntry(entry->text->c_str());
        }
    } else {
        site.editor.fillOptionMenu(menu, tag);
    }
    if (tag >= 0 && tag < site.parameterCount()) {
        site.editor.menuTags.append(tag);
        const float value = site.editor.getInstrument()->parameterValue(tag);
        menu->setValue(value * static_cast<float>(menu->getNbEntries() - 1));
    }
    if (!finishDisplay(site, menu)) return kElementFailed;
    site.add(menu);
    return kElementBuilt;
}

int ElementCatalogue::buildSkinSelector(const ElementSite& site) {
    DisplayGeometry g;
    CBitmap* active = nullptr;
    if (!readBox(site, g.rect) || !readStyleAndBackground(site, g) ||
        !site.optionalBitmap("bitmap_bk_active", active, nullptr))
        return kElementFailed;
    auto* menu = new COptionMenu(g.rect, &site.editor, kSkinSelectorTag, g.background, active, g.style);
    const SkinNameList& names = site.editor.skinNames;
    for (std::size_t i = 0; i < names.count(); ++i) {
        menu->addEntry(skinEntryText(names[i]).c_str());
        // The selector shows the skin on screen.
        if (names[i] == site.context.skinName) menu->setCurrent(static_cast<long>(i));
    }
    if (!finishDisplay(site, menu)) return kElementFailed;
    site.add(menu);
    return kElementBuilt;
}

int ElementCatalogue::buildAbout(const ElementSite& site) {
    CRect r;
    std::string file;
    if (!readBox(site, r) || !site.text("bitmap_pop", file)) return kElementFailed;
    xmlGuiEditor& editor = site.editor;
    if (editor.aboutCount >= kMaxAboutViews) return kElementFailed;
    CBitmap* pop = site.bitmap(file, ElementSite::kButtonBitmapNotFound);
    if (!pop) return kElementFailed;

    CView* view = nullptr;
    const long tag = kAboutTagBase + editor.aboutCount;
    if (editor.aboutCount == 0) {
        view = new CAbout(r, &editor, tag);
    } else {
        const CBitmap* back = editor.getBackgroundBitmap();
        const CCoord backWidth = back ? back->getWidth() : 0;
        const CCoord backHeight = back ? back->getHeight() : 0;
        const CCoord left = (backWidth - pop->getWidth()) / 2;
        const CCoord top = (backHeight - pop->getHeight()) / 2;
        const CRect shown(left, top, left + pop->getWidth(), top + pop->getHeight());
        view = new CSplashScreen(r, &editor, tag, pop, shown, CPoint(0, 0));
    }
    editor.aboutViews[editor.aboutCount++] = view;
    site.add(view);
    return kElementBuilt;
}
