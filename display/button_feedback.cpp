// The keys follow the pen: pressed while it is on them, up when it slides off,
// and a code only for a release on the key.

#include "display/display_panel.h"
#include "display/hit_test.h"

// Setting the state marks the key dirty even when nothing changed, which is how a caller forces
// the next DrawButtonFace to copy it. A disabled key keeps both fields as they were.
void SetButtonPressed(SkinButton& button, bool pressed) {
    if (!button.enabled)
        return;
    button.pressed = pressed;
    button.dirty = true;
}

bool DrawButtonFace(SkinButton& button, HDC backDC, HDC faceDC, HDC pressedFaceDC) {
    if (!button.enabled || !button.dirty)
        return false;
    HDC source = button.pressed ? pressedFaceDC : faceDC;
    // The button's edges are inclusive: left 10 and right 19 make a key 10 pixels wide.
    int width = button.right - button.left + 1;
    int height = button.bottom - button.top + 1;
    BitBlt(backDC, button.left, button.top, width, height, source, button.left, button.top,
           SRCCOPY);
    button.dirty = false;
    return true;
}

static void RedrawKey(DisplayPanel& panel, HWND window, SkinButton& key) {
    if (DrawButtonFace(key, panel.backDC, panel.faceDC, panel.pressedFaceDC)) {
        // InvalidateRect takes right and bottom as exclusive, so the inclusive edges move out by
        // one; otherwise the last column and row would stay stale on screen.
        RECT r{key.left, key.top, key.right + 1, key.bottom + 1};
        InvalidateRect(window, &r, FALSE);
    }
}

bool DisplayPanel::PressButton(HWND window, int x, int y) {
    if (skin == nullptr)
        return false;
    for (int i = FirstKeyEntry; i <= LastKeyEntry; ++i) {
        SkinButton& key = skin->buttons[i];
        if (!HitTestButton(key, x, y))
            continue;
        trackedKey = i;
        keyTracking = true;
        SetButtonPressed(key, true);
        RedrawKey(*this, window, key);
        return true;
    }
    return false;
}

// Only the key the press began on is tested, so sliding onto a neighbour raises the first key
// without pressing the other, and sliding back presses it again.
bool DisplayPanel::TrackButton(HWND window, int x, int y) {
    if (!keyTracking || skin == nullptr)
        return false;
    SkinButton& key = skin->buttons[trackedKey];
    SetButtonPressed(key, HitTestButton(key, x, y));
    RedrawKey(*this, window, key);
    return true;
}

// The result tells whether a key was being tracked, not whether it was hit: a release off the key
// returns true with code 0.
bool DisplayPanel::ReleaseButton(HWND window, int x, int y, std::int32_t& code) {
    code = 0;
    if (!keyTracking || skin == nullptr)
        return false;
    SkinButton& key = skin->buttons[trackedKey];
    if (HitTestButton(key, x, y)) {
        SetButtonPressed(key, false);
        RedrawKey(*this, window, key);
        code = key.code;
    }
    keyTracking = false;
    return true;
}

bool DisplayPanel::HitDisplay(int x, int y) const {
    return skin != nullptr && HitTestButton(skin->buttons[DisplayEntry], x, y);
}

bool DisplayPanel::PressRegion(int x, int y, std::int32_t& region) {
    if (skin == nullptr)
        return false;
    // Entries count from FirstRegionEntry, so its hit gives region 0. A miss leaves `region`
    // untouched.
    for (int i = FirstRegionEntry; i <= LastRegionEntry; ++i) {
        if (HitTestButton(skin->buttons[i], x, y)) {
            trackedRegion = i;
            regionTracking = true;
            region = i - FirstRegionEntry;
            return true;
        }
    }
    return false;
}

// As with keys, true with region -1 means the pen went down on a region but came up elsewhere.
bool DisplayPanel::ReleaseRegion(int x, int y, std::int32_t& region) {
    region = -1;
    if (!regionTracking || skin == nullptr)
        return false;
    if (HitTestButton(skin->buttons[trackedRegion], x, y))
        region = trackedRegion - FirstRegionEntry;
    regionTracking = false;
    return true;
}
