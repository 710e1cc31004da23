// The tax page's own drawing: the currency buttons, which show the chosen
// currency's country and name with a drop-down arrow, and the symbol and rate
// boxes painted over the two group boxes.

#include "settings_ui/currency_paint.h"

#include "app/velmo_state.h"
#include "display/display_panel.h"
#include "settings_ui/currency_rules.h"
#include "settings_ui/rate_text.h"
#include "settings_ui/settings_ids.h"

namespace {

constexpr COLORREF EcTextColour = RGB(55, 110, 165);
constexpr COLORREF PressedStripColour = RGB(4, 0, 0);

void FillRectWith(HDC dc, int left, int top, int right, int bottom, HBRUSH brush) {
    RECT r = {left, top, right, bottom};
    FillRect(dc, &r, brush);
}

// R and T are the button's right and top edges. With R at 160 and T at 0 the triangle spans x 151
// to 157 and points down to y 10; the two overlapping fills cover x 153 to 155 inside it. The
// outline uses the pen already in the dc.
void DrawArrow(HDC dc, int R, int T, HBRUSH brush) {
    const POINT triangle[4] = {{R - 3, T + 7}, {R - 9, T + 7}, {R - 6, T + 10}, {R - 3, T + 7}};
    HGDIOBJ old = SelectObject(dc, brush);
    Polygon(dc, triangle, 4);
    FillRectWith(dc, R - 6, T + 8, R - 4, T + 10, brush);
    FillRectWith(dc, R - 7, T + 8, R - 5, T + 10, brush);
    SelectObject(dc, old);
}

} // namespace

void PaintCurrencyButton(HWND button, HDC dc, bool pressed, int line, bool focused) {
    RECT client;
    GetClientRect(button, &client);
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    // With no text to draw, ETO_OPAQUE just fills the client area with the background colour set
    // above, wiping the previous look.
    ExtTextOut(dc, 0, 0, ETO_OPAQUE, &client, nullptr, 0, nullptr);

    HFONT controlFont = reinterpret_cast<HFONT>(SendMessage(button, WM_GETFONT, 0, 0));
    HFONT bold = nullptr;
    HGDIOBJ oldFont = controlFont != nullptr ? SelectObject(dc, controlFont) : nullptr;
    const CurrencyRecord* record = ChosenRecord(App.Settings, line);
    if (record != nullptr && record->IsEC != 0) {
        // The bold font is the control's own with only the weight changed; without one, the zeroed
        // LOGFONT leaves the choice to the system.
        LOGFONT font{};
        if (controlFont != nullptr)
            GetObject(controlFont, sizeof font, &font);
        font.lfWeight = FW_BOLD;
        bold = CreateFontIndirect(&font);
        HGDIOBJ previous = SelectObject(dc, bold);
        // If no control font was selected, the font displaced here is the dc's original; otherwise
        // oldFont already holds it.
        if (oldFont == nullptr)
            oldFont = previous;
        SetTextColor(dc, EcTextColour);
    } else {
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    }
    if (record != nullptr) {
        // DrawText clips to its rectangle, so a long country stops at 85 and cannot run into the
        // name at 87.
        RECT country = {2, client.top, 85, client.bottom};
        DrawText(dc, record->Country, -1, &country, DT_VCENTER);
        RECT name = {87, client.top, 150, client.bottom};
        DrawText(dc, record->Currency, -1, &name, DT_VCENTER);
    }
    // The original font goes back first, since a font must not be deleted while a dc has it
    // selected.
    if (oldFont != nullptr)
        SelectObject(dc, oldFont);
    if (bold != nullptr)
        DeleteObject(bold);

    const int R = client.right, T = client.top;
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    DrawArrow(dc, R, T, black);
    SelectObject(dc, white);
    if (pressed) {
        // The strip, 13 pixels wide, covers the arrow drawn above, so the arrow is drawn again in
        // white: the pen gives the outline and the two fills cover the black interior.
        HBRUSH strip = CreateSolidBrush(PressedStripColour);
        FillRectWith(dc, R - 13, client.top, R, client.bottom, strip);
        DeleteObject(strip);
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        const POINT triangle[4] = {{R - 3, T + 7}, {R - 9, T + 7}, {R - 6, T + 10}, {R - 3, T + 7}};
        HGDIOBJ oldBrush = SelectObject(dc, black);
        Polygon(dc, triangle, 4);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
        FillRectWith(dc, R - 6, T + 8, R - 4, T + 10, white);
        FillRectWith(dc, R - 7, T + 8, R - 5, T + 10, white);
    }
    // Left of the arrow strip, clear of the pressed look.
    if (focused) {
        // DrawFocusRect inverts pixels, so a second call would erase the frame; the fill at the
        // top gives it a fresh background each time.
        RECT focus = {client.left + 1, client.top + 1, R - 14, client.bottom - 1};
        DrawFocusRect(dc, &focus);
    }
}

// Draws straight onto the two group boxes, in their own client coordinates and outside their
// painting, so a later repaint of a group box wipes this until the next call. One font serves both
// and is deleted after the loop.
void PaintCurrencyOverlays(HWND page) {
    HFONT font = CreateDisplayFont(u"Tahoma", 11, FW_THIN);
    for (int line = 0; line < 2; ++line) {
        HWND group = GetDlgItem(page, line == 0 ? IdGroupCurrency1 : IdGroupCurrency2);
        const CurrencyRecord* record = ChosenRecord(App.Settings, line);
        if (group == nullptr)
            continue;
        HDC dc = GetDC(group);
        HGDIOBJ oldFont = SelectObject(dc, font);
        // Polyline does not close a figure, so the fifth point repeats the first.
        const POINT symbolBox[5] = {{46, 39}, {88, 39}, {88, 57}, {46, 57}, {46, 39}};
        Polyline(dc, symbolBox, 5);
        if (record != nullptr) {
            RECT symbol = {48, 39, 88, 57};
            DrawText(dc, record->Symbol, -1, &symbol, DT_VCENTER);
        }
        const POINT rateBox[5] = {{138, 39}, {210, 39}, {210, 57}, {138, 57}, {138, 39}};
        Polyline(dc, rateBox, 5);
        // Taken through DollarRate rather than from the record's Rate, which for an EC row is
        // against the euro.
        const std::u16string rate =
            FormatFourDecimals(App.Settings.DollarRate(ChosenRow(App.Settings, line)));
        // A shown rate field lies exactly over the box and holds the rate
        // itself. The handheld keeps a control's siblings out of its drawing;
        // this layer does not, so the painted rate would show through.
        if (!IsWindowVisible(GetDlgItem(page, line == 0 ? IdRate1 : IdRate2))) {
            RECT rateArea = {140, 38, 210, 57};
            DrawText(dc, rate.c_str(), -1, &rateArea, DT_VCENTER);
        }
        SelectObject(dc, oldFont);
        ReleaseDC(group, dc);
    }
    DeleteObject(font);
}
