#pragma once
// Image lists: a row of equal-sized pictures, each with an optional mask, drawn
// by index. Pictures are copied in when added; the bitmaps given stay the
// caller's.

#include "platform/types.h"

constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR = 0x0000;
constexpr UINT ILC_COLORDDB = 0x00FE;
constexpr UINT ILC_COLOR4 = 0x0004;
constexpr UINT ILC_COLOR8 = 0x0008;
constexpr UINT ILC_COLOR16 = 0x0010;
constexpr UINT ILC_COLOR24 = 0x0018;
constexpr UINT ILC_COLOR32 = 0x0020;

constexpr UINT ILD_NORMAL = 0x0000;
constexpr UINT ILD_TRANSPARENT = 0x0001;
constexpr UINT ILD_MASK = 0x0010;

// Mask colours: CLR_DEFAULT takes the colour of the picture's top-left pixel,
// CLR_NONE means no mask.
constexpr COLORREF CLR_NONE = 0xFFFFFFFF;
constexpr COLORREF CLR_DEFAULT = 0xFF000000;

HIMAGELIST ImageList_Create(int width, int height, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* width, int* height);
// Adds the pictures of image (as many as fit its width side by side); mask, if
// given, is a bitmap whose white (non-black) pixels are transparent. Returns the
// index of the first added picture, or -1.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// As ImageList_Add, the pixels of colour maskColor being transparent.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColor);
// Adds an icon's picture and its transparency.
int ImageList_AddIcon(HIMAGELIST list, HICON icon);
// A list from bitmap resource name cut into pictures width pixels wide, with
// maskColor transparent (CLR_DEFAULT: the top-left pixel's colour; CLR_NONE: no
// mask). type must be IMAGE_BITMAP.
HIMAGELIST ImageList_LoadImage(HINSTANCE instance, LPCWSTR name, int width, int grow,
                               COLORREF maskColor, UINT type, UINT flags);
inline HIMAGELIST ImageList_LoadBitmap(HINSTANCE instance, LPCWSTR name, int width, int grow,
                                       COLORREF maskColor) {
    return ImageList_LoadImage(instance, name, width, grow, maskColor, 0, 0);
}
// The colour that fills the transparent pixels in ILD_NORMAL (CLR_NONE: they
// stay transparent, which is the default). Returns the previous one.
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color);
COLORREF ImageList_GetBkColor(HIMAGELIST list);
// Draws picture index at (x, y). ILD_TRANSPARENT leaves masked pixels alone;
// ILD_NORMAL fills them with the list's background colour unless that is
// CLR_NONE; ILD_MASK draws the mask (black where opaque, white elsewhere).
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC hdc, int x, int y, UINT style);
BOOL ImageList_Remove(HIMAGELIST list, int index);
