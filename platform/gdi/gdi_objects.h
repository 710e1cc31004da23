#pragma once
// The layer's own view of GDI objects: what a handle names, how a context
// finds the pixels it draws on, and how window contexts report what changed.
// Used by the drawing, text, resource and image-list code; not by programs.

#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/link/surface.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace ce {
class FontFace;
}

namespace ce::gdi {

enum class Kind : std::uint8_t { DC = 1, Bitmap, Pen, Brush, Font, Icon, ImageList };

struct Object {
    explicit Object(Kind k) : kind(k) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;
    const Kind kind;
    bool stock = false;
    int selections = 0;       // how many contexts hold it now
    HGDIOBJ handle = nullptr; // while the handle is open
};

struct DC;

struct Bitmap final : Object {
    Bitmap(int w, int h) : Object(Kind::Bitmap), width(w), height(h), pixels(std::size_t(w) * h) {}
    int width;
    int height;
    std::vector<std::uint32_t> pixels; // XRGB rows, top first, stride = width
    PixelView View() { return {pixels.data(), width, height, width}; }
};

struct Pen final : Object {
    Pen(int s, int w, COLORREF c) : Object(Kind::Pen), style(s), width(w < 1 ? 1 : w), color(c) {}
    int style;
    int width;
    COLORREF color;
    bool Draws() const { return style != PS_NULL; }
};

struct Brush final : Object {
    Brush(bool n, COLORREF c) : Object(Kind::Brush), null(n), color(c) {}
    bool null;
    COLORREF color;
};

struct Font final : Object {
    explicit Font(const LOGFONT& lf) : Object(Kind::Font), logFont(lf) {}
    LOGFONT logFont;
    // The face this font is drawn with; found on first use.
    const FontFace& Face();

private:
    std::shared_ptr<const FontFace> face_;
};

// A picture with the pixels it shows: an icon, or one picture of an image list.
struct MaskedPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // XRGB rows, top first
    std::vector<std::uint8_t> opaque;  // one per pixel; empty: all opaque
    bool Opaque(std::size_t i) const { return opaque.empty() || opaque[i] != 0; }
};

struct Icon final : Object {
    explicit Icon(MaskedPicture p) : Object(Kind::Icon), picture(std::move(p)) {}
    MaskedPicture picture;
};

// Where a context's drawing lands right now: the pixels, the offset of the
// context's (0, 0) in them, and the clip in pixel coordinates.
struct Target {
    PixelView view;
    int ox = 0;
    int oy = 0;
    RECT clip{0, 0, 0, 0};
    bool Empty() const {
        return view.empty() || clip.left >= clip.right || clip.top >= clip.bottom;
    }
};

// The box around rectangles added one at a time: what a drawing call changed,
// or what a context has still to report. Empty until the first is added.
struct Bounds {
    RECT box{0, 0, 0, 0};
    bool empty() const { return box.left >= box.right; }
    void Add(const RECT& r) {
        if (empty()) {
            box = r;
            return;
        }
        box.left = std::min(box.left, r.left);
        box.top = std::min(box.top, r.top);
        box.right = std::max(box.right, r.right);
        box.bottom = std::max(box.bottom, r.bottom);
    }
};

struct DC final : Object {
    DC() : Object(Kind::DC) {}
    ~DC() override;
    HWND window = nullptr; // null for a memory context
    bool screen = false;   // GetDC(NULL): nothing to draw on
    bool FromGetDC() const { return window != nullptr || screen; }
    std::shared_ptr<Bitmap> bitmap;
    std::shared_ptr<Pen> pen;
    std::shared_ptr<Brush> brush;
    std::shared_ptr<Font> font;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    POINT position{0, 0};
    std::optional<RECT> userClip; // context coordinates

    // The pixels to draw on; Empty() when there is nowhere to draw.
    Target Resolve() const;
    // Notes that these pixels (target coordinates, already clipped) changed.
    void Damage(const RECT& r);
    // Reports the changed pixels of a window context to the screen.
    void Flush();

private:
    Bounds damage_;
};

// A new handle for the object.
HGDIOBJ Insert(std::shared_ptr<Object> object);
// The object a handle names, or nullptr.
std::shared_ptr<Object> Lookup(HGDIOBJ handle);
template <class T> std::shared_ptr<T> LookupAs(HGDIOBJ handle) {
    return std::dynamic_pointer_cast<T>(Lookup(handle));
}
// Drops the handle (the object lives on while something still holds it).
bool Remove(HGDIOBJ handle);
// The handle of an object that has one, or nullptr.
inline HGDIOBJ HandleOf(const Object* object) {
    return object ? object->handle : nullptr;
}

std::shared_ptr<Bitmap> StockBitmap(); // the 1 x 1 placeholder of new contexts
std::shared_ptr<Pen> StockPen(int which);
std::shared_ptr<Brush> StockBrush(int which);
std::shared_ptr<Font> StockFont();

// A brush handle or a system colour index plus one.
std::shared_ptr<Brush> BrushFromHandle(HBRUSH brush);

// A rectangle from wide coordinates, each held within +-2^30 so that moving
// it by a window's origin cannot overflow (no surface comes near that size).
inline RECT SafeRect(std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b) {
    constexpr std::int64_t lim = std::int64_t(1) << 30;
    auto c = [](std::int64_t v) { return LONG(v < -lim ? -lim : v > lim ? lim : v); };
    return {c(l), c(t), c(r), c(b)};
}

// The overlap of two rectangles; empty (possibly inverted) when they do not meet.
inline RECT Intersect(const RECT& a, const RECT& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// Clips r (target coordinates) to the target; false when nothing is left.
bool ClipRect(const Target& t, RECT& r);

// Fills r (target coordinates, clipped) with the pixel value.
void FillPixels(const Target& t, const RECT& r, std::uint32_t pixel);

// One drawing call's hold on a context's pixels: it writes inside the clip and
// remembers the box of what it wrote, which the context is told of, as one
// rectangle, when the call ends.
class DrawScope {
public:
    explicit DrawScope(DC& dc) : t_(dc.Resolve()), dc_(dc) {}
    ~DrawScope() {
        if (!drawn_.empty())
            dc_.Damage(drawn_.box);
    }
    DrawScope(const DrawScope&) = delete;
    DrawScope& operator=(const DrawScope&) = delete;

    const Target& target() const { return t_; }
    bool empty() const { return t_.Empty(); }

    // r in context coordinates.
    void Fill(RECT r, std::uint32_t pixel) {
        r = SafeRect(std::int64_t(r.left) + t_.ox, std::int64_t(r.top) + t_.oy,
                     std::int64_t(r.right) + t_.ox, std::int64_t(r.bottom) + t_.oy);
        if (!ClipRect(t_, r))
            return;
        FillPixels(t_, r, pixel);
        Extend(r);
    }

protected:
    // Notes that these pixels (target coordinates) were written.
    void Extend(const RECT& r) { drawn_.Add(r); }

    Target t_;

private:
    DC& dc_;
    Bounds drawn_;
};

// Draws the picture's opaque pixels at (x, y) of the context; the others are
// left alone, or filled with *background when it is given.
void DrawMaskedPicture(DC& dc, int x, int y, const MaskedPicture& picture,
                       const std::uint32_t* background = nullptr);

} // namespace ce::gdi
