#pragma once
// Which glyph-strip cells make up the calculator display: the digits of the
// padded number and the indicator marks, each as one copy from the strip to
// the display. Worked out apart from any drawing surface so that the layout
// can be checked on its own.

#include <cstdint>
#include <string_view>

#include "display/skin.h"

struct GlyphCopy {
    int sourceX;
    int sourceY;
    int width;
    int height;
    int destX;
    int destY;
};

// What the calculator display shows, as read from the engine and settings.
struct CalculatorView {
    std::u16string_view paddedText; // 14 characters, see DisplayNumber::PaddedText
    bool error = false;
    bool memoryFull = false;
    std::int32_t state = 0;
    std::int32_t pendingOp = 0;
    std::int32_t lastKey = 0;
    std::int32_t taxState = 0;
    int scheme = 0;         // ScreenColor, 0-3
    bool largeSkin = false; // the large skin's tax marks are two pixels narrower
};

// Indicator cells of the strip's mark row.
constexpr int MarkCellError = 0;
constexpr int MarkCellMemory = 1;
constexpr int MarkCellEquals = 2;
constexpr int MarkCellPercent = 3;
constexpr int MarkCellDivide = 4;
constexpr int MarkCellMultiply = 5;
constexpr int MarkCellMinus = 6;
constexpr int MarkCellPlus = 7;
constexpr int MarkCellPlusTax = 7;
constexpr int MarkCellMinusTax = 11;
constexpr int MarkCellTaxAmount = 12;

// Digit-row cells besides the digits 0-9.
constexpr int DigitCellBlank = 10;
constexpr int DigitCellMinus = 11;
constexpr int DigitCellPoint = 12;

struct GlyphPlan {
    GlyphCopy copies[24];
    int count = 0;
};

// The copies, in drawing order: the number, then memory, then the error mark
// alone or the operator/result and tax marks.
GlyphPlan PlanCalculatorGlyphs(const SkinLayout& skin, const CalculatorView& view);
