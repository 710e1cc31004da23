#pragma once
// A skin: one picture of the calculator at one size, its four bitmaps, its 37
// tappable areas and the metrics that place the display's glyphs. There are
// two, built once at start; the setting Size picks the one on the window.

#include <cstdint>

#include "display/skin_tables.h"
#include "platform/types.h"

struct SkinBitmap {
    HBITMAP handle = nullptr; // null until loaded
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// One tappable area. Bounds are inclusive window pixels.
class SkinButton {
public:
    SkinButton() = default;
    SkinButton(const SkinButton&) = default;
    SkinButton& operator=(const SkinButton&) = default;
    virtual ~SkinButton() = default;

    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = -1;
    std::int32_t bottom = -1;
    std::int32_t code = 0; // key code; -1 for the display areas
    bool enabled = false;  // a disabled entry never hits and is never drawn
    bool pressed = false;  // drawn from the pressed face
    bool dirty = false;    // to be copied into the back buffer at the next draw
    bool roundX = false;   // the table gave a negative width
    bool roundY = false;   // the table gave a negative height
};

struct SkinLayout {
    SkinBitmap face;
    SkinBitmap pressedFace;
    SkinBitmap glyphStrip;
    SkinBitmap backBuffer;
    SkinButton buttons[SkinButtonCount];

    std::int32_t digitX = 0, digitY = 0;
    std::int32_t digitWidth = 0, digitHeight = 0;
    std::int32_t pointWidth = 0;
    std::int32_t markWidth = 0, markHeight = 0;
    std::int32_t markRow = 0;
    std::int32_t errorMarkX = 0, errorMarkY = 0;
    std::int32_t memoryMarkX = 0, memoryMarkY = 0;
    std::int32_t operatorMarkX = 0, operatorMarkY = 0;
    std::int32_t taxMarkX = 0, taxMarkY = 0;
    std::int32_t fontHeight = 0, fontWeight = 0;
    std::int32_t amountOffsetX = 0, amountOffsetY = 0;
    std::int32_t arrowX = 0, arrowY = 0;
    std::int32_t arrowWidth = 0, arrowHeight = 0;
    std::int32_t schemeRowHeight = 0;
    bool large = false; // built from the large skin's definition
};

// Fills in one button from its table entry; pressed and dirty start clear.
void BuildSkinButton(SkinButton& button, const SkinTableEntry& entry);

// Builds a skin from its table and metrics, with no bitmaps loaded.
void BuildSkin(SkinLayout& skin, const SkinDefinition& definition);

// A skin built from its definition, with no bitmaps loaded.
SkinLayout MakeSkin(const SkinDefinition& definition);

// Size 1 is the large skin; every other value the small one.
const SkinDefinition& SkinDefinitionForSize(int size);
