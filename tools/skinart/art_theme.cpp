#include "tools/skinart/art_theme.h"

namespace {

// Ivory panels on walnut, black bakelite knobs with orange value arcs.
Theme defaultTheme() {
    Theme t;
    t.name = "skin";
    t.backdrop = BackdropStyle::walnut;
    t.knob = KnobStyle::skirted;
    t.header = HeaderStyle::filled;
    t.backdropTop = hexColour(0x4A3326);
    t.backdropBottom = hexColour(0x2B1C15);
    t.grain = hexColour(0x1E130E);
    t.logo = hexColour(0xF3E6C8);
    t.logoSub = hexColour(0xC9A77C);
    t.panel = hexColour(0xECE4D0);
    t.panelEdge = hexColour(0xA8997A);
    t.panelHighlight = hexColour(0xFBF7EC);
    t.headerText = hexColour(0xFFF8EA);
    t.tints = SectionTints{hexColour(0x8E2F3A), hexColour(0xB0701F), hexColour(0x47683A), hexColour(0x4B4540),
                           hexColour(0x2F5373), hexColour(0x2F6B6A), hexColour(0x5E4331), hexColour(0x60407E),
                           hexColour(0x8C6A1C), hexColour(0x3B5675)};
    t.label = hexColour(0x3B3027);
    t.well = hexColour(0x2A221D);
    t.wellEdge = hexColour(0x8F836B);
    t.knobBody = hexColour(0x2A2522);
    t.knobCap = hexColour(0x3C3632);
    t.knobPointer = hexColour(0xF5EBD6);
    t.knobTrack = hexColour(0xD3C8AE);
    t.knobArc = hexColour(0xD0661E);
    t.buttonCap = hexColour(0x3E3832);
    t.ledOff = hexColour(0x5C2620);
    t.ledOn = hexColour(0xFF5533);
    t.selectorLit = hexColour(0xB8461A);
    t.selectorDim = hexColour(0x7D7163);
    t.menuFace = hexColour(0x2E231C);
    t.menuText = hexColour(0xF0DDBA);
    return t;
}

// Graphite panels on a black plate, flat knobs in cyan rings.
Theme darkTheme() {
    Theme t;
    t.name = "dark";
    t.backdrop = BackdropStyle::slate;
    t.knob = KnobStyle::flat;
    t.header = HeaderStyle::underlined;
    t.backdropTop = hexColour(0x1B1E24);
    t.backdropBottom = hexColour(0x0E1014);
    t.grain = hexColour(0x000000);
    t.logo = hexColour(0xE6EDF5);
    t.logoSub = hexColour(0x5FB8D0);
    t.panel = hexColour(0x23272E);
    t.panelEdge = hexColour(0x383E48);
    t.panelHighlight = hexColour(0x2E333C);
    t.headerText = hexColour(0xDDE4EC);
    t.tints = SectionTints{hexColour(0xE0607A), hexColour(0xE8A23C), hexColour(0x7CC46A), hexColour(0x8D97A5),
                           hexColour(0x5AA0E8), hexColour(0x3CC8C0), hexColour(0xC9B08A), hexColour(0xB07CE8),
                           hexColour(0xE0C04A), hexColour(0x6F8FE8)};
    t.label = hexColour(0xA7B0BD);
    t.well = hexColour(0x0B0D10);
    t.wellEdge = hexColour(0x3A404A);
    t.knobBody = hexColour(0x15171B);
    t.knobCap = hexColour(0x3A3F48);
    t.knobPointer = hexColour(0xF2F6FA);
    t.knobTrack = hexColour(0x343943);
    t.knobArc = hexColour(0x38C6EA);
    t.buttonCap = hexColour(0x30353D);
    t.ledOff = hexColour(0x17363F);
    t.ledOn = hexColour(0x5BE3FF);
    t.selectorLit = hexColour(0x5BE3FF);
    t.selectorDim = hexColour(0x6B7380);
    t.menuFace = hexColour(0x272B33);
    t.menuText = hexColour(0xD8E0EA);
    return t;
}

} // namespace

bool themeNamed(const std::string& name, Theme& theme) {
    if (name == "skin") theme = defaultTheme();
    else if (name == "dark") theme = darkTheme();
    else return false;
    return true;
}
