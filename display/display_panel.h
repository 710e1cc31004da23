#pragma once
// The display object of the process: the four drawing surfaces of the attached
// skin, what the stylus holds down on it, and the two ways the display shows
// itself (calculator digits from the glyph strip, or the two-line exchanger).
// Everything on the main window is drawn into the back buffer first and then
// copied to the window whole.

#include <cstdint>

#include "display/skin.h"
#include "platform/windows.h"

struct AppSettings;
struct CalculatorEngine;
struct Exchanger;

// Where the exchanger's areas of the button table start (amounts of lines 0
// and 1, then symbols of lines 0 and 1), and the other fixed entries.
constexpr int FirstKeyEntry = 0;
constexpr int LastKeyEntry = 31;
constexpr int ExcKeyEntry = 31;
constexpr int DisplayEntry = 32;
constexpr int FirstRegionEntry = 33;
constexpr int LastRegionEntry = 36;
constexpr int AmountEntry0 = 33;
constexpr int SymbolEntry0 = 35;

// Steps of the exchanger's source arrow colour cycle.
constexpr std::int32_t ArrowPhases = 9;

// Gives an enabled button its look, up or pressed, to be copied at the next
// DrawButtonFace; a disabled one is left alone.
void SetButtonPressed(SkinButton& button, bool pressed);

// Copies a button's look (up or pressed) into the back buffer when it is
// dirty; true if it copied.
bool DrawButtonFace(SkinButton& button, HDC backDC, HDC faceDC, HDC pressedFaceDC);

// Fills a face's display area with one colour but keeps its four corner
// pixels, which belong to the rounded frame around it.
void FillDisplayArea(HDC faceDC, const SkinButton& lcd, COLORREF colour);

// Loads the four bitmaps of a skin (the back buffer as a copy of the face) in
// the display's pixel format; false at the first that does not load.
bool LoadSkinBitmaps(SkinLayout& skin, HINSTANCE instance, HWND window, int faceId, int pressedId,
                     int stripId);

// Deletes a skin's bitmaps, back buffer first.
void DeleteSkinBitmaps(SkinLayout& skin);

// A font by face name, character height in pixels and weight; the caller
// deletes it.
HFONT CreateDisplayFont(LPCWSTR faceName, int height, int weight);
// The font the exchanger display of a skin is drawn in; the caller deletes it.
HFONT CreateSkinFont(const SkinLayout& skin);

// The screen, and the part of a frameless window that always stays on it:
// the window has nothing else to be grabbed by.
constexpr int ScreenWidth = 240;
constexpr int ScreenHeight = 320;
constexpr int KeepOnScreen = 35;

// A window's left (or top) edge at start, moved so that its far edge is at
// least KeepOnScreen into the screen, then so that the edge itself is at
// least KeepOnScreen from the screen's far side.
int KeptOnScreen(int start, int size, int screenSize);

// Where a window goes when it changes to a skin of another size: its
// bottom-right corner stays, but it never ends up out of reach.
POINT SwitchedSkinPosition(const RECT& oldWindow, int newWidth, int newHeight);

struct DisplayPanel {
    HDC faceDC = nullptr;
    HDC pressedFaceDC = nullptr;
    HDC stripDC = nullptr;
    HDC backDC = nullptr;
    HGDIOBJ savedFaceBitmap = nullptr;
    HGDIOBJ savedPressedFaceBitmap = nullptr;
    HGDIOBJ savedStripBitmap = nullptr;
    HGDIOBJ savedBackBitmap = nullptr;
    SkinLayout* skin = nullptr;
    bool attached = false;
    bool keyTracking = false;
    std::int32_t trackedKey = 0;
    bool regionTracking = false;
    std::int32_t trackedRegion = 0;
    bool exchangerMode = false;
    bool visible = true;
    // The exchanger's surface (the display area of the pressed face) shows
    // only in exchanger mode, so preparing it is put off until then: a start
    // in calculator mode then needs no font at all.
    bool exchangerSurfaceStale = true;

    // What the display shows; the program binds its process-wide objects
    // before the main window exists.
    AppSettings* settings = nullptr;
    CalculatorEngine* engine = nullptr;
    Exchanger* exchanger = nullptr;

    // The exchanger arrow's colour step (the arrow is drawn between paints).
    std::int32_t arrowPhase = 0;

    void Bind(AppSettings& s, CalculatorEngine& e, Exchanger& x);

    bool Attach(HWND window, SkinLayout* newSkin);
    void Release();

    bool PressButton(HWND window, int x, int y);
    bool TrackButton(HWND window, int x, int y);
    bool ReleaseButton(HWND window, int x, int y, std::int32_t& code);
    bool HitDisplay(int x, int y) const;
    bool PressRegion(int x, int y, std::int32_t& region);
    bool ReleaseRegion(int x, int y, std::int32_t& region);

    void PrepareCalculatorDisplay();
    void PaintCalculatorDisplay(HWND window);
    void PrepareExchangerDisplay();
    void PaintExchangerDisplay(HWND window);
    void DrawSourceArrow(HWND window);
    void AdvanceSourceArrow(HWND window);

    // Composes whichever display the mode asks for and copies it to the
    // window; nothing while the window is hidden.
    void Present(HWND window);
    // Copies the whole back buffer to the window.
    void ShowBackBuffer(HWND window);

    // The colour sample n (0-8) of the exchanger display, the arrow colour of
    // a phase, and the current scheme's display background, as the attached
    // skin's strip holds them.
    COLORREF ExchangerSample(int n) const;
    COLORREF ArrowColour(int phase) const;
    int SchemeTop() const;
};
