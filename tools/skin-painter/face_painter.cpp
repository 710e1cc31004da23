/*
 * Draws a whole calculator face on a canvas: body and title strip, sunken display, then every key,
 * either up or down. Geometry comes from the caller's skin table and appearance from a fixed table
 * read with the same index, so the two must stay in step. A key's style picks its colours,
 * lettering and drawing routine; keys, bezel and emblem all get their outlines from one path
 * builder. Ordinary labels go through cairo's fonts, while small labels on the small face are set
 * as exact pixels. Single keys, label colours and the emblem can also be asked for separately.
 */
#include "tools/skin-painter/face_painter.h"
#include "tools/skin-painter/label_font.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace skinpaint {

namespace {

// The style decides the palette, the starting label size, whether the condensed font or pixel
// glyphs are used, and whether PaintFace sends the key to DrawKey or DrawTitleKey. A new style
// needs a decision in each of those places; several have a default branch that would accept it
// silently.
enum class KeyStyle {
    Digit,
    Operator,
    Clear,
    Equals,
    Function,
    Set,
    Exc,
    SmallRound,
    TitleBlank,
    TitleSize,
    TitleClose,
    WindowIcon,
};

// One row per key. Row i describes the key placed by skin.buttons[i], so rows cannot be reordered
// without reordering the skin's entries too. Labels are compared by their text further down, so
// changing a spelling here can also change its size or its replacement sign.
struct KeyLook {
    const char* label;
    KeyStyle style;
};

// What each key of the table shows, by index.
constexpr KeyLook KeyLooks[SkinKeyCount] = {
    {"0", KeyStyle::Digit},           {"1", KeyStyle::Digit},
    {"2", KeyStyle::Digit},           {"3", KeyStyle::Digit},
    {"4", KeyStyle::Digit},           {"5", KeyStyle::Digit},
    {"6", KeyStyle::Digit},           {"7", KeyStyle::Digit},
    {"8", KeyStyle::Digit},           {"9", KeyStyle::Digit},
    {".", KeyStyle::Digit},           {"=", KeyStyle::Equals},
    {"+", KeyStyle::Operator},        {"\u2212", KeyStyle::Operator},
    {"\u00D7", KeyStyle::Operator},   {"\u00F7", KeyStyle::Operator},
    {"%", KeyStyle::Operator},        {"\u25B6", KeyStyle::Operator},
    {"CE/C", KeyStyle::Clear},        {"TAX\u2212", KeyStyle::Function},
    {"TAX+", KeyStyle::Function},     {"MRC", KeyStyle::Function},
    {"M+", KeyStyle::Function},       {"M\u2212", KeyStyle::Function},
    {"Set", KeyStyle::Set},           {"+/\u2212", KeyStyle::SmallRound},
    {"\u221A", KeyStyle::SmallRound}, {"", KeyStyle::TitleBlank},
    {"", KeyStyle::TitleSize},        {"", KeyStyle::TitleClose},
    {"", KeyStyle::WindowIcon},       {"EXC", KeyStyle::Exc},
};

// The colours of a raised key: top and bottom are the ends of the vertical gradient, edge is the
// rim and text the label. The pressed look is derived from these in DrawKey rather than stored.
struct Palette {
    Colour top;
    Colour bottom;
    Colour edge;
    Colour text;
};

// Every style has a result: the title styles leave the switch by break and take the dark slate set
// after it. DrawTitleKey does not use that set; it reaches callers through KeyLabelColour.
Palette PaletteFor(KeyStyle style) {
    switch (style) {
    case KeyStyle::Digit:
        return {Hex(0xF6F4EE), Hex(0xD3CFC5), Hex(0x8A857B), Hex(0x25282D)};
    case KeyStyle::Operator:
    case KeyStyle::SmallRound:
        return {Hex(0x95A0B2), Hex(0x626C7D), Hex(0x3A414D), Hex(0xFFFFFF)};
    case KeyStyle::Clear:
        return {Hex(0xF07458), Hex(0xBF3E29), Hex(0x7A2417), Hex(0xFFFFFF)};
    case KeyStyle::Equals:
        return {Hex(0xF8AE4A), Hex(0xD97810), Hex(0x8C4C08), Hex(0xFFFFFF)};
    case KeyStyle::Function:
        return {Hex(0x6F7786), Hex(0x4A505C), Hex(0x2A2E35), Hex(0xEEF1F5)};
    case KeyStyle::Set:
        return {Hex(0x5B9BE8), Hex(0x2E63B0), Hex(0x1B3C6D), Hex(0xFFFFFF)};
    case KeyStyle::Exc:
        return {Hex(0x6F7786), Hex(0x4A505C), Hex(0x2A2E35), Hex(0xB8A06A)};
    case KeyStyle::TitleBlank:
    case KeyStyle::TitleSize:
    case KeyStyle::TitleClose:
    case KeyStyle::WindowIcon:
        break;
    }
    return {Hex(0x4A515D), Hex(0x323740), Hex(0x1A1D22), Hex(0xE2E6EC)};
}

// Replaces the palette's text colour on a pressed Exc key, in both the drawn label and the colour
// KeyLabelColour reports.
const Colour LitLabel = Hex(0xFFD447);
const Colour TitleColour = Hex(0xCCD4E0);

// A key outline in canvas units with positive sizes. The two flags say which direction is rounded;
// DrawKey takes them from the signs of the table's width and height.
struct Box {
    double x, y, w, h;
    bool roundX, roundY;
};

// The outline of a key: an ellipse, a tall key with half-elliptic ends of a
// third of its width, a wide key with half-round ends, or a rectangle with
// softened corners.
void KeyPath(cairo_t* cr, const Box& b, double cornerRadius) {
    // Clears any current point left by earlier text, since an arc would otherwise be joined to it
    // by a line. The path is only built here; the caller fills, clips or strokes it.
    cairo_new_path(cr);
    // The unit circle is stretched to the box only while the path is built. Restoring the matrix
    // first keeps a later stroke equally wide all round, instead of being stretched with the
    // ellipse.
    if (b.roundX && b.roundY) {
        cairo_save(cr);
        cairo_translate(cr, b.x + b.w / 2, b.y + b.h / 2);
        cairo_scale(cr, b.w / 2, b.h / 2);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        return;
    }
    // For a key 12 wide, a is 6 and k is 4: each end is half an ellipse 12 across and 4 high. The
    // top arc runs left to right and the bottom one right to left, so cairo adds the right side as
    // the joining line and closing the path adds the left.
    if (b.roundX) {
        double a = b.w / 2, k = b.w / 3;
        cairo_save(cr);
        cairo_translate(cr, b.x + a, b.y + k);
        cairo_scale(cr, a, k);
        cairo_arc(cr, 0, 0, 1, M_PI, 2 * M_PI);
        cairo_restore(cr);
        cairo_save(cr);
        cairo_translate(cr, b.x + a, b.y + b.h - k);
        cairo_scale(cr, a, k);
        cairo_arc(cr, 0, 0, 1, 0, M_PI);
        cairo_restore(cr);
        cairo_close_path(cr);
        return;
    }
    // The ends are half circles with a radius of half the height: a box 20 by 10 gets r = 5 and
    // straight edges 10 long. This needs a box at least as wide as it is high, or the ends would
    // cross.
    if (b.roundY) {
        double r = b.h / 2;
        cairo_arc(cr, b.x + b.w - r, b.y + r, r, -M_PI / 2, M_PI / 2);
        cairo_arc(cr, b.x + r, b.y + r, r, M_PI / 2, 3 * M_PI / 2);
        cairo_close_path(cr);
        return;
    }
    // The radius is held to half the shorter side so that opposite corners cannot overlap: a box 3
    // high asked for radius 2 gets 1.5.
    double r = std::min(cornerRadius, std::min(b.w, b.h) / 2);
    cairo_arc(cr, b.x + b.w - r, b.y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, b.x + b.w - r, b.y + b.h - r, r, 0, M_PI / 2);
    cairo_arc(cr, b.x + r, b.y + b.h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, b.x + r, b.y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Sets face, size and rendering options together, and must run before a label is measured as well
// as before it is drawn, because cairo measures with the font currently set. Grey antialiasing
// keeps coloured fringes out of the saved pictures.
void UseFont(cairo_t* cr, double size, bool condensed) {
    cairo_select_font_face(cr, condensed ? "DejaVu Sans Condensed" : "DejaVu Sans",
                           CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    // The context keeps its own copy of the options, so the object can be destroyed straight away.
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

// Centres the ink of a label on (cx, cy), on whole pixels so hinted stems
// stay sharp.
void CentredText(cairo_t* cr, const char* text, double cx, double cy) {
    // The bearings give where the ink starts relative to the pen, so they are taken off to centre
    // the ink rather than the advance. With cx = 20.5, a bearing of 1 and a width of 8, the pen
    // goes to 15.5, rounded to 16.
    cairo_text_extents_t e;
    cairo_text_extents(cr, text, &e);
    double x = std::round(cx - (e.x_bearing + e.width / 2));
    double y = std::round(cy - (e.y_bearing + e.height / 2));
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text);
}

// The starting size for a font label; DrawKey steps it down when the text is too wide. Signs that
// share a style but differ in bulk get sizes of their own: on the large face % starts at 11, where
// the other operators have 15.
double LabelSize(const KeyLook& look, bool large) {
    std::string_view label = look.label;
    switch (look.style) {
    case KeyStyle::Digit:
        if (label == ".")
            return large ? 20 : 13;
        return large ? 13 : 9;
    case KeyStyle::Equals:
        return large ? 15 : 10;
    case KeyStyle::Operator:
        if (label == "\u25B6")
            return large ? 9 : 6.5;
        if (label == "%")
            return large ? 11 : 8;
        return large ? 15 : 10;
    case KeyStyle::Clear:
        return large ? 8.5 : 7;
    case KeyStyle::Function:
    case KeyStyle::Exc:
    case KeyStyle::Set:
        return large ? 8 : 7;
    case KeyStyle::SmallRound:
        if (label == "\u221A")
            return large ? 9.5 : 7;
        return large ? 10 : 7;
    default:
        return large ? 8 : 7;
    }
}

// The plus/minus keys are only nine and fourteen pixels across: there the
// label is set as the single sign, which stays legible.
const char* LabelText(const KeyLook& look, bool) {
    if (std::string_view(look.label) == "+/\u2212")
        return "\u00B1";
    return look.label;
}

// On the small face the labels of the small keys are set in the pixel label
// glyphs: capitals, the pen's signs, five pixels high.
bool PixelLabelled(const KeyLook& look, bool large) {
    // The large face and empty labels never use pixel glyphs. DrawKey and HasPixelLabel both ask
    // here, so what callers are told matches what is drawn.
    if (large || !*look.label)
        return false;
    switch (look.style) {
    case KeyStyle::Clear:
    case KeyStyle::Function:
    case KeyStyle::Set:
    case KeyStyle::Exc:
    case KeyStyle::SmallRound:
        return true;
    default:
        return false;
    }
}

// Gives the spelling for the pixel glyphs: mixed case becomes capitals and the three-character
// sign becomes one. Other labels pass through unchanged, so a new one must already use signs
// DrawLabel can set.
const char* PixelLabelText(const KeyLook& look) {
    std::string_view label = look.label;
    if (label == "Set")
        return "SET";
    if (label == "+/\u2212")
        return "\u00B1";
    return look.label;
}

// Rounds instead of truncating, so a colour made by Hex comes back as the same value even if its
// division by 255 left it a hair low. The clamp keeps each channel within its eight bits.
std::uint32_t Rgb(Colour c) {
    auto channel = [](double v) {
        return std::uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    };
    return (channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b);
}

// The single source for both the pixel labels and KeyLabelColour. Pressing changes only the Exc
// style; the other labels keep their palette colour.
Colour LabelColour(const KeyLook& look, bool pressed) {
    return pressed && look.style == KeyStyle::Exc ? LitLabel : PaletteFor(look.style).text;
}

bool Condensed(const KeyLook& look) {
    return look.style == KeyStyle::Clear || look.style == KeyStyle::Function ||
           look.style == KeyStyle::SmallRound || look.style == KeyStyle::Exc;
}

// One key, kept inside its table rectangle: the pressed face is copied into
// the window rectangle by rectangle, so nothing may spill over the edges.
// Up, the cap sits at the top left with a shadow below and to the right;
// down, it sinks into the shadow's place.
void DrawKey(Canvas& canvas, const SkinTableEntry& entry, const KeyLook& look, bool large,
             bool pressed, bool withLabel = true) {
    cairo_t* cr = canvas.cr();
    // A negative size in the table marks that direction as rounded, and its magnitude is the real
    // size: a width of -14 is a key 14 wide with roundX set.
    const double W = std::abs(entry.w), H = std::abs(entry.h);
    const double shift = pressed ? 1 : 0;
    // The cap is one pixel smaller than its rectangle to leave room for the shadow or the shift.
    // For x = 10 and width 20, a raised cap covers 10 to 29 with its shadow at 11 to 30; pressed,
    // the cap itself covers 11 to 30.
    Box cap{entry.x + shift, entry.y + shift, W - 1, H - 1, entry.w < 0, entry.h < 0};
    const double radius = large ? 3 : 2;
    Palette p = PaletteFor(look.style);

    // The clip holds until the last restore of this function, so shadow, glow and oversized text
    // are all cut at the table rectangle. The restore also puts back the line width and source for
    // the next key.
    cairo_save(cr);
    cairo_rectangle(cr, entry.x, entry.y, W, H);
    cairo_clip(cr);

    if (!pressed) {
        Box shadow = cap;
        shadow.x += 1;
        shadow.y += 1;
        KeyPath(cr, shadow, radius);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
        cairo_fill(cr);
    }

    Colour top = pressed ? Darker(p.top, 0.82) : p.top;
    Colour bottom = pressed ? Darker(p.bottom, 0.9) : p.bottom;
    KeyPath(cr, cap, radius);
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, cap.y, 0, cap.y + cap.h);
    if (pressed) {
        // A sunk key catches the light at the bottom instead of the top.
        cairo_pattern_add_color_stop_rgb(fill, 0, bottom.r, bottom.g, bottom.b);
        cairo_pattern_add_color_stop_rgb(fill, 1, top.r, top.g, top.b);
    } else {
        cairo_pattern_add_color_stop_rgb(fill, 0, top.r, top.g, top.b);
        cairo_pattern_add_color_stop_rgb(fill, 1, bottom.r, bottom.g, bottom.b);
    }
    // The context holds its own reference to the pattern, so it can be destroyed once the fill is
    // done. The fill preserves the path because the rim uses the same outline.
    cairo_set_source(cr, fill);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(fill);

    // A one-pixel rim inside the outline, and a gloss on the upper half.
    cairo_save(cr);
    // The stroke is two units wide and centred on the outline; clipping to that outline hides the
    // outer half and leaves a rim of one. The clip stays on for the gloss or shade below, which
    // therefore cannot leave the cap.
    cairo_clip_preserve(cr);
    cairo_set_line_width(cr, 2);
    SetSource(cr, p.edge, 0.75);
    cairo_stroke(cr);
    if (!pressed) {
        // The gloss fades to nothing at 55 percent of the cap's height, and the gradient stays
        // transparent beyond that, so filling the whole inner box leaves the lower part unchanged.
        cairo_pattern_t* gloss = cairo_pattern_create_linear(0, cap.y, 0, cap.y + cap.h * 0.55);
        cairo_pattern_add_color_stop_rgba(gloss, 0, 1, 1, 1, 0.45);
        cairo_pattern_add_color_stop_rgba(gloss, 1, 1, 1, 1, 0.0);
        Box inner{cap.x + 1, cap.y + 1, cap.w - 2, cap.h - 2, cap.roundX, cap.roundY};
        KeyPath(cr, inner, radius - 1);
        cairo_set_source(cr, gloss);
        cairo_fill(cr);
        cairo_pattern_destroy(gloss);
    } else {
        // The upper rim in shadow sells the depth of a pressed key.
        cairo_pattern_t* shade = cairo_pattern_create_linear(0, cap.y, 0, cap.y + 3);
        cairo_pattern_add_color_stop_rgba(shade, 0, 0, 0, 0, 0.35);
        cairo_pattern_add_color_stop_rgba(shade, 1, 0, 0, 0, 0.0);
        // A plain rectangle is enough here, since the clip still in force trims it to the cap's
        // outline.
        cairo_rectangle(cr, cap.x, cap.y, cap.w, cap.h);
        cairo_set_source(cr, shade);
        cairo_fill(cr);
        cairo_pattern_destroy(shade);
    }
    cairo_restore(cr);

    if (withLabel && PixelLabelled(look, large)) {
        // Exactly one colour, no shadow or glow: every pixel is ink or key.
        DrawLabel(canvas, PixelLabelText(look), cap.x + cap.w / 2, cap.y + cap.h / 2,
                  Rgb(LabelColour(look, pressed)), entry.x, entry.y, int(W), int(H));
    } else if (withLabel && *look.label) {
        const char* label = LabelText(look, large);
        // Shrink a label until it fits its cap with a pixel to spare each side.
        double size = LabelSize(look, large);
        // An ellipse narrows away from its middle, so only 80 percent of its width is offered to
        // the text: 16 of 20, where other shapes would give 17.
        double room = (cap.roundX && cap.roundY) ? cap.w * 0.8 : cap.w - 3;
        UseFont(cr, size, Condensed(look));
        cairo_text_extents_t fit;
        cairo_text_extents(cr, label, &fit);
        // Each step sets the font again before measuring, or the width would never change. The
        // size falls by halves and stops at 5, which guarantees an end; a label still too wide
        // then is cut by the key's clip.
        while (fit.width > room && size > 5) {
            size -= 0.5;
            UseFont(cr, size, Condensed(look));
            cairo_text_extents(cr, label, &fit);
        }
        double cx = cap.x + cap.w / 2, cy = cap.y + cap.h / 2;
        bool lit = pressed && look.style == KeyStyle::Exc;
        if (lit) {
            // The lit label glows: a soft halo first, then the bright text.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    // The middle position is left for the bright text; the eight faint copies
                    // around it overlap into the halo.
                    if (dx == 0 && dy == 0)
                        continue;
                    SetSource(cr, LitLabel, 0.22);
                    CentredText(cr, label, cx + dx, cy + dy);
                }
            SetSource(cr, LitLabel);
        } else {
            // Light labels get a dark shadow, dark labels a light one.
            bool lightText = p.text.r + p.text.g + p.text.b > 1.5;
            // The three channels add up to at most 3, and 1.5 divides light from dark. The digits'
            // 0x25282D gives about 0.48 and gets a light shadow; the Exc text 0xB8A06A gives about
            // 1.76 and gets a dark one.
            if (lightText)
                cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
            else
                cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
            // The shadow goes one pixel lower and must come first, so that the label covers it
            // where they overlap.
            CentredText(cr, label, cx, cy + 1);
            SetSource(cr, p.text);
        }
        CentredText(cr, label, cx, cy);
    }
    cairo_restore(cr);
}

// The shared cap of the size and close buttons. Held down, its gradient turns from light-over-dark
// to dark-over-light. As in DrawKey, the stroke of width 2 is clipped to the outline so that only
// its inner half shows.
void TitleButtonCap(cairo_t* cr, const Box& cap, bool pressed) {
    KeyPath(cr, cap, 2);
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, cap.y, 0, cap.y + cap.h);
    if (pressed) {
        cairo_pattern_add_color_stop_rgb(fill, 0, 0.10, 0.11, 0.13);
        cairo_pattern_add_color_stop_rgb(fill, 1, 0.20, 0.22, 0.25);
    } else {
        cairo_pattern_add_color_stop_rgb(fill, 0, 0.36, 0.39, 0.44);
        cairo_pattern_add_color_stop_rgb(fill, 1, 0.22, 0.24, 0.28);
    }
    cairo_set_source(cr, fill);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(fill);
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// A little window outline: frame, title bar.
void WindowGlyph(cairo_t* cr, double x, double y, double w, double h, double bar, Colour ink,
                 Colour fill) {
    cairo_rectangle(cr, x, y, w, h);
    SetSource(cr, fill);
    cairo_fill(cr);
    cairo_rectangle(cr, x, y, w, bar);
    SetSource(cr, ink);
    cairo_fill(cr);
    // The half-unit inset puts the centre of the one-wide line in the middle of a pixel, so the
    // frame stays crisp when x and y are whole numbers. It reuses the ink source set for the bar.
    cairo_rectangle(cr, x + 0.5, y + 0.5, w - 1, h - 1);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// Draws the keys of the title strip, which have no text. Width and height are used with their
// signs, so unlike DrawKey this needs positive sizes in the table.
void DrawTitleKey(Canvas& canvas, const SkinTableEntry& entry, const KeyLook& look, bool large,
                  bool pressed) {
    cairo_t* cr = canvas.cr();
    const double W = entry.w, H = entry.h;
    const double shift = pressed ? 1 : 0;
    Box cap{entry.x + shift, entry.y + shift, W - 1, H - 1, false, false};
    const Colour ink = Hex(0xE4E8EE);
    const Colour paper = Hex(0x2A2F37);

    cairo_save(cr);
    cairo_rectangle(cr, entry.x, entry.y, W, H);
    cairo_clip(cr);
    switch (look.style) {
    case KeyStyle::TitleBlank:
        // Nothing to see on the strip; held down it shows as a shallow dent.
        if (pressed) {
            // The dent fills the whole table rectangle rather than the shifted cap, because this
            // key has no raised form to sink.
            KeyPath(cr, Box{double(entry.x), double(entry.y), W, H, false, false}, 2);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.28);
            cairo_fill(cr);
        }
        break;
    case KeyStyle::TitleSize:
        TitleButtonCap(cr, cap, pressed);
        if (large) {
            // Two windows, one over the other: this face is the big one.
            WindowGlyph(cr, cap.x + 2, cap.y + 2, 8, 6, 2, ink, paper);
            // Drawn second so that its paper covers the part of the first window beneath it, from
            // 5 to 10 across and 6 to 8 down within the cap.
            WindowGlyph(cr, cap.x + 5, cap.y + 6, 7, 6, 2, ink, paper);
        } else {
            WindowGlyph(cr, cap.x + 1.0, cap.y + 1.0, 6, 6, 2, ink, paper);
        }
        break;
    case KeyStyle::TitleClose: {
        TitleButtonCap(cr, cap, pressed);
        double inset = large ? 4 : 2;
        cairo_set_line_width(cr, large ? 1.8 : 1.2);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        SetSource(cr, ink);
        cairo_move_to(cr, cap.x + inset, cap.y + inset);
        cairo_line_to(cr, cap.x + cap.w - inset, cap.y + cap.h - inset);
        cairo_move_to(cr, cap.x + cap.w - inset, cap.y + inset);
        cairo_line_to(cr, cap.x + inset, cap.y + cap.h - inset);
        cairo_stroke(cr);
        break;
    }
    case KeyStyle::WindowIcon:
        // The emblem is square, so the shorter side of the cap sets its size, and it starts at the
        // cap's top left. The light outline is chosen because the strip behind it is dark.
        DrawCalculatorEmblem(cr, cap.x, cap.y, std::min(cap.w, cap.h), true);
        if (pressed) {
            cairo_rectangle(cr, entry.x, entry.y, W, H);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
            cairo_fill(cr);
        }
        break;
    default:
        break;
    }
    cairo_restore(cr);
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    KeyPath(cr, Box{x, y, w, h, false, false}, r);
}

// Covers the whole canvas, so it has to run before anything else is painted. The strip's height is
// fixed here for each face, and the icon and title buttons in the skin must fit within it.
void PaintBody(Canvas& canvas, const SkinDefinition& skin, bool large) {
    cairo_t* cr = canvas.cr();
    const double W = canvas.width(), H = canvas.height();
    const double titleH = large ? 18 : 12;

    cairo_pattern_t* body = cairo_pattern_create_linear(0, 0, 0, H);
    cairo_pattern_add_color_stop_rgb(body, 0, 0.33, 0.36, 0.42);
    cairo_pattern_add_color_stop_rgb(body, 1, 0.17, 0.19, 0.22);
    cairo_rectangle(cr, 0, 0, W, H);
    cairo_set_source(cr, body);
    cairo_fill(cr);
    cairo_pattern_destroy(body);

    // The title strip, a darker band along the top.
    cairo_pattern_t* strip = cairo_pattern_create_linear(0, 0, 0, titleH);
    cairo_pattern_add_color_stop_rgb(strip, 0, 0.20, 0.22, 0.26);
    cairo_pattern_add_color_stop_rgb(strip, 1, 0.14, 0.15, 0.18);
    cairo_rectangle(cr, 0, 0, W, titleH);
    cairo_set_source(cr, strip);
    cairo_fill(cr);
    cairo_pattern_destroy(strip);
    cairo_rectangle(cr, 0, titleH, W, 1);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.10);
    cairo_fill(cr);

    // Bevelled edge: light along the top and left, dark along the bottom and right.
    cairo_set_line_width(cr, 1);
    // These lines run through the second row and column of pixels; the dark frame stroked last
    // takes the outermost ones.
    cairo_set_source_rgba(cr, 1, 1, 1, 0.18);
    cairo_move_to(cr, 1.5, H - 1);
    cairo_line_to(cr, 1.5, 1.5);
    cairo_line_to(cr, W - 1, 1.5);
    cairo_stroke(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_move_to(cr, W - 1.5, 1);
    cairo_line_to(cr, W - 1.5, H - 1.5);
    cairo_line_to(cr, 1, H - 1.5);
    cairo_stroke(cr);
    cairo_rectangle(cr, 0.5, 0.5, W - 1, H - 1);
    cairo_set_source_rgb(cr, 0.06, 0.07, 0.08);
    cairo_stroke(cr);

    // The name beside the window icon.
    const SkinTableEntry& icon = skin.buttons[30];
    if (!large) {
        // DrawLabel is given a centre, so half the measured width is added to start the title 3
        // pixels after the icon. With an icon at x = 2, 9 wide, and a title 24 wide, the centre is
        // 26 and the text runs from 14 to 38.
        LabelBox title = MeasureLabel(SmallFaceTitle);
        DrawLabel(canvas, SmallFaceTitle, icon.x + icon.w + 3 + title.width / 2.0,
                  icon.y + icon.h / 2.0, Rgb(TitleColour), 0, 0, canvas.width(), int(titleH));
        return;
    }
    UseFont(cr, large ? 10 : 7, false);
    cairo_text_extents_t e;
    cairo_text_extents(cr, "Velmo", &e);
    // Taking off the bearing makes the visible ink, not the pen position, start at the chosen gap
    // from the icon.
    double tx = icon.x + icon.w + (large ? 5 : 3) - e.x_bearing;
    double ty = std::round(icon.y + icon.h / 2.0 - (e.y_bearing + e.height / 2));
    cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
    cairo_move_to(cr, tx, ty + 1);
    cairo_show_text(cr, "Velmo");
    SetSource(cr, TitleColour);
    cairo_move_to(cr, tx, ty);
    cairo_show_text(cr, "Velmo");
}

// The display window sunk into the body: a dark bezel with rounded corners,
// a light lip below it, and the glass, whose corner pixels keep the bezel's
// colour so the display stays rounded when it is repainted.
void PaintDisplayWindow(Canvas& canvas, const SkinDefinition& skin, bool large) {
    cairo_t* cr = canvas.cr();
    const SkinTableEntry& d = skin.buttons[SkinDisplayArea];
    const double ring = 2, radius = large ? 5 : 4;
    // The lip is the same shape as the bezel but one pixel taller. The bezel painted over it hides
    // all but that bottom row, which is why the lip comes first.
    RoundedRect(cr, d.x - ring, d.y - ring, d.w + 2 * ring, d.h + 2 * ring + 1, radius);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.16);
    cairo_fill(cr);
    RoundedRect(cr, d.x - ring, d.y - ring, d.w + 2 * ring, d.h + 2 * ring, radius);
    cairo_set_source_rgb(cr, 0.07, 0.08, 0.09);
    cairo_fill(cr);

    const std::uint32_t glass = 0xCEE7D6;
    // Antialiased corners of the glass over the bezel, then the glass itself
    // set exactly.
    RoundedRect(cr, d.x, d.y, d.w, d.h, 2);
    SetSource(cr, Hex(glass));
    cairo_fill(cr);
    // The blended corner has to be read before FillExact overwrites it. All four corners have the
    // same radius and lie on the same bezel colour, so one sample serves for all.
    std::uint32_t cornerColour = canvas.Pixel(d.x, d.y);
    canvas.FillExact(d.x, d.y, d.w, d.h, glass);
    const int right = d.x + d.w - 1, bottom = d.y + d.h - 1;
    canvas.SetPixel(d.x, d.y, cornerColour);
    canvas.SetPixel(right, d.y, cornerColour);
    canvas.SetPixel(right, bottom, cornerColour);
    canvas.SetPixel(d.x, bottom, cornerColour);
}

} // namespace

// Works on a grid of 16 units whatever the size: at 48 each unit is 3 pixels, and the outline
// grows along with it. The caller's matrix and source are restored at the end, so it can be called
// in the middle of other drawing.
void DrawCalculatorEmblem(cairo_t* cr, double x, double y, double size, bool onDark) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, size / 16.0, size / 16.0);
    // The body in the face's own dark slate, outlined so it shows on light
    // and on dark ground alike.
    RoundedRect(cr, 2.5, 0.5, 11, 15, 2);
    cairo_pattern_t* body = cairo_pattern_create_linear(0, 0, 0, 16);
    cairo_pattern_add_color_stop_rgb(body, 0, 0.42, 0.46, 0.53);
    cairo_pattern_add_color_stop_rgb(body, 1, 0.20, 0.23, 0.27);
    cairo_set_source(cr, body);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(body);
    cairo_set_line_width(cr, 1);
    if (onDark)
        cairo_set_source_rgb(cr, 0.78, 0.81, 0.86);
    else
        cairo_set_source_rgb(cr, 0.06, 0.07, 0.08);
    cairo_stroke(cr);
    // The display.
    cairo_rectangle(cr, 4, 2, 8, 4);
    SetSource(cr, Hex(0xCEE7D6));
    cairo_fill(cr);
    // Keys: a three-by-three grid of light keys, the last one orange.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            // Columns start at 4, 7 and 10 and rows at 7, 10 and 13, each key 2 wide. The last
            // column ends at 12, level with the display's right edge, and the last row at 15,
            // where the outline begins.
            cairo_rectangle(cr, 4 + col * 3, 7 + row * 3, 2, 2);
            SetSource(cr, row == 2 && col == 2 ? Hex(0xF08A1C) : Hex(0xECE9E2));
            cairo_fill(cr);
        }
    cairo_restore(cr);
}

// The index is used in both tables without a check, so it must be from 0 to SkinKeyCount - 1. The
// key always goes to DrawKey, even for a title style, and the canvas's current antialias setting
// is used as it is.
void PaintKey(Canvas& canvas, const SkinDefinition& skin, int index, bool large, bool pressed,
              bool withLabel) {
    DrawKey(canvas, skin.buttons[index], KeyLooks[index], large, pressed, withLabel);
}

std::uint32_t KeyLabelColour(int index, bool pressed) {
    return Rgb(LabelColour(KeyLooks[index], pressed));
}

bool HasPixelLabel(int index, bool large) {
    return PixelLabelled(KeyLooks[index], large);
}

// PaintBody both measures and draws this text, so a change moves its centre to suit. The large
// face sets its own spelling in a font instead.
const char* SmallFaceTitle = "VELMO";

// The body comes first because it covers everything, then the display, then the keys on top. The
// pressed flag applies to all keys at once, giving one complete picture with every key down; body
// and display are painted the same either way.
void PaintFace(Canvas& canvas, const SkinDefinition& skin, bool large, bool pressed) {
    cairo_set_antialias(canvas.cr(), CAIRO_ANTIALIAS_GRAY);
    PaintBody(canvas, skin, large);
    PaintDisplayWindow(canvas, skin, large);
    for (int i = 0; i < SkinKeyCount; ++i) {
        const KeyLook& look = KeyLooks[i];
        switch (look.style) {
        case KeyStyle::TitleBlank:
        case KeyStyle::TitleSize:
        case KeyStyle::TitleClose:
        case KeyStyle::WindowIcon:
            DrawTitleKey(canvas, skin.buttons[i], look, large, pressed);
            break;
        default:
            DrawKey(canvas, skin.buttons[i], look, large, pressed);
            break;
        }
    }
}

} // namespace skinpaint
