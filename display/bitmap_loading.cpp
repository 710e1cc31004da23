// A skin's bitmaps are copied into bitmaps of the display's own format, so
// that colours read back from them are what the screen shows.

#include "display/display_panel.h"

// Fills a slot with a display-format copy of a bitmap.
static void CopyIntoSlot(SkinBitmap& slot, HWND window, HBITMAP source) {
    if (slot.handle != nullptr) {
        DeleteObject(slot.handle);
        slot.handle = nullptr;
    }
    BITMAP info{};
    GetObject(source, sizeof info, &info);
    slot.width = info.bmWidth;
    slot.height = info.bmHeight;

    HDC windowDC = GetDC(window);
    slot.handle = CreateCompatibleBitmap(windowDC, slot.width, slot.height);
    HDC from = CreateCompatibleDC(windowDC);
    HDC to = CreateCompatibleDC(windowDC);
    HGDIOBJ oldFrom = SelectObject(from, source);
    HGDIOBJ oldTo = SelectObject(to, slot.handle);
    BitBlt(to, 0, 0, slot.width, slot.height, from, 0, 0, SRCCOPY);
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
    ReleaseDC(window, windowDC);
    DeleteDC(from);
    DeleteDC(to);
}

static bool LoadSlot(SkinBitmap& slot, HINSTANCE instance, HWND window, int resourceId) {
    if (slot.handle != nullptr) {
        DeleteObject(slot.handle);
        slot.handle = nullptr;
    }
    HBITMAP loaded = LoadBitmap(instance, MAKEINTRESOURCE(resourceId));
    if (loaded == nullptr)
        return false;
    CopyIntoSlot(slot, window, loaded);
    DeleteObject(loaded);
    return true;
}

// The back buffer starts as a copy of the face already loaded, so the face's
// resource is decoded once.
bool LoadSkinBitmaps(SkinLayout& skin, HINSTANCE instance, HWND window, int faceId, int pressedId,
                     int stripId) {
    if (!LoadSlot(skin.face, instance, window, faceId) ||
        !LoadSlot(skin.pressedFace, instance, window, pressedId) ||
        !LoadSlot(skin.glyphStrip, instance, window, stripId))
        return false;
    CopyIntoSlot(skin.backBuffer, window, skin.face.handle);
    return true;
}

static void DeleteSlot(SkinBitmap& slot) {
    if (slot.handle != nullptr)
        DeleteObject(slot.handle);
    slot.handle = nullptr;
}

void DeleteSkinBitmaps(SkinLayout& skin) {
    DeleteSlot(skin.backBuffer);
    DeleteSlot(skin.glyphStrip);
    DeleteSlot(skin.pressedFace);
    DeleteSlot(skin.face);
}
