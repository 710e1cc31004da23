/*
 * Checks the tables behind the two calculator skins without loading bitmaps. Both layouts are
 * built once at namespace scope and only read afterwards, so the tests share them and do not
 * depend on each other's order. Some tests compare metrics, key codes and converted table entries
 * with literal numbers, which must follow a deliberate change to a skin. The geometry test checks
 * relations instead, such as keys not overlapping, and these must survive such a change.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "display/hit_test.h"
#include "display/skin.h"

namespace {

// The two skins as the program builds them.
const SkinLayout LargeSkin = MakeSkin(LargeSkinDefinition);
const SkinLayout SmallSkin = MakeSkin(SmallSkinDefinition);

// The pointer to member lets one loop read the same field from both layouts, so a further metric
// needs only a new row in the table.
struct MetricCase {
    const char* name;
    std::int32_t SkinLayout::*field;
    std::int32_t large;
    std::int32_t small;
};

const MetricCase Metrics[] = {
    {"digitX", &SkinLayout::digitX, 7, 8},
    {"digitY", &SkinLayout::digitY, 36, 25},
    {"digitWidth", &SkinLayout::digitWidth, 11, 7},
    {"digitHeight", &SkinLayout::digitHeight, 17, 12},
    {"pointWidth", &SkinLayout::pointWidth, 2, 3},
    {"markWidth", &SkinLayout::markWidth, 8, 6},
    {"markHeight", &SkinLayout::markHeight, 8, 6},
    {"markRow", &SkinLayout::markRow, 17, 12},
    {"errorMarkX", &SkinLayout::errorMarkX, 18, 14},
    {"errorMarkY", &SkinLayout::errorMarkY, 22, 16},
    {"memoryMarkX", &SkinLayout::memoryMarkX, 9, 8},
    {"memoryMarkY", &SkinLayout::memoryMarkY, 22, 16},
    {"operatorMarkX", &SkinLayout::operatorMarkX, 140, 96},
    {"operatorMarkY", &SkinLayout::operatorMarkY, 22, 16},
    {"taxMarkX", &SkinLayout::taxMarkX, 60, 45},
    {"taxMarkY", &SkinLayout::taxMarkY, 22, 16},
    {"fontHeight", &SkinLayout::fontHeight, 12, 10},
    {"fontWeight", &SkinLayout::fontWeight, 700, 400},
    {"amountOffsetX", &SkinLayout::amountOffsetX, 0, 0},
    {"amountOffsetY", &SkinLayout::amountOffsetY, 0, 0},
    {"arrowX", &SkinLayout::arrowX, 2, 2},
    {"arrowY", &SkinLayout::arrowY, 3, 2},
    {"arrowWidth", &SkinLayout::arrowWidth, 7, 5},
    {"arrowHeight", &SkinLayout::arrowHeight, 12, 8},
    {"schemeRowHeight", &SkinLayout::schemeRowHeight, 26, 19},
};

TEST(Skins, MetricsOfBothSkins) {
    for (const MetricCase& m : Metrics) {
        EXPECT_EQ(LargeSkin.*m.field, m.large) << m.name << " (large)";
        EXPECT_EQ(SmallSkin.*m.field, m.small) << m.name << " (small)";
    }
}

// The program's own pair of skins answers to sizes the same way
// (shell/tests/velmo_app_test.cpp).
TEST(Skins, SizeOnePicksTheLargeSkinAndEveryOtherValueTheSmall) {
    EXPECT_EQ(SkinDefinitionForSize(1).faceWidth, 160);
    EXPECT_EQ(SkinDefinitionForSize(1).faceHeight, 220);
    EXPECT_EQ(SkinDefinitionForSize(2).faceWidth, 110);
    EXPECT_EQ(SkinDefinitionForSize(0).faceHeight, 150);
}

TEST(Skins, BuiltWithoutBitmaps) {
    for (const SkinLayout* skin : {&LargeSkin, &SmallSkin}) {
        EXPECT_EQ(skin->face.handle, nullptr);
        EXPECT_EQ(skin->pressedFace.handle, nullptr);
        EXPECT_EQ(skin->glyphStrip.handle, nullptr);
        EXPECT_EQ(skin->backBuffer.handle, nullptr);
    }
}

// Negative sizes in the table become rounded flags and positive bounds.
TEST(Skins, TableEntryBecomesInclusiveBoundsAndRoundFlags) {
    struct Case {
        SkinTableEntry entry;
        SkinButton expect;
    };
    // Sets only what a table entry determines. The enabled, pressed and dirty flags are not
    // compared with this object; the loop below checks them directly.
    auto button = [](int l, int t, int r, int b, int code, bool rx, bool ry) {
        SkinButton k;
        k.left = l;
        k.top = t;
        k.right = r;
        k.bottom = b;
        k.code = code;
        k.roundX = rx;
        k.roundY = ry;
        return k;
    };
    // Right and bottom are the last pixels inside: 47 + 30 - 1 = 76 and 193 + 20 - 1 = 212. A
    // negative size counts by its magnitude, so -30 from 121 ends at 121 + 30 - 1 = 150 and sets
    // roundX.
    const Case cases[] = {
        {{47, 193, 30, 20, 48}, button(47, 193, 76, 212, 48, false, false)},
        {{121, 169, -30, 44, 43}, button(121, 169, 150, 212, 43, true, false)},
        {{121, 145, -30, -20, 45}, button(121, 145, 150, 164, 45, true, true)},
        {{10, 68, 30, -11, 11}, button(10, 68, 39, 78, 11, false, true)},
        {{6, 19, 148, 42, -1}, button(6, 19, 153, 60, -1, false, false)},
    };
    for (const Case& c : cases) {
        SkinButton k;
        // Both flags start out set, so the checks below prove that BuildSkinButton clears them.
        k.pressed = true;
        k.dirty = true;
        BuildSkinButton(k, c.entry);
        EXPECT_EQ(k.left, c.expect.left);
        EXPECT_EQ(k.top, c.expect.top);
        EXPECT_EQ(k.right, c.expect.right);
        EXPECT_EQ(k.bottom, c.expect.bottom);
        EXPECT_EQ(k.code, c.expect.code);
        EXPECT_EQ(k.roundX, c.expect.roundX);
        EXPECT_EQ(k.roundY, c.expect.roundY);
        EXPECT_TRUE(k.enabled);
        EXPECT_FALSE(k.pressed);
        EXPECT_FALSE(k.dirty);
    }
}

// The keys produce each code of the keypad exactly once, in table order.
TEST(Skins, EveryKeyCodeOnceAndDisplayAreasWithout) {
    // The position matters as well as the value: the hit tests pick buttons by index, such as 13
    // for code 45 and 24 for code 11.
    const int codes[SkinButtonCount] = {48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 46, 61, 43,
                                        45, 42, 47, 37, 1,  3,  9,  8,  5,  6,  7,  11, 2,
                                        4,  13, 14, 15, 12, 10, -1, -1, -1, -1, -1};
    for (const SkinLayout* skin : {&LargeSkin, &SmallSkin}) {
        std::set<int> seen;
        for (int i = 0; i < SkinButtonCount; ++i) {
            EXPECT_EQ(skin->buttons[i].code, codes[i]) << "entry " << i;
            EXPECT_TRUE(skin->buttons[i].enabled) << "entry " << i;
            // The areas after the keys share the code -1, so they must stay out of the duplicate
            // check.
            if (i < SkinKeyCount) {
                EXPECT_TRUE(seen.insert(skin->buttons[i].code).second) << "entry " << i;
            }
        }
    }
}

// Bounds are inclusive, hence <=: boxes that end and start at column 76 share a pixel, while 76
// and 77 are only neighbours. Rounding is ignored, so whole boxes must be disjoint.
bool Overlap(const SkinButton& a, const SkinButton& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

bool Inside(const SkinButton& inner, const SkinButton& outer) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

// The face is drawn and copied key by key, so no two keys may share a pixel,
// every key lies on the face, the display keeps clear of the keys and holds
// the exchanger areas and the whole digit row.
TEST(Skins, GeometryFitsTogether) {
    for (int size : {1, 2}) {
        const SkinLayout& skin = size == 1 ? LargeSkin : SmallSkin;
        const SkinDefinition& def = SkinDefinitionForSize(size);
        SkinButton face;
        // Going through BuildSkinButton gives the face the same inclusive bounds as the keys: 160
        // by 220 becomes 0..159 and 0..219.
        BuildSkinButton(face, {0, 0, def.faceWidth, def.faceHeight, 0});
        const SkinButton& display = skin.buttons[SkinDisplayArea];
        for (int i = 0; i < SkinKeyCount; ++i) {
            EXPECT_TRUE(Inside(skin.buttons[i], face)) << "key " << i << " size " << size;
            EXPECT_FALSE(Overlap(skin.buttons[i], display)) << "key " << i << " size " << size;
            for (int j = i + 1; j < SkinKeyCount; ++j)
                EXPECT_FALSE(Overlap(skin.buttons[i], skin.buttons[j]))
                    << "keys " << i << " and " << j << " size " << size;
        }
        for (int i = SkinFirstExchangerArea; i < SkinButtonCount; ++i)
            EXPECT_TRUE(Inside(skin.buttons[i], display)) << "area " << i << " size " << size;

        // Last column of the digit row, thirteen digit cells and one point: 7 + 13 * 11 + 2 - 1 =
        // 151 for large, 8 + 13 * 7 + 3 - 1 = 101 for small. The strict comparisons below keep the
        // row off the display's outermost pixels.
        int digitsRight = skin.digitX + 13 * skin.digitWidth + skin.pointWidth - 1;
        EXPECT_GT(skin.digitX, display.left);
        EXPECT_LT(digitsRight, display.right);
        EXPECT_GT(skin.digitY, display.top);
        EXPECT_LT(skin.digitY + skin.digitHeight - 1, display.bottom);
        // The marks must end within one scheme row: 17 + 8 = 25 of 26, and 12 + 6 = 18 of 19.
        EXPECT_LE(skin.markRow + skin.markHeight, skin.schemeRowHeight);
        EXPECT_EQ(def.glyphStripHeight, SkinSchemeCount * skin.schemeRowHeight);
    }
}

} // namespace
