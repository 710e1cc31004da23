/*
 * Turns the calculator's state into a list of copies from the glyph strip, without touching a
 * drawing surface. The number is laid out from left to right, then the marks are added at the
 * skin's fixed positions. Every copy passes through one bounded append, and the scheme shifts all
 * source rows by the same offset.
 */
#include "display/calculator_display.h"

#include "engine/calculator_engine.h"

static void AddCopy(GlyphPlan& plan, int sx, int sy, int w, int h, int dx, int dy) {
    // Copies beyond the array's 24 places are dropped rather than written past its end.
    if (plan.count >= int(sizeof plan.copies / sizeof plan.copies[0]))
        return;
    plan.copies[plan.count++] = GlyphCopy{sx, sy, w, h, dx, dy};
}

static void AddMark(GlyphPlan& plan, const SkinLayout& skin, int y0, int cell, int width, int dx,
                    int dy) {
    AddCopy(plan, cell * skin.markWidth, y0 + skin.markRow, width, skin.markHeight, dx, dy);
}

GlyphPlan PlanCalculatorGlyphs(const SkinLayout& skin, const CalculatorView& view) {
    GlyphPlan plan;
    // Each scheme has its own band of the strip: with a row height of 40, scheme 2 reads from y
    // 80.
    int y0 = view.scheme * skin.schemeRowHeight;

    int x = skin.digitX;
    // A character without a cell is skipped and takes up no width, whereas a space draws the blank
    // cell and advances.
    for (char16_t ch : view.paddedText) {
        int cell;
        if (ch >= u'0' && ch <= u'9')
            cell = ch - u'0';
        else if (ch == u' ')
            cell = DigitCellBlank;
        else if (ch == u'-')
            cell = DigitCellMinus;
        else if (ch == u'.') {
            // The point's cell is found at the digit pitch, but only its narrow width is copied
            // and advanced. With digits 10 wide and a point of 4, "1.5" starting at 0 puts its
            // glyphs at 0, 10 and 14.
            AddCopy(plan, DigitCellPoint * skin.digitWidth, y0, skin.pointWidth, skin.digitHeight,
                    x, skin.digitY);
            x += skin.pointWidth;
            continue;
        } else
            continue;
        AddCopy(plan, cell * skin.digitWidth, y0, skin.digitWidth, skin.digitHeight, x,
                skin.digitY);
        x += skin.digitWidth;
    }

    if (view.memoryFull)
        AddMark(plan, skin, y0, MarkCellMemory, skin.markWidth, skin.memoryMarkX, skin.memoryMarkY);
    // An error hides the operator, result and tax marks, but the memory mark is already in the
    // plan.
    if (view.error) {
        AddMark(plan, skin, y0, MarkCellError, skin.markWidth, skin.errorMarkX, skin.errorMarkY);
        return plan;
    }

    if (view.state == StateOperator && view.pendingOp != 0) {
        // A pending code other than the four operators leaves the cell at -1 and draws no mark.
        int cell = -1;
        switch (view.pendingOp) {
        case '/':
            cell = MarkCellDivide;
            break;
        case '*':
            cell = MarkCellMultiply;
            break;
        case '-':
            cell = MarkCellMinus;
            break;
        case '+':
            cell = MarkCellPlus;
            break;
        }
        if (cell >= 0)
            AddMark(plan, skin, y0, cell, skin.markWidth, skin.operatorMarkX, skin.operatorMarkY);
    }
    if (view.state == StateResult && (view.lastKey == '=' || view.lastKey == '%')) {
        int cell = view.lastKey == '=' ? MarkCellEquals : MarkCellPercent;
        AddMark(plan, skin, y0, cell, skin.markWidth, skin.operatorMarkX, skin.operatorMarkY);
    }

    // The signed marks start one cell left of the tax position, so the sign stands before it. For
    // MarkCellMinusTax, cell 11 lands there and cell 12 falls exactly on taxMarkX, where
    // MarkCellTaxAmount is also drawn. With cells 8 wide, the copy is 32 pixels, or 30 on the
    // large skin.
    int signedTaxWidth = 4 * skin.markWidth - (view.largeSkin ? 2 : 0);
    switch (view.taxState) {
    case TaxStateGross:
        AddMark(plan, skin, y0, MarkCellPlusTax, signedTaxWidth, skin.taxMarkX - skin.markWidth,
                skin.taxMarkY);
        break;
    case TaxStateNet:
        AddMark(plan, skin, y0, MarkCellMinusTax, signedTaxWidth, skin.taxMarkX - skin.markWidth,
                skin.taxMarkY);
        break;
    case TaxStateOfNet:
    case TaxStateOfGross:
        AddMark(plan, skin, y0, MarkCellTaxAmount, 8 * skin.markWidth, skin.taxMarkX,
                skin.taxMarkY);
        break;
    }
    return plan;
}
