#pragma once
// The look of one shipped skin: its colours and the few style choices that
// set the two skins apart.
#include "tools/skinart/art_canvas.h"

#include <string>

enum class BackdropStyle { walnut, slate };  // wood grain, or a plain dark plate
enum class KnobStyle { skirted, flat };      // bakelite knob, or a flat cap in a lit ring
enum class HeaderStyle { filled, underlined };

struct SectionTints {
    Rgb strings, brass, bass, monitor, envelope, tone, output, chorus, phaser, reverb;
};

struct Theme {
    std::string name;
    BackdropStyle backdrop = BackdropStyle::walnut;
    KnobStyle knob = KnobStyle::skirted;
    HeaderStyle header = HeaderStyle::filled;

    Rgb backdropTop, backdropBottom, grain;
    Rgb logo, logoSub;
    Rgb panel, panelEdge, panelHighlight;
    Rgb headerText;
    SectionTints tints;
    Rgb label;  // control names on the panels
    Rgb well, wellEdge;

    Rgb knobBody, knobCap, knobPointer, knobTrack, knobArc;
    Rgb buttonCap, ledOff, ledOn;
    Rgb selectorLit, selectorDim;
    Rgb menuFace, menuText;
};

// "skin" (the default) and "dark".
bool themeNamed(const std::string& name, Theme& theme);
