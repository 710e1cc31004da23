#pragma once
// The face of a skin: the calculator's body, title strip, display window and
// keys, with every key up or (for the pressed face) every key down and the
// EXC label lit.

#include "display/skin_tables.h"
#include "tools/skin-painter/canvas.h"

namespace skinpaint {

void PaintFace(Canvas& canvas, const SkinDefinition& skin, bool large, bool pressed);

// The program's picture, a small calculator, filling the square (x, y, size);
// used for the window icon of the title strip and the program icon. onDark
// gives it a light outline for the dark title strip.
void DrawCalculatorEmblem(cairo_t* cr, double x, double y, double size, bool onDark);

} // namespace skinpaint
