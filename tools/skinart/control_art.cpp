/*
 * Paints the skin's control bitmaps with cairo, one public function for each kind of control.
 * Where a control has several frames, they are stacked top to bottom in one canvas, and each loop
 * pass shifts its drawing by the frame index times the frame height. Small helpers for circles,
 * arcs and lines feed larger ones for knobs, button faces and LEDs, so knob strips and rotary
 * selectors share the same knob drawing and the same angle mapping. The helpers paint over what is
 * already there and leave colour and line cap changed on the context, so the order of calls
 * decides the result.
 */
#include "tools/skinart/control_art.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kStartDegrees = 135.0;  // value 0 at 7:30
constexpr double kTurnDegrees = 270.0;   // value 1 at 4:30

double radians(double degrees) { return degrees * kPi / 180.0; }

// Fills with whatever source is current, so it serves the masks as well as the art. The new path
// drops any leftover current point, which cairo_arc would otherwise join to the circle with a
// straight line.
void fillCircle(cairo_t* cr, double cx, double cy, double r) {
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0.0, 2.0 * kPi);
    cairo_fill(cr);
}

// cairo_arc runs towards larger angles, clockwise on screen, and adds full turns to `to` while it
// is below `from`. Ends passed in the wrong order would stroke the rest of the circle instead.
void strokeArc(cairo_t* cr, double cx, double cy, double r, double from, double to, double width) {
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, from, to);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// The ends follow the line cap left on the context: a round cap reaches width / 2 beyond both r0
// and r1.
void radialLine(cairo_t* cr, double cx, double cy, double angle, double r0, double r1, double width) {
    cairo_new_path(cr);
    cairo_move_to(cr, cx + std::cos(angle) * r0, cy + std::sin(angle) * r0);
    cairo_line_to(cr, cx + std::cos(angle) * r1, cy + std::sin(angle) * r1);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// A body lit from the top left.
void shadedCircle(cairo_t* cr, double cx, double cy, double r, const Rgb& colour, double contrast) {
    // The gradient spans the diagonal of the square around the circle, so both end stops lie
    // outside the disc. At the top left rim the blend is at about 0.15, at the bottom right rim
    // about 0.85.
    cairo_pattern_t* p = cairo_pattern_create_linear(cx - r, cy - r, cx + r, cy + r);
    const Rgb top = lighter(colour, contrast), bottom = darker(colour, contrast);
    cairo_pattern_add_color_stop_rgb(p, 0.0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1.0, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, p);
    fillCircle(cr, cx, cy, r);
    // The context holds its own reference to the pattern, so this releases only the one from the
    // create call.
    cairo_pattern_destroy(p);
}

// Three stacked discs, the largest first, fake a blur: the outer ring gets one layer and the
// middle all three. The layers blend rather than add, so alpha 0.35 gives about 0.31 in the
// middle. The 0.6 pixel steps do not scale with the knob.
void softShadow(cairo_t* cr, double cx, double cy, double r, double alpha) {
    for (int i = 3; i >= 1; --i) {
        cairo_set_source_rgba(cr, 0, 0, 0, alpha / 3.0);
        fillCircle(cr, cx, cy, r + 0.6 * i);
    }
}

void valueArcs(cairo_t* cr, const Theme& t, double cx, double cy, double r, double width, double v, bool bipolar) {
    // The knob face of the previous frame leaves round caps behind, which would make the arcs
    // overshoot their end angles.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    setColour(cr, t.knobTrack);
    strokeArc(cr, cx, cy, r, knobAngle(0.0), knobAngle(1.0), width);
    double from = knobAngle(bipolar ? 0.5 : 0.0), to = knobAngle(v);
    // A bipolar knob below its middle needs the swap: v = 0.25 gives from = 270 and to = 202.5
    // degrees, and the lit arc must run from 202.5 up to 270.
    if (to < from) std::swap(from, to);
    // Nothing is lit at v = 0, or at v = 0.5 for a bipolar knob; the track alone shows.
    if (to - from < 1e-6) return;
    // The flat style gets a faint, wider glow, painted first so that the solid arc lies on top of
    // it.
    if (t.knob == KnobStyle::flat) {
        setColour(cr, t.knobArc, 0.22);
        strokeArc(cr, cx, cy, r, from, to, width * 2.4);
    }
    setColour(cr, t.knobArc);
    strokeArc(cr, cx, cy, r, from, to, width);
}

// Lengths are in units of s, where the skirt has a radius of 17. Painting goes from the bottom up:
// shadow, skirt, ridges, dark ring, cap, highlight, pointer.
void skirtedKnob(cairo_t* cr, const Theme& t, double cx, double cy, double s, double angle) {
    const double skirt = 17.0 * s, cap = 12.5 * s;
    softShadow(cr, cx + 0.6 * s, cy + 1.6 * s, skirt, 0.35);
    shadedCircle(cr, cx, cy, skirt, t.knobBody, 0.18);
    // Grip ridges turn with the knob.
    setColour(cr, lighter(t.knobBody, 0.22), 0.7);
    // Twenty ridges stand 18 degrees apart, in the band between the cap and the skirt's edge.
    // Adding `angle` is what makes them move from frame to frame.
    for (int i = 0; i < 20; ++i) radialLine(cr, cx, cy, angle + i * 2.0 * kPi / 20.0, cap + 1.2 * s, skirt - 0.6 * s, 0.9 * s);
    setColour(cr, darker(t.knobBody, 0.5));
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, cap + 0.5 * s, 0.0, 2.0 * kPi);
    cairo_set_line_width(cr, 1.0 * s);
    cairo_stroke(cr);
    shadedCircle(cr, cx, cy, cap, t.knobCap, 0.25);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.10);
    cairo_new_path(cr);
    // The scale turns a unit circle into an ellipse. The path keeps its shape after the restore,
    // and the fill then runs in the normal coordinates. The highlight stays put while the knob
    // turns, as the light does.
    cairo_save(cr);
    cairo_translate(cr, cx - 3.5 * s, cy - 4.5 * s);
    cairo_scale(cr, 6.0 * s, 3.6 * s);
    cairo_arc(cr, 0, 0, 1.0, 0, 2.0 * kPi);
    cairo_restore(cr);
    cairo_fill(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setColour(cr, t.knobPointer);
    // The round cap adds half the width, 1.2 * s, so the tip ends exactly on the skirt's edge:
    // 15.8 + 1.2 = 17.
    radialLine(cr, cx, cy, angle, 4.0 * s, skirt - 1.2 * s, 2.4 * s);
}

// Same units as the skirted knob, but only the pointer depends on `angle`. It stays on the cap:
// its tip reaches 11 + 1.2 = 12.2, inside the cap radius of 13.
void flatKnob(cairo_t* cr, const Theme& t, double cx, double cy, double s, double angle) {
    const double body = 16.0 * s, cap = 13.0 * s;
    softShadow(cr, cx, cy + 1.2 * s, body, 0.5);
    setColour(cr, t.knobBody);
    fillCircle(cr, cx, cy, body);
    shadedCircle(cr, cx, cy, cap, t.knobCap, 0.12);
    setColour(cr, lighter(t.knobCap, 0.18));
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, cap - 0.5 * s, 0.0, 2.0 * kPi);
    cairo_set_line_width(cr, 1.0 * s);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setColour(cr, t.knobPointer);
    radialLine(cr, cx, cy, angle, 5.0 * s, cap - 2.0 * s, 2.4 * s);
}

void knobFace(cairo_t* cr, const Theme& t, double cx, double cy, double s, double angle) {
    if (t.knob == KnobStyle::skirted) skirtedKnob(cr, t, cx, cy, s, angle);
    else flatKnob(cr, t, cx, cy, s, angle);
}

// The cap of a button: a dark bezel and a face lit from above.
void buttonFace(cairo_t* cr, const Theme& t, double x, double y, double w, double h, double radius) {
    setColour(cr, darker(t.buttonCap, 0.55));
    roundedRect(cr, x, y, w, h, radius);
    cairo_fill(cr);
    // The gradient is in canvas coordinates, so it has to start at this button's own y; otherwise
    // the lower frame of a strip would get only the end colour.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
    const Rgb top = lighter(t.buttonCap, 0.16), bottom = darker(t.buttonCap, 0.22);
    cairo_pattern_add_color_stop_rgb(p, 0.0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1.0, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, p);
    // Inset by one pixel with the radius reduced by one, which keeps the bezel equally wide round
    // the corners.
    roundedRect(cr, x + 1, y + 1, w - 2, h - 2, radius - 1);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.12);
    cairo_new_path(cr);
    // The light line stops short by `radius` at both ends to stay off the rounded corners.
    cairo_move_to(cr, x + radius, y + 1.5);
    cairo_line_to(cr, x + w - radius, y + 1.5);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
}

void led(cairo_t* cr, const Theme& t, double x, double y, double w, double h, bool on) {
    if (on) {
        // The halo reaches 2 pixels beyond the LED on each side and goes down first, so the lit
        // bar covers its middle.
        setColour(cr, t.ledOn, 0.30);
        roundedRect(cr, x - 2, y - 2, w + 4, h + 4, (h + 4) / 2);
        cairo_fill(cr);
    }
    setColour(cr, on ? t.ledOn : t.ledOff);
    roundedRect(cr, x, y, w, h, h / 2);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, on ? 0.45 : 0.10);
    roundedRect(cr, x + 1, y + 0.5, w - 2, h / 2, h / 4);
    cairo_fill(cr);
}

} // namespace

// Linear in v and not clamped: 0 gives 135 degrees, 0.5 gives 270 (straight up, since cairo's y
// axis points down) and 1 gives 405, the same direction as 45.
double knobAngle(double v) { return radians(kStartDegrees + kTurnDegrees * v); }

std::unique_ptr<Canvas> drawKnobStrip(const Theme& t, int size, int frames, bool bipolar) {
    auto art = std::make_unique<Canvas>(size, size * frames);
    cairo_t* cr = art->cr();
    // The whole strip starts in the panel colour, so the soft edges of the arcs and shadows blend
    // into it.
    setColour(cr, t.panel);
    cairo_paint(cr);
    // Knob dimensions are designed for a 48 pixel frame, where s is 1; a 96 pixel frame doubles
    // them.
    const double s = size / 48.0, c = size / 2.0;
    // The mask collects one full disc per frame, and keyOutside gets it once after the loop. Its
    // source colour is set once because nothing else draws on that context.
    Mask mask(size, size * frames);
    cairo_set_source_rgba(mask.cr(), 0, 0, 0, 1);
    for (int f = 0; f < frames; ++f) {
        // Dividing by frames - 1 puts the last frame exactly on 1: five frames give 0, 0.25, 0.5,
        // 0.75 and 1. A single frame shows 0 instead of dividing by zero.
        const double v = frames > 1 ? double(f) / double(frames - 1) : 0.0;
        const double cy = f * size + c;
        valueArcs(cr, t, c, cy, c - 2.5 * s, 3.0 * s, v, bipolar);
        knobFace(cr, t, c, cy, s, knobAngle(v));
        fillCircle(mask.cr(), c, cy, c);
    }
    art->keyOutside(mask.surface());
    return art;
}

std::unique_ptr<Canvas> drawLedButton(const Theme& t, int width, int height) {
    auto art = std::make_unique<Canvas>(width, height * 2);
    cairo_t* cr = art->cr();
    setColour(cr, t.panel);
    cairo_paint(cr);
    Mask mask(width, height * 2);
    cairo_set_source_rgba(mask.cr(), 0, 0, 0, 1);
    for (int f = 0; f < 2; ++f) {
        const double y = f * height;
        setColour(cr, Rgb{}, 0.25);
        // The shadow ends at the bottom of the frame and the face one pixel higher, so a dark line
        // remains visible below the button.
        roundedRect(cr, 0.5, y + 1.0, width - 1.0, height - 1.0, 3.5);
        cairo_fill(cr);
        buttonFace(cr, t, 0.5, y + 0.5, width - 1.0, height - 1.5, 3.0);
        const double lw = std::round(width * 0.46), lh = 4.0;
        led(cr, t, (width - lw) / 2.0, y + (height - lh) / 2.0 - 0.5, lw, lh, f == 1);
        roundedRect(mask.cr(), 0.0, y, width, height, 3.5);
        cairo_fill(mask.cr());
    }
    art->keyOutside(mask.surface());
    return art;
}

std::unique_ptr<Canvas> drawHeaderButton(const Theme& t, int width, int height) {
    auto art = std::make_unique<Canvas>(width, height * 2);
    cairo_t* cr = art->cr();
    for (int f = 0; f < 2; ++f) {
        const bool on = f == 1;
        const double y = f * height;
        setColour(cr, darker(t.buttonCap, 0.6));
        // Filling the full rectangle first gives the rounded corners an opaque colour, so this
        // strip needs no mask.
        cairo_rectangle(cr, 0, y, width, height);
        cairo_fill(cr);
        buttonFace(cr, t, 0.5, y + 0.5, width - 1.0, height - 1.0, 2.0);
        const double r = 2.5, cx = 6.5, cy = y + height / 2.0;
        if (on) {
            setColour(cr, t.ledOn, 0.35);
            // No new path is needed here, because cairo_fill and cairo_stroke clear the path they
            // have painted.
            cairo_arc(cr, cx, cy, r + 1.8, 0, 2.0 * kPi);
            cairo_fill(cr);
        }
        setColour(cr, on ? t.ledOn : t.ledOff);
        cairo_arc(cr, cx, cy, r, 0, 2.0 * kPi);
        cairo_fill(cr);
        TextStyle style{8.0, true, 0.4};
        setColour(cr, on ? lighter(t.ledOn, 0.55) : t.selectorDim);
        drawText(cr, "ON", style, cx + r + 3.5, cy, TextAlign::left);
    }
    return art;
}

std::unique_ptr<Canvas> drawToggle(const Theme& t, int width, int height) {
    auto art = std::make_unique<Canvas>(width, height * 2);
    cairo_t* cr = art->cr();
    setColour(cr, t.panel);
    cairo_paint(cr);
    // Only the lever scales with the height, 18 pixels for a height of 50. The plate and nut below
    // have fixed pixel sizes.
    const double cx = width / 2.0, lever = height * 0.36;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int f = 0; f < 2; ++f) {
        const double cy = f * height + height / 2.0;
        // Angles grow clockwise with y pointing down, so -1 turns the lever to -90 degrees, which
        // is up.
        const double direction = f == 1 ? -1.0 : 1.0;  // on: lever up
        // Mounting plate and nut.
        setColour(cr, Rgb{}, 0.22);
        roundedRect(cr, cx - 9.0, cy - 15.0 + 1.0, 18.0, 30.0, 4.0);
        cairo_fill(cr);
        setColour(cr, darker(t.buttonCap, 0.3));
        roundedRect(cr, cx - 9.0, cy - 15.0, 18.0, 30.0, 4.0);
        cairo_fill(cr);
        setColour(cr, lighter(t.buttonCap, 0.1));
        roundedRect(cr, cx - 8.0, cy - 14.0, 16.0, 28.0, 3.0);
        cairo_fill(cr);
        shadedCircle(cr, cx, cy, 6.5, lighter(t.knobCap, 0.35), 0.35);
        setColour(cr, darker(t.knobBody, 0.2));
        fillCircle(cr, cx, cy, 3.5);
        // The lever, its shadow first.
        setColour(cr, Rgb{}, 0.35);
        radialLine(cr, cx + 1.0, cy + 1.5, direction * kPi / 2.0, 0.0, lever, 4.6);
        setColour(cr, t.knobPointer);
        radialLine(cr, cx, cy, direction * kPi / 2.0, 0.0, lever, 4.2);
        shadedCircle(cr, cx, cy + direction * lever, 3.6, t.knobPointer, 0.25);
    }
    return art;
}

std::unique_ptr<Canvas> drawSelectorStrip(const Theme& t, int size, const std::vector<std::string>& names,
                                          const std::string& caption) {
    const int n = int(names.size());
    auto art = std::make_unique<Canvas>(size, size * n);
    cairo_t* cr = art->cr();
    setColour(cr, t.panel);
    cairo_paint(cr);
    const double c = size / 2.0;
    // Radii grow outwards from the knob. A size of 100 gives a knob of 20, ticks from 23 to 27 and
    // label centres at 36.
    const double knob = size * 0.2, tickIn = knob + 3.0, tickOut = knob + 7.0, labelRadius = knob + 16.0;
    // The skirt is 17 units wide in radius, so this scale makes it exactly `knob` pixels.
    const double s = knob / 17.0;
    const TextStyle labelStyle{9.0, true, 0.0};
    for (int f = 0; f < n; ++f) {
        const double cy = f * size + c;
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // Every frame repeats all ticks and labels; only the lit one differs. Four names sit at
        // 135, 225, 315 and 405 degrees.
        for (int k = 0; k < n; ++k) {
            const double angle = knobAngle(n > 1 ? double(k) / double(n - 1) : 0.0);
            const bool lit = k == f;
            setColour(cr, lit ? t.selectorLit : t.selectorDim);
            radialLine(cr, c, cy, angle, tickIn, tickOut, lit ? 2.0 : 1.2);
            drawText(cr, names[k], labelStyle, c + std::cos(angle) * labelRadius,
                     cy + std::sin(angle) * labelRadius, TextAlign::centre);
        }
        setColour(cr, t.label);
        // The caption fits in the quarter turn at the bottom that the positions leave free.
        drawText(cr, caption, TextStyle{8.0, true, 1.0}, c, cy + labelRadius + 1.0, TextAlign::centre);
        knobFace(cr, t, c, cy, s, knobAngle(n > 1 ? double(f) / double(n - 1) : 0.0));
    }
    return art;
}

std::unique_ptr<Canvas> drawMenuButton(const Theme& t, int width, int height, bool open) {
    auto art = std::make_unique<Canvas>(width, height);
    cairo_t* cr = art->cr();
    Mask mask(width, height);
    // Mask and outline use the same shape, both without antialiasing, so they cover the same
    // pixels and no half-covered edge is left between them.
    cairo_set_antialias(mask.cr(), CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgba(mask.cr(), 0, 0, 0, 1);
    roundedRect(mask.cr(), 0, 0, width, height, 4.0);
    cairo_fill(mask.cr());
    // The outline is drawn hard-edged so no fringe of another colour shows on the title bar.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    setColour(cr, darker(t.menuFace, 0.6));
    roundedRect(cr, 0, 0, width, height, 4.0);
    cairo_fill(cr);
    // The face and the arrow lie inside the outline, where soft edges only blend with its colour.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 1, 0, height - 1);
    const Rgb face = open ? lighter(t.menuFace, 0.08) : t.menuFace;
    // An open button reverses the gradient, dark at the top, so that it looks pressed in.
    const Rgb top = open ? darker(face, 0.2) : lighter(face, 0.14), bottom = open ? lighter(face, 0.06) : darker(face, 0.25);
    cairo_pattern_add_color_stop_rgb(p, 0.0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1.0, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, p);
    roundedRect(cr, 1, 1, width - 2, height - 2, 3.0);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // The arrow says it opens a list.
    const double ax = width - 11.0, ay = height / 2.0;
    setColour(cr, t.menuText, 0.85);
    cairo_new_path(cr);
    if (open) {
        cairo_move_to(cr, ax - 3.5, ay + 2.0);
        cairo_line_to(cr, ax + 3.5, ay + 2.0);
        cairo_line_to(cr, ax, ay - 2.0);
    } else {
        cairo_move_to(cr, ax - 3.5, ay - 2.0);
        cairo_line_to(cr, ax + 3.5, ay - 2.0);
        cairo_line_to(cr, ax, ay + 2.0);
    }
    cairo_close_path(cr);
    cairo_fill(cr);
    art->keyOutside(mask.surface());
    return art;
}
