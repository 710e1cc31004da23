/*
 * Checks the list of bitmap copies that PlanCalculatorGlyphs makes from a skin and a view of the
 * calculator. A test sets fields of the fixture's view, then calls Plan, which adds the text and
 * the skin choice and leaves the other fields alone. The plan starts with 14 copies for the 14
 * characters of the text, and the marks follow from copy 14 on. Positions are checked against the
 * metrics of the skin tables.
 */
#include "display/calculator_display.h"
#include "display/skin.h"

#include "engine/calculator_engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The two skins as the program builds them.
const SkinLayout LargeSkin = MakeSkin(LargeSkinDefinition);
// Both skins are built during static initialization, which needs no order between files because
// the definitions are constexpr.
const SkinLayout SmallSkin = MakeSkin(SmallSkinDefinition);

class CalculatorGlyphs : public ::testing::Test {
protected:
    GlyphPlan Plan(std::u16string padded, bool large = true) {
        // The string moves into the fixture, so it outlives this call just as the view does.
        text = std::move(padded);
        view.paddedText = text;
        view.largeSkin = large;
        return PlanCalculatorGlyphs(large ? LargeSkin : SmallSkin, view);
    }
    // The digit-row cells of the plan (source x / digit width), in order.
    std::vector<int> DigitCells(const GlyphPlan& plan, const SkinLayout& skin) {
        // Marks lie at another height (22 against 36 on the large skin), so comparing destY leaves
        // the characters alone. The division recovers the cell: 121 / 11 is 11, the minus.
        std::vector<int> cells;
        for (int i = 0; i < plan.count; ++i)
            if (plan.copies[i].destY == skin.digitY)
                cells.push_back(plan.copies[i].sourceX / skin.digitWidth);
        return cells;
    }
    std::u16string text;
    CalculatorView view;
};

TEST_F(CalculatorGlyphs, ZeroIsTwelveBlanksAZeroAndThePoint) {
    GlyphPlan plan = Plan(u"            0.");
    ASSERT_EQ(plan.count, 14);
    // Cells 0 to 9 are the digits, 10 is the blank, 11 the minus and 12 the point.
    std::vector<int> expected(12, 10);
    expected.push_back(0);
    expected.push_back(12);
    EXPECT_EQ(DigitCells(plan, LargeSkin), expected);
    EXPECT_EQ(plan.copies[13].width, LargeSkin.pointWidth);
    EXPECT_EQ(plan.copies[13].destX, 7 + 13 * 11);
}

TEST_F(CalculatorGlyphs, MinusFiveSitsAtTheRightEdge) {
    GlyphPlan plan = Plan(u"           -5.");
    ASSERT_EQ(plan.count, 14);
    EXPECT_EQ(plan.copies[11].sourceX, 11 * 11);
    EXPECT_EQ(plan.copies[11].destX, 128);
    EXPECT_EQ(plan.copies[12].sourceX, 5 * 11);
    EXPECT_EQ(plan.copies[12].destX, 139);
    EXPECT_EQ(plan.copies[13].destX, 150);
    EXPECT_EQ(plan.copies[13].sourceX, 12 * 11);
}

TEST_F(CalculatorGlyphs, ThePointAdvancesOnlyItsOwnWidth) {
    GlyphPlan plan = Plan(u"           1.5");
    ASSERT_EQ(plan.count, 14);
    EXPECT_EQ(plan.copies[12].destX, 7 + 12 * 11); // the point
    EXPECT_EQ(plan.copies[13].destX, 7 + 12 * 11 + 2);
    // The 5 ends where an integer's point would.
    EXPECT_EQ(plan.copies[13].destX + 11, 150 + LargeSkin.pointWidth);
}

TEST_F(CalculatorGlyphs, TheSchemeChoosesTheBand) {
    view.scheme = 2;
    GlyphPlan plan = Plan(u"            0.", false);
    // For scheme 2 on the small skin the band starts at 2 * 19 = 38.
    for (int i = 0; i < plan.count; ++i)
        EXPECT_EQ(plan.copies[i].sourceY, 2 * SmallSkin.schemeRowHeight);
}

// One engine state and the marks it must produce. The -1 has to be written out, since omitted
// numbers become zero and the loop would take a zero for cell 0, the error mark.
struct MarkCase {
    const char* name;
    bool error, memory;
    std::int32_t state, pendingOp, lastKey, taxState;
    // Expected marks: source cell, width, destination x; -1 ends the list.
    int marks[3][3];
};

TEST_F(CalculatorGlyphs, MarksFollowTheEngineState) {
    const int mw = LargeSkin.markWidth;
    const MarkCase cases[] = {
        {"nothing", false, false, StateStart, 0, 0, 0, {{-1}}},
        {"times", false, false, StateOperator, '*', '*', 0, {{5, mw, 140}, {-1}}},
        {"divide", false, false, StateOperator, '/', '/', 0, {{4, mw, 140}, {-1}}},
        {"operator state, no operator", false, false, StateOperator, 0, 0, 0, {{-1}}},
        {"equals", false, false, StateResult, 0, '=', 0, {{2, mw, 140}, {-1}}},
        {"percent", false, false, StateResult, 0, '%', 0, {{3, mw, 140}, {-1}}},
        {"tax on a result", false, false, StateResult, 0, 8, 1, {{7, 30, 52}, {-1}}},
        {"minus tax", false, false, StateEntering, 0, 9, 2, {{11, 30, 52}, {-1}}},
        {"tax amount 3", false, false, StateFunction, 0, 8, 3, {{12, 64, 60}, {-1}}},
        {"tax amount 4", false, false, StateFunction, 0, 9, 4, {{12, 64, 60}, {-1}}},
        {"memory", false, true, StateStart, 0, 0, 0, {{1, mw, 9}, {-1}}},
        {"error hides the rest",
         true,
         true,
         StateOperator,
         '+',
         '=',
         1,
         {{1, mw, 9}, {0, mw, 18}, {-1}}},
    };
    for (const MarkCase& c : cases) {
        // A fresh view, so that no flag of the previous case leaks into this one.
        view = CalculatorView{};
        view.error = c.error;
        view.memoryFull = c.memory;
        view.state = c.state;
        view.pendingOp = c.pendingOp;
        view.lastKey = c.lastKey;
        view.taxState = c.taxState;
        GlyphPlan plan = Plan(u"            0.");
        // The first mark comes right after the 14 characters.
        int n = 14;
        int expected = 0;
        while (expected < 3 && c.marks[expected][0] >= 0) {
            ASSERT_LT(n, plan.count) << c.name;
            const GlyphCopy& copy = plan.copies[n];
            EXPECT_EQ(copy.sourceX, c.marks[expected][0] * mw) << c.name;
            EXPECT_EQ(copy.sourceY, LargeSkin.markRow) << c.name;
            EXPECT_EQ(copy.width, c.marks[expected][1]) << c.name;
            EXPECT_EQ(copy.height, LargeSkin.markHeight) << c.name;
            EXPECT_EQ(copy.destX, c.marks[expected][2]) << c.name;
            EXPECT_EQ(copy.destY, 22) << c.name;
            ++n;
            ++expected;
        }
        // Nothing may follow the expected marks: in the error case the plan ends at 16 copies,
        // although a plus is pending and a tax state is set.
        EXPECT_EQ(plan.count, n) << c.name;
    }
}

TEST_F(CalculatorGlyphs, SmallSkinTaxMarksKeepTheirFullWidth) {
    view.taxState = TaxStateGross;
    GlyphPlan plan = Plan(u"            0.", false);
    ASSERT_EQ(plan.count, 15);
    // Cell 7 of 6 pixels starts at 42, four cells make the width of 24, and the mark begins one
    // cell left of taxMarkX: 45 - 6 = 39. The large skin copies 30 pixels, two short of its four
    // cells.
    EXPECT_EQ(plan.copies[14].sourceX, 42);
    EXPECT_EQ(plan.copies[14].width, 24);
    EXPECT_EQ(plan.copies[14].destX, 39);
}

} // namespace
