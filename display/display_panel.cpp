/*
 * Keeps four memory device contexts, each holding one bitmap of the attached skin, and sends
 * painting to the calculator or exchanger display. Bind has to come before Attach, which reads the
 * window position through settings without a null check. The first Attach creates the contexts,
 * later ones only exchange the bitmaps in them, and Release undoes both. Colours are read back as
 * pixels from the two rightmost columns of the strip bitmap.
 */
#include "display/display_panel.h"

#include "currency/app_settings.h"

void DisplayPanel::Bind(AppSettings& s, CalculatorEngine& e, Exchanger& x) {
    settings = &s;
    engine = &e;
    exchanger = &x;
}

int DisplayPanel::SchemeTop() const {
    int scheme = settings != nullptr ? settings->ScreenColor : 0;
    // A scheme number from a damaged settings file must not read outside the
    // strip.
    if (scheme < 0 || scheme > 3)
        scheme = 0;
    // Scheme 2, for example, starts two schemeRowHeight down the strip.
    return scheme * skin->schemeRowHeight;
}

COLORREF DisplayPanel::ExchangerSample(int n) const {
    return GetPixel(stripDC, skin->glyphStrip.width - 2, SchemeTop() + n);
}

// Unlike the exchanger samples, the arrow colours are not offset by SchemeTop, so one set serves
// all schemes.
COLORREF DisplayPanel::ArrowColour(int phase) const {
    return GetPixel(stripDC, skin->glyphStrip.width - 1, phase);
}

static void SelectSkinBitmaps(DisplayPanel& panel, SkinLayout& skin, bool saveOld) {
    HGDIOBJ oldPressed = SelectObject(panel.pressedFaceDC, skin.pressedFace.handle);
    HGDIOBJ oldFace = SelectObject(panel.faceDC, skin.face.handle);
    HGDIOBJ oldStrip = SelectObject(panel.stripDC, skin.glyphStrip.handle);
    HGDIOBJ oldBack = SelectObject(panel.backDC, skin.backBuffer.handle);
    // Only the first selection returns the contexts' own original bitmaps. On a switch
    // SelectObject returns the previous skin's, and saving those would leave Release nothing right
    // to restore.
    if (saveOld) {
        panel.savedPressedFaceBitmap = oldPressed;
        panel.savedFaceBitmap = oldFace;
        panel.savedStripBitmap = oldStrip;
        panel.savedBackBitmap = oldBack;
    }
}

bool DisplayPanel::Attach(HWND window, SkinLayout* newSkin) {
    // The first skin goes where the settings put the window; a switch keeps
    // the bottom-right corner of the window as it is.
    bool first = !attached;
    POINT at{settings->Left, settings->Top};
    if (first) {
        HDC windowDC = GetDC(window);
        faceDC = CreateCompatibleDC(windowDC);
        pressedFaceDC = CreateCompatibleDC(windowDC);
        stripDC = CreateCompatibleDC(windowDC);
        backDC = CreateCompatibleDC(windowDC);
        ReleaseDC(window, windowDC);
    } else {
        RECT old;
        GetWindowRect(window, &old);
        at = SwitchedSkinPosition(old, newSkin->face.width, newSkin->face.height);
    }
    skin = newSkin;
    SelectSkinBitmaps(*this, *skin, first);
    // Both calls draw through skin and the contexts, so they must follow the selection above.
    PrepareExchangerDisplay();
    PrepareCalculatorDisplay();
    attached = true;
    SetWindowPos(window, nullptr, at.x, at.y, skin->face.width, skin->face.height,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    settings->Left = at.x;
    settings->Top = at.y;
    return true;
}

void DisplayPanel::Release() {
    if (!attached)
        return;
    // The skin's bitmaps have to leave the contexts before anyone deletes them, since GDI does not
    // delete a bitmap that is still selected.
    SelectObject(pressedFaceDC, savedPressedFaceBitmap);
    SelectObject(faceDC, savedFaceBitmap);
    SelectObject(stripDC, savedStripBitmap);
    SelectObject(backDC, savedBackBitmap);
    DeleteDC(pressedFaceDC);
    DeleteDC(faceDC);
    DeleteDC(stripDC);
    DeleteDC(backDC);
    faceDC = pressedFaceDC = stripDC = backDC = nullptr;
    skin = nullptr;
    attached = false;
    keyTracking = false;
    regionTracking = false;
}

void FillDisplayArea(HDC faceDC, const SkinButton& lcd, COLORREF colour) {
    // Read before the fill, which paints over all four corners.
    COLORREF corners[4] = {
        GetPixel(faceDC, lcd.left, lcd.top),
        GetPixel(faceDC, lcd.right, lcd.top),
        GetPixel(faceDC, lcd.right, lcd.bottom),
        GetPixel(faceDC, lcd.left, lcd.bottom),
    };
    // Button edges are inclusive but FillRect leaves out right and bottom: columns 10 to 19 need a
    // right of 20.
    RECT area{lcd.left, lcd.top, lcd.right + 1, lcd.bottom + 1};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(faceDC, &area, brush);
    DeleteObject(brush);
    SetPixel(faceDC, lcd.left, lcd.top, corners[0]);
    SetPixel(faceDC, lcd.right, lcd.top, corners[1]);
    SetPixel(faceDC, lcd.right, lcd.bottom, corners[2]);
    SetPixel(faceDC, lcd.left, lcd.bottom, corners[3]);
}

void DisplayPanel::ShowBackBuffer(HWND window) {
    HDC windowDC = GetDC(window);
    BitBlt(windowDC, 0, 0, skin->backBuffer.width, skin->backBuffer.height, backDC, 0, 0, SRCCOPY);
    ReleaseDC(window, windowDC);
}

void DisplayPanel::Present(HWND window) {
    if (!visible || !attached)
        return;
    if (exchangerMode)
        PaintExchangerDisplay(window);
    else
        PaintCalculatorDisplay(window);
}
