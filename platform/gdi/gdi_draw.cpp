// Pixels, fills, lines and polygons.

#include "platform/gdi/gdi_objects.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

using namespace ce::gdi;

// Single pixels, spans and inverted areas for the shapes, besides the fill.
class Painter : public DrawScope {
public:
    using DrawScope::DrawScope;

    // Context coordinates.
    void Plot(int x, int y, std::uint32_t pixel) {
        // Tested before the origin is added: a point that passes lies inside the clip, so the
        // additions cannot overflow and the row access stays within the pixels.
        if (!Inside(x, y))
            return;
        x += t_.ox;
        y += t_.oy;
        t_.view.row(y)[x] = pixel;
        // x and y are surface coordinates by now, as Extend gets them throughout this class.
        Extend({x, y, x + 1, y + 1});
    }
    void Invert(int x, int y) {
        if (!Inside(x, y))
            return;
        x += t_.ox;
        y += t_.oy;
        t_.view.row(y)[x] ^= 0x00FFFFFF;
        Extend({x, y, x + 1, y + 1});
    }
    // Whether the point (context coordinates) is inside the clip.
    bool Inside(int x, int y) const {
        // 64-bit sums, so a point near the int limits cannot wrap around into the clip.
        const std::int64_t px = std::int64_t(x) + t_.ox, py = std::int64_t(y) + t_.oy;
        return px >= t_.clip.left && px < t_.clip.right && py >= t_.clip.top && py < t_.clip.bottom;
    }
    // A span [x0, x1) of row y, context coordinates.
    void Span(int x0, int x1, int y, std::uint32_t pixel) { Fill({x0, y, x1, y + 1}, pixel); }
    // Takes context coordinates and clips once for the whole rectangle instead of testing each
    // pixel as Invert does.
    void InvertRect(RECT r) {
        r = SafeRect(std::int64_t(r.left) + t_.ox, std::int64_t(r.top) + t_.oy,
                     std::int64_t(r.right) + t_.ox, std::int64_t(r.bottom) + t_.oy);
        if (!ClipRect(t_, r))
            return;
        for (int y = r.top; y < r.bottom; ++y) {
            std::uint32_t* row = t_.view.row(y);
            for (int x = r.left; x < r.right; ++x)
                row[x] ^= 0x00FFFFFF;
        }
        Extend(r);
    }
};

// Puts swapped corners in order, so Rectangle and Ellipse accept any two opposite corners.
RECT Normalized(int left, int top, int right, int bottom) {
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    return {left, top, right, bottom};
}

// Where a pen of this width covers around a point: [-w/2, -w/2 + w), so a
// 2-pixel line drawn along y = 18 covers rows 17 and 18.
void Stamp(Painter& p, int x, int y, int width, std::uint32_t pixel) {
    if (width <= 1) {
        p.Plot(x, y, pixel);
        return;
    }
    // Width 3 gives -1, covering -1 to 1 around the point; width 2 also gives -1, covering -1 and
    // 0.
    const int lo = -(width / 2);
    if (width <= 3) {
        p.Fill({x + lo, y + lo, x + lo + width, y + lo + width}, pixel);
        return;
    }
    // Wider pens have a round nib: the pixels whose centres lie inside it.
    const double r = width / 2.0;
    // Each row of the nib is found as one span from its first to its last covered pixel. For width
    // 4 the outer rows cover two pixels and the middle rows four, so only the corners are missing.
    for (int dy = lo; dy < lo + width; ++dy) {
        const double cy = dy + 0.5 - (lo + r);
        int first = INT_MAX, last = INT_MIN;
        for (int dx = lo; dx < lo + width; ++dx) {
            const double cx = dx + 0.5 - (lo + r);
            if (cx * cx + cy * cy <= r * r) {
                first = std::min(first, dx);
                last = std::max(last, dx);
            }
        }
        if (first <= last)
            p.Span(x + first, x + last + 1, y + dy, pixel);
    }
}

// A line with the pen. A one-pixel line leaves out its last point (so that
// joined lines do not draw their joints twice); a wider pen covers both ends.
void Line(Painter& p, int x0, int y0, int x1, int y1, const Pen& pen) {
    if (!pen.Draws() || p.empty())
        return;
    // The box a pixel of this line can land in, in context coordinates.
    const Target& t = p.target();
    // The margin of one pen width keeps lines whose centre runs just outside the clip but whose
    // nib reaches into it.
    const int m = pen.width;
    const RECT box{t.clip.left - t.ox - m, t.clip.top - t.oy - m, t.clip.right - t.ox + m,
                   t.clip.bottom - t.oy + m};
    // Drops a line only when both ends lie beyond the same side of the box. A line that passes a
    // corner outside still goes on, and its pixels are clipped one by one.
    if ((x0 < box.left && x1 < box.left) || (x0 >= box.right && x1 >= box.right) ||
        (y0 < box.top && y1 < box.top) || (y0 >= box.bottom && y1 >= box.bottom))
        return;
    if (std::max(std::abs(std::int64_t(x1) - x0), std::abs(std::int64_t(y1) - y0)) > 8192) {
        // A line far longer than any surface: walking it pixel by pixel would
        // take ages, so cut it to the box first (its pixels inside may move
        // by one).
        double t0 = 0, t1 = 1;
        // The line is treated as start + u * (dx, dy), with u from 0 to 1. t0 and t1 are the ends
        // of the part still inside the box, and each cut narrows them by one side.
        const double dx = double(x1) - x0, dy = double(y1) - y0;
        // q is the speed towards one side and r the distance to it from the start. With q = 0 the
        // line runs parallel to that side and survives only if it starts within it; a negative q
        // means the line is entering, a positive one that it is leaving.
        auto cut = [&](double q, double r) {
            if (q == 0)
                return r >= 0;
            const double u = r / q;
            if (q < 0) {
                if (u > t1)
                    return false;
                t0 = std::max(t0, u);
            } else {
                if (u < t0)
                    return false;
                t1 = std::min(t1, u);
            }
            return true;
        };
        // A line from x = -10000 to 10000 with a box from -1 to 241 gets t0 = 0.49995 from the
        // left side and t1 = 0.51205 from the right, so the walk runs from -1 to 241.
        if (!cut(-dx, x0 - double(box.left)) || !cut(dx, double(box.right) - x0) ||
            !cut(-dy, y0 - double(box.top)) || !cut(dy, double(box.bottom) - y0))
            return;
        const int nx0 = int(std::lround(x0 + t0 * dx)), ny0 = int(std::lround(y0 + t0 * dy));
        const int nx1 = int(std::lround(x0 + t1 * dx)), ny1 = int(std::lround(y0 + t1 * dy));
        x0 = nx0;
        y0 = ny0;
        x1 = nx1;
        y1 = ny1;
    }
    const std::uint32_t pixel = ce::ToPixel(pen.color);
    const bool wide = pen.width > 1;
    // Plain int is enough from here on, since a long line has already been cut to the box.
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    const int steps = std::max(dx, dy);
    // A line of zero length therefore draws nothing with a one-pixel pen and a single nib with a
    // wider one.
    const int count = wide ? steps + 1 : steps;
    int x = x0, y = y0;
    if (dx >= dy) {
        // Walks along x, the longer axis, and err decides when y has to follow. Its sign tells on
        // which side of the midpoint between two rows the exact line passes.
        int err = 2 * dy - dx;
        for (int i = 0; i < count; ++i) {
            Stamp(p, x, y, pen.width, pixel);
            // A tie steps only when moving right, so a line covers the same points in both
            // directions. From (0, 0) to (4, 2) it visits (0, 0), (1, 1), (2, 1), (3, 2); coming
            // back it visits (4, 2), (3, 2), (2, 1), (1, 1). Only the omitted end differs.
            if (err > 0 || (err == 0 && sx > 0)) {
                y += sy;
                err -= 2 * dx;
            }
            err += 2 * dy;
            x += sx;
        }
    } else {
        // The same walk with the axes exchanged for steep lines; here ties step only when moving
        // down.
        int err = 2 * dx - dy;
        for (int i = 0; i < count; ++i) {
            Stamp(p, x, y, pen.width, pixel);
            if (err > 0 || (err == 0 && sy > 0)) {
                x += sx;
                err -= 2 * dy;
            }
            err += 2 * dx;
            y += sy;
        }
    }
}

std::int64_t FloorDiv(std::int64_t n, std::int64_t d) {
    std::int64_t q = n / d;
    // C++ division rounds towards zero, so a negative inexact quotient is one too high: -7 / 2
    // gives -3 and is corrected to -4.
    if ((n % d != 0) && ((n < 0) != (d < 0)))
        --q;
    return q;
}

std::int64_t CeilDiv(std::int64_t n, std::int64_t d) {
    // Negating twice turns rounding down into rounding up: 7 and 2 go through FloorDiv(-7, 2) = -4
    // to 4.
    return -FloorDiv(-n, d);
}

// Fills a closed figure by scanlines with the alternate (even-odd) rule. A
// pixel (x, y) is inside when the point (x, y) is, counting the left and top
// edges in and the right and bottom edges out, so figures that share an edge
// do not overlap and a rectangle of corners (l, t), (r, b) fills r - l by
// b - t pixels.
void FillPolygon(Painter& p, const POINT* pts, int count, std::uint32_t pixel) {
    // Fewer than three points enclose no area.
    if (count < 3)
        return;
    int ymin = INT_MAX, ymax = INT_MIN;
    for (int i = 0; i < count; ++i) {
        ymin = std::min<int>(ymin, pts[i].y);
        ymax = std::max<int>(ymax, pts[i].y);
    }
    const Target& t = p.target();
    // Only rows that can show are scanned, so a very tall figure costs no more than the clip's
    // height.
    ymin = std::max(ymin, int(t.clip.top - t.oy));
    ymax = std::min(ymax, int(t.clip.bottom - t.oy));
    std::vector<std::int64_t> xs;
    for (int y = ymin; y < ymax; ++y) {
        xs.clear();
        for (int i = 0; i < count; ++i) {
            // The modulo joins the last point to the first, so callers need not repeat the
            // starting point.
            POINT a = pts[i], b = pts[(i + 1) % count];
            // Horizontal edges are skipped; the edges that meet their ends already bound the row,
            // and ey below would be zero.
            if (a.y == b.y)
                continue;
            if (a.y > b.y)
                std::swap(a, b);
            // The upper end counts and the lower one does not. A corner where the outline passes
            // on downwards is thus crossed once, and the crossings of a row always come in pairs.
            if (y < a.y || y >= b.y)
                continue;
            // x = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y); the first
            // pixel at or right of it.
            const std::int64_t ey = std::int64_t(b.y) - a.y;
            const std::int64_t num =
                std::int64_t(a.x) * ey + (std::int64_t(y) - a.y) * (std::int64_t(b.x) - a.x);
            // For the triangle (0, 0), (4, 0), (0, 4) at y = 1 the slanted edge gives 12 / 4 = 3
            // and the left one 0, so pixels 0 to 2 are filled. The clamp keeps the later
            // conversion to int in range.
            xs.push_back(std::clamp<std::int64_t>(CeilDiv(num, ey), INT_MIN / 2, INT_MAX / 2));
        }
        std::sort(xs.begin(), xs.end());
        // After sorting, the inside lies between crossings 0 and 1, 2 and 3, and so on, which is
        // the even-odd rule. Equal crossings enclose no pixel and are skipped.
        for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
            if (xs[i] < xs[i + 1])
                p.Span(int(xs[i]), int(xs[i + 1]), y, pixel);
        }
    }
}

// Joins the points in order with Line. Each one-pixel segment omits its end, which the next
// segment draws as its start, so an open figure lacks only its very last point.
void Outline(Painter& p, const POINT* pts, int count, bool closed, const Pen& pen) {
    for (int i = 0; i + 1 < count; ++i)
        Line(p, pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, pen);
    if (closed && count > 1)
        Line(p, pts[count - 1].x, pts[count - 1].y, pts[0].x, pts[0].y, pen);
}

} // namespace

// --- Rectangles -----------------------------------------------------------------

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    if (rect == nullptr)
        return FALSE;
    *rect = {left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT rect) {
    return SetRect(rect, 0, 0, 0, 0);
}

BOOL CopyRect(LPRECT dst, const RECT* src) {
    if (dst == nullptr || src == nullptr)
        return FALSE;
    *dst = *src;
    return TRUE;
}

BOOL IsRectEmpty(const RECT* rect) {
    // A null pointer counts as empty, as does a rectangle with swapped edges.
    return rect == nullptr || rect->left >= rect->right || rect->top >= rect->bottom;
}

BOOL EqualRect(const RECT* a, const RECT* b) {
    if (a == nullptr || b == nullptr)
        return FALSE;
    return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

BOOL PtInRect(const RECT* rect, POINT point) {
    if (rect == nullptr)
        return FALSE;
    return point.x >= rect->left && point.x < rect->right && point.y >= rect->top &&
           point.y < rect->bottom;
}

BOOL OffsetRect(LPRECT rect, int dx, int dy) {
    if (rect == nullptr)
        return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

// Moves every edge outwards, so the size grows by 2 * dx and 2 * dy; negative values shrink it and
// may leave it empty.
BOOL InflateRect(LPRECT rect, int dx, int dy) {
    if (rect == nullptr)
        return FALSE;
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b) {
    if (dst == nullptr || a == nullptr || b == nullptr)
        return FALSE;
    // Computed into a local first, so dst may be the same rectangle as a or b.
    const RECT r = Intersect(*a, *b);
    if (IsRectEmpty(&r)) {
        SetRectEmpty(dst);
        return FALSE;
    }
    *dst = r;
    return TRUE;
}

BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b) {
    if (dst == nullptr || a == nullptr || b == nullptr)
        return FALSE;
    if (IsRectEmpty(a) && IsRectEmpty(b)) {
        SetRectEmpty(dst);
        return FALSE;
    }
    // An empty rectangle must not take part in the minimum and maximum below: joining 0, 0, 0, 0
    // with 10, 10, 20, 20 would stretch the result to the origin.
    if (IsRectEmpty(a)) {
        *dst = *b;
        return TRUE;
    }
    if (IsRectEmpty(b)) {
        *dst = *a;
        return TRUE;
    }
    *dst = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
            std::max(a->bottom, b->bottom)};
    return TRUE;
}

// --- Pixels and fills -----------------------------------------------------------

COLORREF GetPixel(HDC hdc, int x, int y) {
    auto dc = LookupAs<DC>(hdc);
    if (!dc)
        return CLR_INVALID;
    Target t = dc->Resolve();
    const std::int64_t px = std::int64_t(x) + t.ox, py = std::int64_t(y) + t.oy;
    // The clip matters for reading too: a pixel outside it gives CLR_INVALID even if the bitmap
    // has one there.
    if (t.view.empty() || px < t.clip.left || px >= t.clip.right || py < t.clip.top ||
        py >= t.clip.bottom)
        return CLR_INVALID;
    return ce::FromPixel(t.view.row(int(py))[px]);
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    auto dc = LookupAs<DC>(hdc);
    if (!dc)
        return CLR_INVALID;
    Painter p(*dc);
    if (p.empty() || !p.Inside(x, y))
        return CLR_INVALID;
    p.Plot(x, y, ce::ToPixel(color));
    // The result has its top byte cleared, so a successful call can never return CLR_INVALID.
    return color & 0x00FFFFFF;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    auto dc = LookupAs<DC>(hdc);
    auto b = BrushFromHandle(brush);
    if (!dc || !b || rect == nullptr)
        return 0;
    // A null brush is a valid brush that paints nothing, so this is success, unlike a handle that
    // gives no brush.
    if (b->null)
        return 1;
    Painter p(*dc);
    p.Fill(*rect, ce::ToPixel(b->color));
    return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    auto dc = LookupAs<DC>(hdc);
    auto b = BrushFromHandle(brush);
    if (!dc || !b || rect == nullptr)
        return 0;
    if (b->null || IsRectEmpty(rect))
        return 1;
    Painter p(*dc);
    const std::uint32_t px = ce::ToPixel(b->color);
    const RECT& r = *rect;
    // A frame one pixel thick lying inside the rectangle. The top and bottom rows include the
    // corners, so the side columns start one row lower and end one row higher.
    p.Fill({r.left, r.top, r.right, r.top + 1}, px);
    p.Fill({r.left, r.bottom - 1, r.right, r.bottom}, px);
    p.Fill({r.left, r.top + 1, r.left + 1, r.bottom - 1}, px);
    p.Fill({r.right - 1, r.top + 1, r.right, r.bottom - 1}, px);
    return 1;
}

BOOL InvertRect(HDC hdc, const RECT* rect) {
    auto dc = LookupAs<DC>(hdc);
    if (!dc || rect == nullptr)
        return FALSE;
    Painter p(*dc);
    p.InvertRect(*rect);
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    auto dc = LookupAs<DC>(hdc);
    if (!dc)
        return FALSE;
    // Swapped corners are accepted; a rectangle without width or height succeeds and draws
    // nothing.
    const RECT r = Normalized(left, top, right, bottom);
    if (r.right <= r.left || r.bottom <= r.top)
        return TRUE;
    Painter p(*dc);
    const Pen& pen = *dc->pen;
    const Brush& brush = *dc->brush;
    if (!pen.Draws()) {
        if (!brush.null)
            p.Fill({r.left, r.top, r.right - 1, r.bottom - 1}, ce::ToPixel(brush.color));
        return TRUE;
    }
    // The inside is inset by one pixel whatever the pen's width; a wider outline is drawn
    // afterwards and covers the fill's edge.
    if (!brush.null)
        p.Fill({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, ce::ToPixel(brush.color));
    // The right and bottom edges are exclusive, so the pen runs along right - 1 and bottom - 1:
    // for 0, 0, 10, 10 the corners lie at 0 and 9.
    const POINT corners[] = {
        {r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}};
    if (pen.width == 1) {
        // The frame as four lines would leave the first corner to the last one.
        const std::uint32_t px = ce::ToPixel(pen.color);
        p.Fill({r.left, r.top, r.right, r.top + 1}, px);
        p.Fill({r.left, r.bottom - 1, r.right, r.bottom}, px);
        p.Fill({r.left, r.top, r.left + 1, r.bottom}, px);
        p.Fill({r.right - 1, r.top, r.right, r.bottom}, px);
    } else {
        Outline(p, corners, 4, true, pen);
    }
    return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    auto dc = LookupAs<DC>(hdc);
    if (!dc)
        return FALSE;
    const RECT r = Normalized(left, top, right, bottom);
    const std::int64_t w = std::int64_t(r.right) - r.left, h = std::int64_t(r.bottom) - r.top;
    if (w < 1 || h < 1)
        return TRUE;
    Painter p(*dc);
    const double a = double(w) / 2.0, b = double(h) / 2.0;
    // Takes pixels counted from the box's top-left corner and tests their centres against the
    // ellipse. In a 4 x 4 box pixel (0, 0) gives 0.5625 + 0.5625, more than 1, so it is outside,
    // while (1, 0) gives 0.625 and is inside.
    auto inside = [&](std::int64_t x, std::int64_t y) {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return false;
        const double dx = (double(x) + 0.5 - a) / a, dy = (double(y) + 0.5 - b) / b;
        return dx * dx + dy * dy <= 1.0;
    };
    const Pen& pen = *dc->pen;
    const Brush& brush = *dc->brush;
    // Only the part that can show is looked at.
    const Target& t = p.target();
    // The clip is moved into the box's own coordinates and limited to 0 to h and 0 to w, so a huge
    // ellipse costs only its visible part.
    const std::int64_t y0 = std::max<std::int64_t>(0, std::int64_t(t.clip.top) - t.oy - r.top);
    const std::int64_t y1 = std::min<std::int64_t>(h, std::int64_t(t.clip.bottom) - t.oy - r.top);
    const std::int64_t x0 = std::max<std::int64_t>(0, std::int64_t(t.clip.left) - t.ox - r.left);
    const std::int64_t x1 = std::min<std::int64_t>(w, std::int64_t(t.clip.right) - t.ox - r.left);
    for (std::int64_t y = y0; y < y1; ++y) {
        for (std::int64_t x = x0; x < x1; ++x) {
            if (!inside(x, y))
                continue;
            // An inside pixel belongs to the outline when one of its four neighbours is outside.
            // The neighbours are tested against the shape and not the clip, so no false outline
            // appears where the clip cuts the ellipse.
            const bool edge =
                !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
            const int px = int(r.left + x), py = int(r.top + y);
            // With a null pen the edge pixels fall through to the brush, so the filled shape keeps
            // its full size.
            if (edge && pen.Draws())
                p.Plot(px, py, ce::ToPixel(pen.color));
            else if (!brush.null)
                p.Plot(px, py, ce::ToPixel(brush.color));
        }
    }
    return TRUE;
}

// --- Lines ------------------------------------------------------------------------

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT previous) {
    auto dc = LookupAs<DC>(hdc);
    if (!dc)
        return FALSE;
    // The old position is handed out before it is replaced; previous may be null.
    if (previous != nullptr)
        *previous = dc->position;
    dc->position = {x, y};
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
    auto dc = LookupAs<DC>(hdc);
    if (!dc)
        return FALSE;
    {
        Painter p(*dc);
        Line(p, dc->position.x, dc->position.y, x, y, *dc->pen);
    }
    // The position moves even when the pen draws nothing or the line is clipped away, so a chain
    // of LineTo calls continues from the right point.
    dc->position = {x, y};
    return TRUE;
}

// Neither reads nor changes the current position, unlike LineTo.
BOOL Polyline(HDC hdc, const POINT* points, int count) {
    auto dc = LookupAs<DC>(hdc);
    if (!dc || points == nullptr || count < 2)
        return FALSE;
    Painter p(*dc);
    Outline(p, points, count, false, *dc->pen);
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* points, int count) {
    auto dc = LookupAs<DC>(hdc);
    if (!dc || points == nullptr || count < 2)
        return FALSE;
    Painter p(*dc);
    // The fill comes first so that the outline ends up on top of it. Two points are accepted:
    // FillPolygon ignores them and the outline runs there and back.
    if (!dc->brush->null)
        FillPolygon(p, points, count, ce::ToPixel(dc->brush->color));
    Outline(p, points, count, true, *dc->pen);
    return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
    auto dc = LookupAs<DC>(hdc);
    if (!dc || rect == nullptr || IsRectEmpty(rect))
        return FALSE;
    Painter p(*dc);
    const RECT& r = *rect;
    // Every other pixel of the frame, counted from its top-left corner, each
    // visited once so that the corners invert like the rest.
    auto dot = [&](int x, int y) {
        // The parity is taken from the rectangle's corner and not from the clip, so a second call
        // with another clip still hits the same dots. In a 4 x 3 frame at (0, 0) the top row
        // inverts x = 0 and 2, and the right column y = 1.
        if (((x - r.left) + (y - r.top)) % 2 == 0)
            p.Invert(x, y);
    };
    const Target& t = p.target();
    // The loops cover only the visible stretch of each side, so a huge rectangle takes no longer
    // than the clip's size.
    const int xa = std::max<int>(r.left, t.clip.left - t.ox),
              xb = std::min<int>(r.right, t.clip.right - t.ox);
    // The columns leave out the first and last row, which the loop over x has already handled;
    // inverting a corner twice would undo it.
    const int ya = std::max<int>(r.top + 1, t.clip.top - t.oy),
              yb = std::min<int>(r.bottom - 1, t.clip.bottom - t.oy);
    for (int x = xa; x < xb; ++x) {
        dot(x, r.top);
        // In a frame one pixel high the top and bottom rows are the same, and a second inversion
        // would erase the first. The columns have the same check for a width of one.
        if (r.bottom - 1 > r.top)
            dot(x, r.bottom - 1);
    }
    for (int y = ya; y < yb; ++y) {
        dot(r.left, y);
        if (r.right - 1 > r.left)
            dot(r.right - 1, y);
    }
    return TRUE;
}
