#pragma once
// The skin elements the base editor knows, each built from its attributes
// into a control of the editor's frame.
#include "skin/skin_attributes.h"
#include "skin/skin_context.h"

#include <string_view>

class CControl;
class CParamDisplay;
class xmlGuiEditor;
struct ElementSite;

class ElementCatalogue {
public:
    // kElementBuilt, kElementFailed or kElementUnknown (see xml_gui_editor.h).
    static int build(xmlGuiEditor& editor, std::string_view name, const SkinAttributeList& attributes,
                     SkinContext& context);

    static bool applyTextAttributes(xmlGuiEditor& editor, CParamDisplay* control, const SkinAttributeList& attributes,
                                    SkinContext& context, std::string_view objectName);
    static void applyDefaultValue(CControl* control, const SkinAttributeList& attributes, SkinContext& context,
                                  std::string_view objectName);

private:
    // Controls (element_catalogue.cpp).
    static int buildConstants(const ElementSite& site);
    static int buildBackground(const ElementSite& site);
    static int buildUpdate(const ElementSite& site);
    static int buildSlider(const ElementSite& site);
    static int buildKnob(const ElementSite& site);
    static int buildOnOff(const ElementSite& site);
    static int buildSwitch(const ElementSite& site, bool vertical);
    static int buildVSwitch(const ElementSite& site) { return buildSwitch(site, true); }
    static int buildHSwitch(const ElementSite& site) { return buildSwitch(site, false); }
    static int buildKick(const ElementSite& site);
    static int buildVuMeter(const ElementSite& site);
    // Displays, menus and about views (element_displays.cpp).
    static int buildAutoDisplay(const ElementSite& site);
    static int buildDisplay(const ElementSite& site);
    static int buildAnyDisplay(const ElementSite& site);
    static int buildOptionMenu(const ElementSite& site);
    static int buildSkinSelector(const ElementSite& site);
    static int buildAbout(const ElementSite& site);

    // The parameter's current value when the tag is a parameter.
    static void setInitialValue(const ElementSite& site, CControl* control, long tag);
    // Text attributes, with the view released when one was reported.
    static bool finishDisplay(const ElementSite& site, CParamDisplay* display);
};
