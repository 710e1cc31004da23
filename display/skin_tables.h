#pragma once
// The two skins as constant data: where each tappable area lies, which key it
// produces, how the display's glyphs are placed, and which bitmaps belong to
// the skin. The artwork painter reads the same tables, so the keys it draws
// and the areas that answer the stylus cannot drift apart.
//
// A negative width or height marks a rounded side: both negative, an ellipse;
// only the width, a tall key with rounded top and bottom; only the height, a
// wide key with rounded ends.

#include <cstdint>

constexpr int SkinButtonCount = 37;
constexpr int SkinKeyCount = 32;    // entries 0-31 are keys of the face
constexpr int SkinExcKey = 31;      // EXC, lit while the exchanger is shown
constexpr int SkinDisplayArea = 32; // the whole display
constexpr int SkinFirstExchangerArea =
    33; // amounts of lines 0 and 1, then symbols of lines 0 and 1
constexpr int SkinSchemeCount = 4;
constexpr int SkinExchangerSampleCount = 9;
constexpr int SkinArrowColourCount = 9;

struct SkinTableEntry {
    std::int32_t x;
    std::int32_t y;
    std::int32_t w;
    std::int32_t h;
    std::int32_t code;
};

struct SkinMetrics {
    std::int32_t digitX, digitY;
    std::int32_t digitWidth, digitHeight;
    std::int32_t pointWidth;
    std::int32_t markWidth, markHeight;
    std::int32_t markRow;
    std::int32_t errorMarkX, errorMarkY;
    std::int32_t memoryMarkX, memoryMarkY;
    std::int32_t operatorMarkX, operatorMarkY;
    std::int32_t taxMarkX, taxMarkY;
    std::int32_t fontHeight, fontWeight;
    std::int32_t amountOffsetX, amountOffsetY;
    std::int32_t arrowX, arrowY;
    std::int32_t arrowWidth, arrowHeight;
    std::int32_t schemeRowHeight;
};

struct SkinDefinition {
    SkinTableEntry buttons[SkinButtonCount];
    SkinMetrics metrics;
    // Bitmap resources: the face (also loaded again as the back buffer), the
    // face with every key pressed, and the glyph strip; with their sizes.
    std::int32_t faceId, pressedFaceId, glyphStripId;
    std::int32_t faceWidth, faceHeight;
    std::int32_t glyphStripWidth, glyphStripHeight;
};

inline constexpr SkinDefinition LargeSkinDefinition = {
    {
        {47, 193, 30, 20, 48},    // 0
        {10, 169, 30, 20, 49},    // 1
        {47, 169, 30, 20, 50},    // 2
        {84, 169, 30, 20, 51},    // 3
        {10, 145, 30, 20, 52},    // 4
        {47, 145, 30, 20, 53},    // 5
        {84, 145, 30, 20, 54},    // 6
        {10, 121, 30, 20, 55},    // 7
        {47, 121, 30, 20, 56},    // 8
        {84, 121, 30, 20, 57},    // 9
        {10, 193, 30, 20, 46},    // decimal point
        {84, 193, 30, 20, 61},    // =
        {121, 169, -30, 44, 43},  // + (two rows tall)
        {121, 145, -30, -20, 45}, // -
        {121, 121, -30, -20, 42}, // x
        {121, 97, -30, -20, 47},  // /
        {84, 97, -30, -20, 37},   // %
        {47, 97, -30, -20, 1},    // backspace
        {10, 97, -30, -20, 3},    // CE/C
        {121, 68, 30, 11, 9},     // TAX-
        {84, 68, 30, 11, 8},      // TAX+
        {47, 82, 30, 11, 5},      // MRC
        {84, 82, 30, 11, 6},      // M+
        {121, 82, 30, 11, 7},     // M-
        {10, 68, 30, -11, 11},    // Set
        {10, 82, -14, -12, 2},    // +/-
        {26, 82, -14, -12, 4},    // square root
        {110, 2, 15, 15, 13},     // unlabelled part of the title strip
        {125, 2, 15, 15, 14},     // size
        {140, 2, 15, 15, 15},     // close
        {6, 3, 11, 11, 12},       // window icon
        {47, 68, 30, 11, 10},     // EXC
        {6, 19, 148, 42, -1},     // display
        {44, 21, 108, 18, -1},    // exchanger amount, line 0
        {44, 41, 108, 18, -1},    // exchanger amount, line 1
        {8, 21, 36, 18, -1},      // exchanger symbol, line 0
        {8, 41, 36, 18, -1},      // exchanger symbol, line 1
    },
    {
        7,   36,  // digitX, digitY
        11,  17,  // digitWidth, digitHeight
        2,        // pointWidth
        8,   8,   // markWidth, markHeight
        17,       // markRow
        18,  22,  // error mark
        9,   22,  // memory mark
        140, 22,  // operator mark
        60,  22,  // tax mark
        12,  700, // font height, weight
        0,   0,   // amount offset
        2,   3,   // arrow offset
        7,   12,  // arrow size
        26,       // schemeRowHeight
    },
    104,
    141,
    148,
    160,
    220,
    154,
    104,
};

inline constexpr SkinDefinition SmallSkinDefinition = {
    {
        {32, 131, 20, 13, 48},  {7, 115, 20, 13, 49},   {32, 115, 20, 13, 50},
        {57, 115, 20, 13, 51},  {7, 99, 20, 13, 52},    {32, 99, 20, 13, 53},
        {57, 99, 20, 13, 54},   {7, 83, 20, 13, 55},    {32, 83, 20, 13, 56},
        {57, 83, 20, 13, 57},   {7, 131, 20, 13, 46},   {57, 131, 20, 13, 61},
        {82, 115, -21, 30, 43}, {82, 99, -21, -14, 45}, {82, 83, -21, -14, 42},
        {82, 67, -21, -14, 47}, {57, 67, -21, -14, 37}, {32, 67, -21, -14, 1},
        {7, 67, -21, -14, 3},   {82, 47, 21, 8, 9},     {57, 47, 21, 8, 8},
        {32, 57, 21, 8, 5},     {57, 57, 21, 8, 6},     {82, 57, 21, 8, 7},
        {7, 47, 21, -8, 11},    {7, 57, -9, -9, 2},     {19, 57, -9, -9, 4},
        {79, 2, 9, 9, 13},      {88, 2, 9, 9, 14},      {97, 2, 9, 9, 15},
        {3, 2, 8, 8, 12},       {32, 47, 21, 8, 10},    {5, 13, 100, 29, -1},
        {35, 14, 69, 13, -1},   {35, 28, 69, 13, -1},   {6, 14, 29, 13, -1},
        {6, 28, 29, 13, -1},
    },
    {
        8, 25, 7, 12, 3, 6, 6, 12, 14, 16, 8, 16, 96, 16, 45, 16, 10, 400, 0, 0, 2, 2, 5, 8, 19,
    },
    143,
    142,
    149,
    110,
    150,
    121,
    76,
};
