#pragma once
// The glyph strip of a skin: one band per colour scheme, each with the digit
// cells, the indicator marks and the colour samples the display reads back.

#include "display/skin_tables.h"
#include "tools/skin-painter/canvas.h"

namespace skinpaint {

void PaintGlyphStrip(Canvas& canvas, const SkinDefinition& skin, bool large);

} // namespace skinpaint
