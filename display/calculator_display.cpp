/*
 * Composes the calculator's number and marks in the back buffer, then shows it. Preparation fills
 * the display area of the face bitmap with a colour read from the glyph strip. Each paint first
 * copies that area over the back buffer, which wipes the previous glyphs, so preparation has to
 * come before painting.
 */
#include "display/calculator_display.h"
#include "display/display_panel.h"

#include "currency/app_settings.h"
#include "engine/calculator_engine.h"

void DisplayPanel::PrepareCalculatorDisplay() {
    if (skin == nullptr)
        return;
    FillDisplayArea(faceDC, skin->buttons[DisplayEntry], GetPixel(stripDC, 0, SchemeTop()));
}

void DisplayPanel::PaintCalculatorDisplay(HWND window) {
    if (skin == nullptr || engine == nullptr)
        return;
    const SkinButton& lcd = skin->buttons[DisplayEntry];
    BitBlt(backDC, lcd.left, lcd.top, lcd.right - lcd.left + 1, lcd.bottom - lcd.top + 1, faceDC,
           lcd.left, lcd.top, SRCCOPY);

    SkinButton& exc = skin->buttons[ExcKeyEntry];
    // Raising the key also marks it dirty, so an enabled one is copied on every paint.
    SetButtonPressed(exc, false);
    DrawButtonFace(exc, backDC, faceDC, pressedFaceDC);

    const DisplayNumber& shown = engine->CurrentRegister();
    // The view only refers to this text, so the string must outlive the planning call.
    std::u16string padded = shown.PaddedText();
    CalculatorView view;
    view.paddedText = padded;
    view.error = shown.Error != 0;
    view.memoryFull = engine->MemoryFull != 0;
    view.state = engine->State;
    view.pendingOp = engine->PendingOp;
    view.lastKey = engine->LastKey;
    view.taxState = engine->TaxState;
    view.scheme = settings->ScreenColor;
    view.largeSkin = skin->large;
    GlyphPlan plan = PlanCalculatorGlyphs(*skin, view);
    for (int i = 0; i < plan.count; ++i) {
        const GlyphCopy& c = plan.copies[i];
        BitBlt(backDC, c.destX, c.destY, c.width, c.height, stripDC, c.sourceX, c.sourceY, SRCCOPY);
    }

    ShowBackBuffer(window);
}
