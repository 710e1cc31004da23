// The exchanger display: two lines, each a currency symbol and an amount, the
// source line highlighted and marked by a pulsing arrow. The colours and the
// symbols change rarely, so they are composed once into the pressed face's
// display area; a paint adds the arrow, the lit EXC key and the amounts.

#include "display/display_panel.h"

#include "currency/app_settings.h"
#include "currency/exchanger.h"

#include <string>

// Samples of the exchanger palette in the strip column.
constexpr int SampleOtherAmountBack = 0;
constexpr int SampleOtherAmountText = 1;
constexpr int SampleSourceAmountBack = 2;
constexpr int SampleSourceAmountText = 3;
constexpr int SampleOtherSymbolBack = 4;
constexpr int SampleOtherSymbolText = 5;
constexpr int SampleSourceSymbolBack = 6;
constexpr int SampleSourceSymbolText = 7;
constexpr int SampleDisplayBack = 8;

// The symbol shown on a line: IndexCurrency1's on line 0, IndexCurrency2's
// on line 1; nothing for an index that names no row.
static std::u16string SymbolOfLine(const AppSettings& settings, int line) {
    int index = line == 0 ? settings.IndexCurrency1 : settings.IndexCurrency2;
    if (!settings.IsRow(index))
        return std::u16string();
    return std::u16string(FieldText(settings.Currencies.Rows[index].Symbol));
}

static void FillArea(HDC dc, const SkinButton& area, COLORREF colour) {
    RECT r{area.left, area.top, area.right + 1, area.bottom + 1};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

static int SourceLine(const Exchanger* exchanger) {
    return exchanger != nullptr ? exchanger->SourceLine() : 0;
}

void DisplayPanel::PrepareExchangerDisplay() {
    if (skin == nullptr || settings == nullptr)
        return;
    if (!exchangerMode) {
        exchangerSurfaceStale = true;
        return;
    }
    exchangerSurfaceStale = false;
    int s = SourceLine(exchanger);
    int o = 1 - s;
    FillDisplayArea(pressedFaceDC, skin->buttons[DisplayEntry], ExchangerSample(SampleDisplayBack));

    const SkinButton& otherAmount = skin->buttons[AmountEntry0 + o];
    const SkinButton& sourceAmount = skin->buttons[AmountEntry0 + s];
    const SkinButton& otherSymbol = skin->buttons[SymbolEntry0 + o];
    const SkinButton& sourceSymbol = skin->buttons[SymbolEntry0 + s];
    FillArea(pressedFaceDC, otherAmount, ExchangerSample(SampleOtherAmountBack));
    FillArea(pressedFaceDC, sourceAmount, ExchangerSample(SampleSourceAmountBack));
    FillArea(pressedFaceDC, otherSymbol, ExchangerSample(SampleOtherSymbolBack));
    FillArea(pressedFaceDC, sourceSymbol, ExchangerSample(SampleSourceSymbolBack));

    HFONT font = CreateSkinFont(*skin);
    HGDIOBJ oldFont = SelectObject(pressedFaceDC, font);
    int oldMode = SetBkMode(pressedFaceDC, TRANSPARENT);
    COLORREF oldColour = SetTextColor(pressedFaceDC, ExchangerSample(SampleOtherSymbolText));

    std::u16string otherText = SymbolOfLine(*settings, o);
    RECT r{otherSymbol.left, otherSymbol.top, otherSymbol.right + 1, otherSymbol.bottom + 1};
    DrawText(pressedFaceDC, otherText.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);

    SetTextColor(pressedFaceDC, ExchangerSample(SampleSourceSymbolText));
    std::u16string sourceText = SymbolOfLine(*settings, s);
    r = RECT{sourceSymbol.left, sourceSymbol.top, sourceSymbol.right, sourceSymbol.bottom + 1};
    DrawText(pressedFaceDC, sourceText.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);

    SetTextColor(pressedFaceDC, oldColour);
    SetBkMode(pressedFaceDC, oldMode);
    SelectObject(pressedFaceDC, oldFont);
    DeleteObject(font);
}

// Draws the source arrow in its current colour into the back buffer; the
// cell it lies in.
static RECT DrawArrowInBackBuffer(DisplayPanel& panel) {
    const SkinLayout& skin = *panel.skin;
    const SkinButton& source = skin.buttons[AmountEntry0 + SourceLine(panel.exchanger)];
    int x0 = source.left + skin.arrowX;
    int y0 = source.top + skin.arrowY;
    int w = skin.arrowWidth;
    int h = skin.arrowHeight;

    HPEN pen = CreatePen(PS_SOLID, 1, panel.ArrowColour(panel.arrowPhase));
    HGDIOBJ oldPen = SelectObject(panel.backDC, pen);
    for (int j = 0; j < w - 1; ++j) {
        // One column of the triangle, its last row included.
        POINT column[2] = {{x0 + j, y0 + j}, {x0 + j, y0 + h - j}};
        Polyline(panel.backDC, column, 2);
    }
    SelectObject(panel.backDC, oldPen);
    DeleteObject(pen);
    return RECT{x0, y0, x0 + w, y0 + h};
}

static void DrawAmount(HDC dc, const SkinLayout& skin, const SkinButton& area,
                       const std::u16string& text, COLORREF colour) {
    SetTextColor(dc, colour);
    RECT r{area.left + skin.amountOffsetX, area.top + skin.amountOffsetY,
           area.right + skin.amountOffsetX + 1, area.bottom + skin.amountOffsetY + 1};
    DrawText(dc, text.c_str(), -1, &r, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
}

void DisplayPanel::PaintExchangerDisplay(HWND window) {
    if (skin == nullptr || exchanger == nullptr)
        return;
    if (exchangerSurfaceStale)
        PrepareExchangerDisplay();
    const SkinButton& lcd = skin->buttons[DisplayEntry];
    BitBlt(backDC, lcd.left, lcd.top, lcd.right - lcd.left + 1, lcd.bottom - lcd.top + 1,
           pressedFaceDC, lcd.left, lcd.top, SRCCOPY);

    // The whole back buffer goes to the window below, the arrow with it.
    DrawArrowInBackBuffer(*this);

    SkinButton& exc = skin->buttons[ExcKeyEntry];
    SetButtonPressed(exc, true);
    DrawButtonFace(exc, backDC, faceDC, pressedFaceDC);

    exchanger->Refresh();
    int s = SourceLine(exchanger);
    int o = 1 - s;

    HFONT font = CreateSkinFont(*skin);
    HGDIOBJ oldFont = SelectObject(backDC, font);
    int oldMode = SetBkMode(backDC, TRANSPARENT);
    COLORREF oldColour = GetTextColor(backDC);
    DrawAmount(backDC, *skin, skin->buttons[AmountEntry0 + o], exchanger->TargetText(),
               ExchangerSample(SampleOtherAmountText));
    DrawAmount(backDC, *skin, skin->buttons[AmountEntry0 + s], exchanger->SourceText(),
               ExchangerSample(SampleSourceAmountText));
    SetTextColor(backDC, oldColour);
    SetBkMode(backDC, oldMode);
    SelectObject(backDC, oldFont);
    DeleteObject(font);

    ShowBackBuffer(window);
}

void DisplayPanel::DrawSourceArrow(HWND window) {
    if (skin == nullptr)
        return;
    RECT cell = DrawArrowInBackBuffer(*this);

    // The window's drawing context is relative to the window wherever it has
    // been dragged to, so the cell goes to the same place as in the back
    // buffer; shifting it by the distance moved since the last full paint
    // would leave a stray arrow beside the real one.
    HDC windowDC = GetDC(window);
    BitBlt(windowDC, cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top, backDC,
           cell.left, cell.top, SRCCOPY);
    ReleaseDC(window, windowDC);
}

void DisplayPanel::AdvanceSourceArrow(HWND window) {
    arrowPhase = arrowPhase >= ArrowPhases - 1 ? 0 : arrowPhase + 1;
    DrawSourceArrow(window);
}
