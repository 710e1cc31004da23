#pragma once
// Drawing: device contexts, bitmaps, pens, brushes, lines, fills and copies.
//
// Every bitmap is 32-bit XRGB (0x00RRGGBB in memory); colours are given as
// COLORREF (0x00BBGGRR). Coordinates are the context's pixels: a memory context
// draws on the bitmap selected into it, a window context (GetDC) on the
// window's top-level surface at the window's origin, clipped to the window.
// Rectangles exclude their right and bottom edges and a line leaves out its
// last pixel, as on the handheld.

#include "platform/link/messages.h"
#include "platform/link/surface.h"
#include "platform/types.h"

#include <cstdint>

// --- Rectangles and points ---------------------------------------------------

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT rect);
BOOL CopyRect(LPRECT dst, const RECT* src);
BOOL IsRectEmpty(const RECT* rect);
BOOL EqualRect(const RECT* a, const RECT* b);
BOOL PtInRect(const RECT* rect, POINT point);
BOOL OffsetRect(LPRECT rect, int dx, int dy);
BOOL InflateRect(LPRECT rect, int dx, int dy);
// The overlap of a and b; FALSE (and an empty dst) when they do not overlap.
BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b);
// The smallest rectangle holding a and b (an empty one counts as nothing).
BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b);

// --- Raster operations and modes --------------------------------------------

constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;    // dst | src
constexpr DWORD SRCAND = 0x008800C6;      // dst & src
constexpr DWORD SRCINVERT = 0x00660046;   // dst ^ src
constexpr DWORD SRCERASE = 0x00440328;    // src & ~dst
constexpr DWORD NOTSRCCOPY = 0x00330008;  // ~src
constexpr DWORD NOTSRCERASE = 0x001100A6; // ~(dst | src)
constexpr DWORD MERGEPAINT = 0x00BB0226;  // dst | ~src
constexpr DWORD PATCOPY = 0x00F00021;     // the brush
constexpr DWORD PATINVERT = 0x005A0049;   // dst ^ brush
constexpr DWORD DSTINVERT = 0x00550009;   // ~dst
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_GUI_FONT = 17;

// Pen styles. Every pen is drawn solid; PS_NULL draws nothing.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_NULL = 5;

// Brush styles (LOGBRUSH).
constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;
constexpr UINT BS_HOLLOW = BS_NULL;

// GetObjectType results.
constexpr DWORD OBJ_PEN = 1;
constexpr DWORD OBJ_BRUSH = 2;
constexpr DWORD OBJ_DC = 3;
constexpr DWORD OBJ_FONT = 6;
constexpr DWORD OBJ_BITMAP = 7;
constexpr DWORD OBJ_MEMDC = 10;

// GetDeviceCaps indexes.
constexpr int TECHNOLOGY = 2;
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int RASTERCAPS = 38;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int DT_RASDISPLAY = 1;
constexpr int RC_BITBLT = 0x0001;
constexpr int RC_BITMAP64 = 0x0008;
constexpr int RC_DI_BITMAP = 0x0080;
constexpr int RC_DIBTODEV = 0x0200;
constexpr int RC_STRETCHBLT = 0x0800;

struct LOGPEN {
    UINT lopnStyle;
    POINT lopnWidth; // x is the width
    COLORREF lopnColor;
};

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    LONG_PTR lbHatch;
};

// What GetObject says about a bitmap. bmBits points at the pixels (32-bit
// XRGB rows, top row first) for as long as the bitmap lives.
struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};

// --- Device contexts --------------------------------------------------------

// A memory context with a 1 × 1 placeholder bitmap selected; `like` may be NULL.
HDC CreateCompatibleDC(HDC like);
BOOL DeleteDC(HDC hdc);
// A context drawing on the window. What it draws is reported to the screen at
// GdiFlush, at ReleaseDC and after every BitBlt into it. GetDC(NULL) gives a
// context of the screen for GetDeviceCaps and compatible objects; drawing on it
// changes nothing (the screen belongs to the device). NULL for a window that
// does not exist.
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);
// The window a context was got for; NULL for a memory context.
HWND WindowFromDC(HDC hdc);
// Reports what window contexts of this program drew so far.
BOOL GdiFlush();

// Restricts drawing to the part of the current clip inside the rectangle; the
// result is the region kind (NULLREGION 1, SIMPLEREGION 2) or ERROR (0).
constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
// Removes the restriction again (hrgn must be NULL).
int SelectClipRgn(HDC hdc, HRGN hrgn);
int GetClipBox(HDC hdc, LPRECT rect);

int GetDeviceCaps(HDC hdc, int index);

// --- Objects ------------------------------------------------------------------

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
// A bitmap of 32 bits per pixel; bits (may be NULL) holds XRGB rows, top first.
// Other depths are refused (NULL).
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* pen);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
HGDIOBJ GetStockObject(int which);

// Puts the object into the context and returns the one it replaces (NULL on
// failure: unknown object, or a bitmap that another context holds).
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
// Frees the object. Refused (FALSE) while it is selected into a context; stock
// objects are never freed (TRUE).
BOOL DeleteObject(HGDIOBJ object);
// Fills buffer with the object's LOGPEN, LOGBRUSH, LOGFONT or BITMAP; returns
// the bytes written, or the size needed when buffer is NULL; 0 on failure.
int GetObject(HGDIOBJ object, int size, LPVOID buffer);
inline int GetObjectW(HGDIOBJ object, int size, LPVOID buffer) {
    return GetObject(object, size, buffer);
}
DWORD GetObjectType(HGDIOBJ object);
// OBJ_PEN, OBJ_BRUSH, OBJ_FONT or OBJ_BITMAP: the object selected now.
HGDIOBJ GetCurrentObject(HDC hdc, UINT kind);

COLORREF GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);

// --- Drawing --------------------------------------------------------------------

COLORREF GetPixel(HDC hdc, int x, int y);
// The colour set, or CLR_INVALID (-1) outside the clip.
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);

// brush may also be a system colour index plus one, (HBRUSH)(COLOR_xxx + 1).
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);
// Inverts the colours of the rectangle.
BOOL InvertRect(HDC hdc, const RECT* rect);
// Outline with the pen, inside with the brush. With the null pen the filled
// area is one pixel smaller to the right and below.
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT previous);
// A line from the current position to (x, y), the last pixel left out; the
// current position becomes (x, y).
BOOL LineTo(HDC hdc, int x, int y);
BOOL Polyline(HDC hdc, const POINT* points, int count);
// Fills the inside of the closed figure (pixels on its left and top edges are
// inside, those on its right and bottom edges outside), then draws the outline.
BOOL Polygon(HDC hdc, const POINT* points, int count);
// A dotted rectangle drawn by inverting; drawing it twice removes it.
BOOL DrawFocusRect(HDC hdc, const RECT* rect);
// Fills the rectangle with the brush combined by rop (PATCOPY, PATINVERT,
// DSTINVERT, BLACKNESS, WHITENESS).
BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);
// Copies width × height pixels from (sx, sy) of src to (x, y) of dst. Only the
// part that lies inside the source bitmap and inside the destination's clip is
// written; the rest of the destination keeps its pixels.
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, DWORD rop);
// Scaled copy (nearest pixel), SRCCOPY only.
BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, int sw,
                int sh, DWORD rop);

namespace ce {

// The pixels of a bitmap (an empty view when the handle is not a bitmap). The
// view stays valid while the bitmap lives.
PixelView BitmapPixels(HBITMAP bitmap);

// Converts between COLORREF and the pixels' XRGB.
constexpr std::uint32_t ToPixel(COLORREF c) {
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
constexpr COLORREF FromPixel(std::uint32_t p) {
    return ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16);
}

// How many GDI objects (contexts, bitmaps, pens, brushes, fonts, icons, image
// lists) are alive, stock objects not counted: lets tests catch leaks.
int LiveGdiObjectCount();

} // namespace ce
