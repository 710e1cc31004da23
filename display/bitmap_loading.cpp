// A skin's bitmaps are copied into bitmaps of the display's own format, so
// that colours read back from them are what the screen shows.

#include "display/display_panel.h"

static bool LoadSlot(SkinBitmap& slot, HINSTANCE instance, HWND window, int resourceId)
{
    if (slot.handle != nullptr) {
        DeleteObject(slot.handle);
        slot.handle = nullptr;
    }
    HBITMAP loaded = LoadBitmap(instance, MAKEINTRESOURCE(resourceId));
    if (loaded == nullptr)
        return false;
    BITMAP info{};
    GetObject(loaded, sizeof info, &info);
    slot.width = info.bmWidth;
    slot.height = info.bmHeight;

    HDC windowDC = GetDC(window);
    slot.handle = CreateCompatibleBitmap(windowDC, slot.width, slot.height);
    HDC from = CreateCompatibleDC(windowDC);
    HDC to = CreateCompatibleDC(windowDC);
    HGDIOBJ oldFrom = SelectObject(from, loaded);
    HGDIOBJ oldTo = SelectObject(to, slot.handle);
    BitBlt(to, 0, 0, slot.width, slot.height, from, 0, 0, SRCCOPY);
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
    ReleaseDC(window, windowDC);
    DeleteDC(from);
    DeleteDC(to);
    DeleteObject(loaded);
    return true;
}

bool LoadSkinBitmaps(SkinLayout& skin, HINSTANCE instance, HWND window, int faceId, int pressedId,
                     int stripId)
{
    return LoadSlot(skin.face, instance, window, faceId) &&
           LoadSlot(skin.pressedFace, instance, window, pressedId) &&
           LoadSlot(skin.glyphStrip, instance, window, stripId) &&
           LoadSlot(skin.backBuffer, instance, window, faceId);
}

static void DeleteSlot(SkinBitmap& slot)
{
    if (slot.handle != nullptr)
        DeleteObject(slot.handle);
    slot.handle = nullptr;
}

void DeleteSkinBitmaps(SkinLayout& skin)
{
    DeleteSlot(skin.backBuffer);
    DeleteSlot(skin.glyphStrip);
    DeleteSlot(skin.pressedFace);
    DeleteSlot(skin.face);
}
