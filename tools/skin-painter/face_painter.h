#pragma once
// The face of a skin: the calculator's body, title strip, display window and
// keys, with every key up or (for the pressed face) every key down and the
// EXC label lit.

#include <cstdint>

#include "display/skin_tables.h"
#include "tools/skin-painter/canvas.h"

namespace skinpaint {

void PaintFace(Canvas& canvas, const SkinDefinition& skin, bool large, bool pressed);

// One key (index into the button table, not a title-strip key) as PaintFace
// draws it, over what the canvas holds; without its label, to see what the
// label adds.
void PaintKey(Canvas& canvas, const SkinDefinition& skin, int index, bool large, bool pressed,
              bool withLabel);
// Whether a key's label is set in the pixel label glyphs, and in what colour.
bool HasPixelLabel(int index, bool large);
std::uint32_t KeyLabelColour(int index, bool pressed);
// The small face's title, set in the pixel label glyphs.
extern const char* SmallFaceTitle;

// The program's picture, a small calculator, filling the square (x, y, size);
// used for the window icon of the title strip and the program icon. onDark
// gives it a light outline for the dark title strip.
void DrawCalculatorEmblem(cairo_t* cr, double x, double y, double size, bool onDark);

} // namespace skinpaint
