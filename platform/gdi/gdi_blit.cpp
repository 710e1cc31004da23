// Copies between contexts (BitBlt, StretchBlt) and brush fills (PatBlt).

#include "platform/gdi/gdi_objects.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace ce::gdi;

// Copies pixels between contexts and fills areas with the brush. PatBlt and BitBlt first sort the
// raster operation by what it reads: operations that need no source go to PatBltTo, the others
// look up a source context. Each path resolves its contexts to targets (pixels, origin offset and
// clip), shifts the rectangle into surface coordinates, cuts it to the clip and only then touches
// pixels. Afterwards the changed rectangle goes to Damage, and a window context is flushed at
// once. StretchBlt hands copies of unchanged size to BitBlt, and DrawMaskedPicture follows the
// same order for pictures with a mask.
enum class Uses { Nothing, Dst, Src, Pattern };

// Codes not listed here fall into Src, unknown ones included, so callers must ask KnownRop as well
// before acting on the answer.
Uses WhatRopUses(DWORD rop) {
    switch (rop) {
    case BLACKNESS:
    case WHITENESS:
        return Uses::Nothing;
    case DSTINVERT:
        return Uses::Dst;
    case PATCOPY:
    case PATINVERT:
        return Uses::Pattern;
    default:
        return Uses::Src;
    }
}

// The gate for both entry points. An operation added here also needs a case in CopyRow or
// PatternFill, whose default branches leave the pixels as they are while the call still reports
// success.
bool KnownRop(DWORD rop) {
    switch (rop) {
    case SRCCOPY:
    case SRCPAINT:
    case SRCAND:
    case SRCINVERT:
    case SRCERASE:
    case NOTSRCCOPY:
    case NOTSRCERASE:
    case MERGEPAINT:
    case PATCOPY:
    case PATINVERT:
    case DSTINVERT:
    case BLACKNESS:
    case WHITENESS:
        return true;
    default:
        return false;
    }
}

// The mask keeps the unused top byte zero. Operations with ~ would otherwise set it: ~0x00FF0000
// is 0xFF00FFFF, stored as 0x0000FFFF.
template <class Op> void CombineRow(std::uint32_t* dst, const std::uint32_t* src, int n, Op op) {
    for (int i = 0; i < n; ++i)
        dst[i] = op(dst[i], src[i]) & 0x00FFFFFF;
}

void CopyRow(std::uint32_t* dst, const std::uint32_t* src, int n, DWORD rop) {
    switch (rop) {
    case SRCCOPY:
        // memmove rather than memcpy, because source and destination may be overlapping parts of
        // one row when a picture is copied onto itself.
        std::memmove(dst, src, std::size_t(n) * sizeof(std::uint32_t));
        break;
    case SRCPAINT:
        CombineRow(dst, src, n, [](auto d, auto s) { return d | s; });
        break;
    case SRCAND:
        CombineRow(dst, src, n, [](auto d, auto s) { return d & s; });
        break;
    case SRCINVERT:
        CombineRow(dst, src, n, [](auto d, auto s) { return d ^ s; });
        break;
    case SRCERASE:
        CombineRow(dst, src, n, [](auto d, auto s) { return s & ~d; });
        break;
    case NOTSRCCOPY:
        CombineRow(dst, src, n, [](auto, auto s) { return ~s; });
        break;
    case NOTSRCERASE:
        CombineRow(dst, src, n, [](auto d, auto s) { return ~(d | s); });
        break;
    case MERGEPAINT:
        CombineRow(dst, src, n, [](auto d, auto s) { return d | ~s; });
        break;
    default:
        break;
    }
}

// Fills r (target coordinates, clipped) by a raster operation that needs no source.
void PatternFill(DC& dc, const Target& t, const RECT& r, DWORD rop) {
    // The colour is converted once, outside the loops. The 0 for a null brush is never painted,
    // since PatBltTo returns early for the two operations that use the brush.
    const std::uint32_t brush = dc.brush->null ? 0 : ce::ToPixel(dc.brush->color);
    for (int y = r.top; y < r.bottom; ++y) {
        std::uint32_t* row = t.view.row(y);
        for (int x = r.left; x < r.right; ++x) {
            switch (rop) {
            case BLACKNESS:
                row[x] = 0;
                break;
            case WHITENESS:
                row[x] = 0x00FFFFFF;
                break;
            case DSTINVERT:
                row[x] ^= 0x00FFFFFF;
                break;
            case PATCOPY:
                row[x] = brush;
                break;
            case PATINVERT:
                row[x] ^= brush;
                break;
            default:
                break;
            }
        }
    }
}

// The shared path of PatBlt and of BitBlt calls without a source. Nothing to draw counts as
// success, so an empty target or a rectangle wholly outside the clip gives true.
bool PatBltTo(DC& dc, int x, int y, int w, int h, DWORD rop) {
    // A null brush paints nothing, but BLACKNESS, WHITENESS and DSTINVERT ignore the brush and
    // must still run.
    if (WhatRopUses(rop) == Uses::Pattern && dc.brush->null)
        return true;
    Target t = dc.Resolve();
    if (t.Empty())
        return true;
    // A negative size extends to the left or upwards from the given point: x = 10 with w = -4
    // becomes x = 6 with w = 4, covering columns 6 to 9.
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    // Widened to 64 bits before the offset is added, so that coordinates near the int limits do
    // not wrap around.
    const std::int64_t l = std::int64_t(x) + t.ox, tp = std::int64_t(y) + t.oy;
    RECT r = SafeRect(l, tp, l + w, tp + h);
    if (!ClipRect(t, r))
        return true;
    PatternFill(dc, t, r, rop);
    dc.Damage(r);
    if (dc.window)
        dc.Flush();
    return true;
}

} // namespace

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
    auto dc = LookupAs<DC>(hdc);
    // An operation that reads a source is refused here, because PatBlt has no source context to
    // give it.
    if (!dc || !KnownRop(rop) || WhatRopUses(rop) == Uses::Src)
        return FALSE;
    return PatBltTo(*dc, x, y, width, height, rop) ? TRUE : FALSE;
}

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, DWORD rop) {
    auto ddc = LookupAs<DC>(dst);
    if (!ddc || !KnownRop(rop))
        return FALSE;
    // Decided before src is looked up, so a fill through BitBlt works with a NULL source context.
    if (WhatRopUses(rop) != Uses::Src)
        return PatBltTo(*ddc, x, y, width, height, rop) ? TRUE : FALSE;
    auto sdc = LookupAs<DC>(src);
    if (!sdc)
        return FALSE;
    // Unlike the fill path, a copy does not mirror negative sizes; it succeeds without drawing.
    if (width <= 0 || height <= 0)
        return TRUE;

    const Target dt = ddc->Resolve();
    const Target st = sdc->Resolve();
    if (dt.Empty() || st.Empty())
        return TRUE;

    // The source rectangle in source pixels, cut to what exists there, then
    // cut again to the destination's clip; both cuts move both rectangles.
    const std::int64_t sl = std::int64_t(sx) + st.ox, stp = std::int64_t(sy) + st.oy;
    RECT s = SafeRect(sl, stp, sl + width, stp + height);
    if (!ClipRect(st, s))
        return TRUE;
    // The shift is the fixed distance from a source pixel to its destination pixel, taken from the
    // uncut rectangles. Adding it to s gives d, and subtracting it from the cut d gives the
    // matching s.
    const std::int64_t shiftX = (std::int64_t(x) + dt.ox) - sl;
    const std::int64_t shiftY = (std::int64_t(y) + dt.oy) - stp;
    RECT d = SafeRect(s.left + shiftX, s.top + shiftY, s.right + shiftX, s.bottom + shiftY);
    if (!ClipRect(dt, d))
        return TRUE;
    // With two 100-pixel bitmaps, x = -2, sx = 0 and width = 10, the source columns are 0 to 10
    // and the shift is -2. The destination -2 to 8 is cut to 0 to 8, so the source becomes 2 to 10
    // and both stay 8 wide.
    s = {LONG(d.left - shiftX), LONG(d.top - shiftY), LONG(d.right - shiftX),
         LONG(d.bottom - shiftY)};

    const int n = d.right - d.left;
    const int rows = d.bottom - d.top;
    // Within one picture, rows go bottom-up when the copy moves down so that
    // no row is read after it was overwritten (memmove takes care of a row).
    const bool samePixels = dt.view.pixels == st.view.pixels;
    // Moving rows 0 to 9 down by one writes row 1 from row 0; going top-down, row 2 would then be
    // read from the already changed row 1.
    const bool bottomUp = samePixels && shiftY > 0;
    for (int i = 0; i < rows; ++i) {
        const int r = bottomUp ? rows - 1 - i : i;
        std::uint32_t* drow = dt.view.row(d.top + r) + d.left;
        const std::uint32_t* srow = st.view.row(s.top + r) + s.left;
        // SRCCOPY needs no copy of the row because of memmove, and a shift to the left reads each
        // pixel before it is overwritten.
        if (samePixels && rop != SRCCOPY && shiftY == 0 && shiftX > 0) {
            // Combining in place to the right: read from the copy of the row.
            std::vector<std::uint32_t> copy(srow, srow + n);
            CopyRow(drow, copy.data(), n, rop);
        } else {
            CopyRow(drow, srow, n, rop);
        }
    }
    ddc->Damage(d);
    if (ddc->window)
        ddc->Flush();
    return TRUE;
}

BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, int sw,
                int sh, DWORD rop) {
    // An unscaled call takes every operation BitBlt knows; the SRCCOPY restriction below applies
    // only when the size changes.
    if (width == sw && height == sh)
        return BitBlt(dst, x, y, width, height, src, sx, sy, rop);
    auto ddc = LookupAs<DC>(dst);
    auto sdc = LookupAs<DC>(src);
    if (!ddc || !sdc || rop != SRCCOPY)
        return FALSE;
    if (width <= 0 || height <= 0 || sw <= 0 || sh <= 0)
        return TRUE;
    const Target dt = ddc->Resolve();
    const Target st = sdc->Resolve();
    if (dt.Empty() || st.Empty())
        return TRUE;
    const std::int64_t dl = std::int64_t(x) + dt.ox, dtp = std::int64_t(y) + dt.oy;
    RECT d = SafeRect(dl, dtp, dl + width, dtp + height);
    if (!ClipRect(dt, d))
        return TRUE;
    // Reading and writing one picture while scaling would smear it.
    std::vector<std::uint32_t> row(std::size_t(d.right - d.left));
    // Grows to cover the rows really written. If it stays empty, Damage ignores it.
    RECT written{0, 0, 0, 0};
    for (int py = d.top; py < d.bottom; ++py) {
        // Maps a destination row back to its source row, multiplying before dividing to keep the
        // fraction. With sh = 2 and height = 4, rows 0 to 3 read source rows 0, 0, 1, 1.
        const std::int64_t srcY =
            std::int64_t(sy) + st.oy + (std::int64_t(py) - y - dt.oy) * sh / height;
        if (srcY < st.clip.top || srcY >= st.clip.bottom)
            continue;
        bool any = false;
        for (int px = d.left; px < d.right; ++px) {
            const std::int64_t srcX =
                std::int64_t(sx) + st.ox + (std::int64_t(px) - x - dt.ox) * sw / width;
            std::uint32_t& out = row[std::size_t(px - d.left)];
            if (srcX < st.clip.left || srcX >= st.clip.right) {
                // Where the source has no pixel, the destination's own pixel goes into the buffer,
                // so writing the whole row back leaves it unchanged.
                out = dt.view.row(py)[px];
                continue;
            }
            out = st.view.row(int(srcY))[srcX];
            any = true;
        }
        if (!any)
            continue;
        std::copy(row.begin(), row.end(), dt.view.row(py) + d.left);
        if (written.left >= written.right)
            written = {d.left, py, d.right, py + 1};
        written.bottom = py + 1;
    }
    ddc->Damage(written);
    if (ddc->window)
        ddc->Flush();
    return TRUE;
}

namespace ce::gdi {

// Draws the opaque pixels of the picture at (x, y) in context coordinates. The others take the
// background colour, or keep what is there when background is null.
void DrawMaskedPicture(DC& dc, int x, int y, const MaskedPicture& picture,
                       const std::uint32_t* background) {
    const Target t = dc.Resolve();
    if (t.Empty())
        return;
    RECT d =
        SafeRect(std::int64_t(x) + t.ox, std::int64_t(y) + t.oy,
                 std::int64_t(x) + t.ox + picture.width, std::int64_t(y) + t.oy + picture.height);
    if (!ClipRect(t, d))
        return;
    for (int py = d.top; py < d.bottom; ++py) {
        // Undoes the origin shift to find the picture's row. After clipping, d may start inside
        // the picture, so counting from d.top would show the wrong part.
        const int sy = py - (y + t.oy);
        std::uint32_t* row = t.view.row(py);
        for (int px = d.left; px < d.right; ++px) {
            const std::size_t i = std::size_t(sy) * picture.width + std::size_t(px - (x + t.ox));
            if (picture.Opaque(i))
                row[px] = picture.pixels[i];
            else if (background)
                row[px] = *background;
        }
    }
    dc.Damage(d);
    if (dc.window)
        dc.Flush();
}

} // namespace ce::gdi
