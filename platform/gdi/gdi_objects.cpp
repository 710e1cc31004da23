// The handle table of GDI objects, stock objects, object creation, selection
// and deletion, and the system colours.

#include "platform/gdi/gdi_objects.h"

#include "platform/gdi/system_colours.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

namespace ce::gdi {
namespace {

// A handle is (slot << 12) | generation: small values stay free for the
// "system colour + 1" brushes, and a stale handle does not name the object that
// reuses its slot.
constexpr std::uintptr_t kGenerationBits = 12;
// The mask is 0xFFF, so a handle of a real slot is at least 0x1000 and its low twelve bits carry
// the generation.
constexpr std::uintptr_t kGenerationMask = (1u << kGenerationBits) - 1;

// An empty object pointer marks a free slot. The generation outlives the object, which is how the
// next handle for the same slot comes out different.
struct Slot {
    std::shared_ptr<Object> object;
    std::uintptr_t generation = 1;
};

struct Table {
    std::mutex mutex;
    std::vector<Slot> slots{Slot{}}; // slot 0 is never used
    // Indexes of emptied slots; Insert takes the most recently freed one before it grows the
    // table.
    std::vector<std::size_t> free;
    int live = 0; // non-stock objects
};

Table& TheTable() {
    static Table table;
    return table;
}

// Slot 3 with generation 2 becomes 0x3002. The generation is masked here because the counter in
// the slot runs on past twelve bits.
std::uintptr_t Encode(std::size_t slot, std::uintptr_t generation) {
    return (static_cast<std::uintptr_t>(slot) << kGenerationBits) | (generation & kGenerationMask);
}

// The caller must hold the table's mutex. Values below 0x1000, null among them, shift down to slot
// 0 and are refused; so is a handle whose slot is empty or has moved on to another generation. Use
// the slot number only when the result is true.
bool Decode(Table& t, HGDIOBJ handle, std::size_t& slot) {
    auto value = reinterpret_cast<std::uintptr_t>(handle);
    slot = value >> kGenerationBits;
    if (slot == 0 || slot >= t.slots.size())
        return false;
    const Slot& s = t.slots[slot];
    return s.object && (s.generation & kGenerationMask) == (value & kGenerationMask);
}

// The handles are indexed by stock number, and numbers without an object stay null. The shared
// pointers beside them let the accessors below hand out objects without a table lookup.
struct Stock {
    std::array<HGDIOBJ, 18> handles{};
    std::shared_ptr<Bitmap> bitmap;
    std::array<std::shared_ptr<Brush>, 6> brushes;
    std::array<std::shared_ptr<Pen>, 3> pens;
    std::shared_ptr<Font> font;
    std::array<std::shared_ptr<Brush>, 32> sysBrushes;
};

// The flag has to be set before Insert, which reads it to decide whether the object counts as
// live.
template <class T> std::shared_ptr<T> MakeStock(std::shared_ptr<T> object) {
    object->stock = true;
    return object;
}

LOGFONT SystemLogFont() {
    LOGFONT lf{};
    // A negative height asks for the character height, a positive one would mean the cell height.
    lf.lfHeight = -11;
    lf.lfWeight = FW_NORMAL;
    const char16_t face[] = u"Tahoma";
    // The end of the array lies past its terminating zero, so the terminator is copied too.
    std::copy(std::begin(face), std::end(face), lf.lfFaceName);
    return lf;
}

Stock& TheStock() {
    // Runs once, on the first call. Nothing called from here may come back to TheStock(), because
    // re-entering the initialisation of a static local is undefined.
    static Stock stock = [] {
        Stock s;
        s.bitmap = MakeStock(std::make_shared<Bitmap>(1, 1));
        s.bitmap->pixels[0] = 0x00000000;
        const COLORREF brushColours[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                                         RGB(64, 64, 64),    RGB(0, 0, 0),       RGB(0, 0, 0)};
        // The array index doubles as the stock number, so the colours above must keep the order of
        // the stock constants.
        for (int i = 0; i <= NULL_BRUSH; ++i) {
            s.brushes[i] = MakeStock(std::make_shared<Brush>(i == NULL_BRUSH, brushColours[i]));
            s.handles[i] = Insert(s.brushes[i]);
        }
        s.pens[0] = MakeStock(std::make_shared<Pen>(PS_SOLID, 1, RGB(255, 255, 255)));
        s.pens[1] = MakeStock(std::make_shared<Pen>(PS_SOLID, 1, RGB(0, 0, 0)));
        s.pens[2] = MakeStock(std::make_shared<Pen>(PS_NULL, 1, RGB(0, 0, 0)));
        for (int i = 0; i < 3; ++i)
            s.handles[WHITE_PEN + i] = Insert(s.pens[i]);
        s.font = MakeStock(std::make_shared<Font>(SystemLogFont()));
        s.handles[SYSTEM_FONT] = Insert(s.font);
        s.handles[DEFAULT_GUI_FONT] = s.handles[SYSTEM_FONT];
        // The placeholder has no stock number, but it needs a handle so that SelectObject can
        // return it as the previous bitmap and a program can select it back.
        Insert(s.bitmap);
        for (std::size_t i = 0; i < s.sysBrushes.size(); ++i) {
            // The colour is read once, here; the brush keeps it from then on.
            s.sysBrushes[i] = MakeStock(std::make_shared<Brush>(false, GetSysColor(int(i))));
            Insert(s.sysBrushes[i]);
        }
        return s;
    }();
    return stock;
}

} // namespace

// The object must not be null. The table takes a share in its ownership, and the object learns its
// own handle, which HandleOf later reads.
HGDIOBJ Insert(std::shared_ptr<Object> object) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    std::size_t slot;
    if (!t.free.empty()) {
        slot = t.free.back();
        t.free.pop_back();
    } else {
        // Slot 0 exists from the start, so the first object gets slot 1 and the handle 0x1001.
        slot = t.slots.size();
        t.slots.emplace_back();
    }
    if (!object->stock)
        ++t.live;
    auto handle = reinterpret_cast<HGDIOBJ>(Encode(slot, t.slots[slot].generation));
    object->handle = handle;
    t.slots[slot].object = std::move(object);
    return handle;
}

// The result shares ownership, so the object stays valid for the caller even if another thread
// removes the handle meanwhile.
std::shared_ptr<Object> Lookup(HGDIOBJ handle) {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    std::size_t slot;
    if (!Decode(t, handle, slot))
        return nullptr;
    return t.slots[slot].object;
}

bool Remove(HGDIOBJ handle) {
    Table& t = TheTable();
    // Declared outside the block so that it outlives the lock: the mutex is not recursive, and a
    // destructor that came back to the table would deadlock.
    std::shared_ptr<Object> dropped; // destroyed outside the lock
    {
        std::lock_guard lock(t.mutex);
        std::size_t slot;
        if (!Decode(t, handle, slot))
            return false;
        Slot& s = t.slots[slot];
        dropped = std::move(s.object);
        // Whoever still holds the object now gets nullptr from HandleOf instead of a stale handle.
        dropped->handle = nullptr;
        // If the handle was 0x5001, the next object in slot 5 gets 0x5002 and the old value no
        // longer decodes.
        ++s.generation;
        t.free.push_back(slot);
        if (!dropped->stock)
            --t.live;
    }
    return true;
}

std::shared_ptr<Bitmap> StockBitmap() {
    return TheStock().bitmap;
}
// Takes the stock number, not an array index; numbers outside the three pens give the nearest one.
std::shared_ptr<Pen> StockPen(int which) {
    return TheStock().pens[std::clamp(which - WHITE_PEN, 0, 2)];
}
std::shared_ptr<Brush> StockBrush(int which) {
    return TheStock().brushes[std::clamp(which, 0, 5)];
}
std::shared_ptr<Font> StockFont() {
    return TheStock().font;
}

// Values 1 to 32 are system colours plus one: 6 gives the brush of colour 5. They cannot clash
// with real handles, which start above 0x1000.
std::shared_ptr<Brush> BrushFromHandle(HBRUSH brush) {
    auto value = reinterpret_cast<std::uintptr_t>(brush);
    Stock& stock = TheStock();
    if (value >= 1 && value <= stock.sysBrushes.size())
        return stock.sysBrushes[value - 1];
    return LookupAs<Brush>(brush);
}

// Overwrites r even when it returns false. Right and bottom are exclusive, so equal edges mean
// nothing is left.
bool ClipRect(const Target& t, RECT& r) {
    r = Intersect(r, t.clip);
    return r.left < r.right && r.top < r.bottom;
}

// Does no bounds checks of its own; r must have been through ClipRect.
void FillPixels(const Target& t, const RECT& r, std::uint32_t pixel) {
    for (int y = r.top; y < r.bottom; ++y) {
        std::uint32_t* row = t.view.row(y);
        std::fill(row + r.left, row + r.right, pixel);
    }
}

} // namespace ce::gdi

using namespace ce::gdi;

namespace {

template <class T> T ToHandle(const std::shared_ptr<Object>& object) {
    return static_cast<T>(Insert(object));
}

// Swaps `slot` for `object` and returns the handle of what was there.
template <class T> HGDIOBJ Swap(std::shared_ptr<T>& slot, std::shared_ptr<T> object) {
    // Read first, because the assignment below may release the last reference to the old object.
    HGDIOBJ previous = HandleOf(slot.get());
    if (slot)
        --slot->selections;
    slot = std::move(object);
    ++slot->selections;
    return previous;
}

} // namespace

// The top byte of the colour is dropped, and Pen raises widths below 1 to 1.
HPEN CreatePen(int style, int width, COLORREF color) {
    return ToHandle<HPEN>(std::make_shared<Pen>(style, width, color & 0x00FFFFFF));
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
    if (pen == nullptr)
        return nullptr;
    return CreatePen(int(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    return ToHandle<HBRUSH>(std::make_shared<Brush>(false, color & 0x00FFFFFF));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
    if (brush == nullptr)
        return nullptr;
    // This is the shared stock brush, which DeleteObject leaves in place while reporting success.
    if (brush->lbStyle == BS_NULL)
        return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    if (brush->lbStyle != BS_SOLID)
        return nullptr;
    return CreateSolidBrush(brush->lbColor);
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
    if (width <= 0 || height <= 0) {
        // The handheld answers an empty request with a 1 x 1 bitmap.
        width = 1;
        // One bad dimension resets both: 0 x 50 becomes 1 x 1, not 1 x 50.
        height = 1;
    }
    // At most 2^26 pixels, or 256 MiB at four bytes each: 8192 x 8192 just passes. The product is
    // taken in 64 bits because it could overflow an int.
    if (std::int64_t(width) * height > (std::int64_t(1) << 26))
        return nullptr;
    return ToHandle<HBITMAP>(std::make_shared<Bitmap>(width, height));
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    if (planes != 1 || bitsPerPixel != 32 || width <= 0 || height <= 0)
        return nullptr;
    if (std::int64_t(width) * height > (std::int64_t(1) << 26))
        return nullptr;
    auto bitmap = std::make_shared<Bitmap>(width, height);
    if (bits != nullptr) {
        // The caller's buffer must hold width * height 32-bit pixels without row padding. With no
        // buffer the bitmap stays zeroed.
        std::memcpy(bitmap->pixels.data(), bits, bitmap->pixels.size() * sizeof(std::uint32_t));
        for (auto& p : bitmap->pixels)
            p &= 0x00FFFFFF;
    }
    return ToHandle<HBITMAP>(bitmap);
}

HGDIOBJ GetStockObject(int which) {
    Stock& stock = TheStock();
    if (which < 0 || which >= int(stock.handles.size()))
        return nullptr;
    return stock.handles[which];
}

COLORREF GetSysColor(int index) {
    return ce::SystemColour(index);
}

HBRUSH GetSysColorBrush(int index) {
    // Drops a flag bit, so 0x40000005 and 5 name the same brush.
    index &= ~0x40000000;
    Stock& stock = TheStock();
    if (index < 0 || index >= int(stock.sysBrushes.size()))
        return nullptr;
    return static_cast<HBRUSH>(HandleOf(stock.sysBrushes[std::size_t(index)].get()));
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    auto dc = LookupAs<DC>(hdc);
    auto obj = Lookup(object);
    if (!dc || !obj)
        return nullptr;
    switch (obj->kind) {
    case Kind::Bitmap: {
        auto bitmap = std::static_pointer_cast<Bitmap>(obj);
        if (dc->FromGetDC())
            return nullptr; // a window context draws on its window
        // Selecting the current bitmap again must succeed, yet its selection count is already 1,
        // so the test below would refuse it.
        if (bitmap == dc->bitmap)
            return object;
        // A bitmap is drawn on through one context at a time (the placeholder
        // excepted, which every new context holds).
        if (!bitmap->stock && bitmap->selections > 0)
            return nullptr;
        return Swap(dc->bitmap, bitmap);
    }
    case Kind::Pen:
        return Swap(dc->pen, std::static_pointer_cast<Pen>(obj));
    case Kind::Brush:
        return Swap(dc->brush, std::static_pointer_cast<Brush>(obj));
    case Kind::Font:
        return Swap(dc->font, std::static_pointer_cast<Font>(obj));
    default:
        return nullptr;
    }
}

BOOL DeleteObject(HGDIOBJ object) {
    auto obj = Lookup(object);
    if (!obj)
        return FALSE;
    if (obj->stock)
        return TRUE;
    switch (obj->kind) {
    case Kind::Bitmap:
    case Kind::Pen:
    case Kind::Brush:
    case Kind::Font:
        // A selected object keeps its handle until every context has let go of it.
        if (obj->selections > 0)
            return FALSE;
        return Remove(object) ? TRUE : FALSE;
    default:
        return FALSE; // contexts go with DeleteDC, icons with DestroyIcon
    }
}

DWORD GetObjectType(HGDIOBJ object) {
    auto obj = Lookup(object);
    if (!obj)
        return 0;
    switch (obj->kind) {
    case Kind::DC:
        return std::static_pointer_cast<DC>(obj)->FromGetDC() ? OBJ_DC : OBJ_MEMDC;
    case Kind::Bitmap:
        return OBJ_BITMAP;
    case Kind::Pen:
        return OBJ_PEN;
    case Kind::Brush:
        return OBJ_BRUSH;
    case Kind::Font:
        return OBJ_FONT;
    default:
        return 0;
    }
}

namespace {
// A null buffer asks for the size needed. A short buffer gets nothing rather than part of the
// structure.
template <class T> int CopyOut(const T& value, int size, LPVOID buffer) {
    if (buffer == nullptr)
        return int(sizeof(T));
    if (size < int(sizeof(T)))
        return 0;
    std::memcpy(buffer, &value, sizeof(T));
    return int(sizeof(T));
}
} // namespace

int GetObject(HGDIOBJ object, int size, LPVOID buffer) {
    auto obj = Lookup(object);
    if (!obj)
        return 0;
    switch (obj->kind) {
    case Kind::Bitmap: {
        auto& b = static_cast<Bitmap&>(*obj);
        // The row stride is in bytes, 40 for a width of 10. The last field points at the live
        // pixels, not a copy, and is good only while the bitmap exists.
        BITMAP info{0, b.width, b.height, b.width * 4, 1, 32, b.pixels.data()};
        return CopyOut(info, size, buffer);
    }
    case Kind::Pen: {
        auto& p = static_cast<Pen&>(*obj);
        LOGPEN info{UINT(p.style), POINT{p.width, 0}, p.color};
        return CopyOut(info, size, buffer);
    }
    case Kind::Brush: {
        auto& b = static_cast<Brush&>(*obj);
        LOGBRUSH info{b.null ? BS_NULL : BS_SOLID, b.color, 0};
        return CopyOut(info, size, buffer);
    }
    case Kind::Font:
        return CopyOut(static_cast<Font&>(*obj).logFont, size, buffer);
    default:
        return 0;
    }
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT kind) {
    auto dc = LookupAs<DC>(hdc);
    if (!dc)
        return nullptr;
    switch (kind) {
    case OBJ_PEN:
        return HandleOf(dc->pen.get());
    case OBJ_BRUSH:
        return HandleOf(dc->brush.get());
    case OBJ_FONT:
        return HandleOf(dc->font.get());
    case OBJ_BITMAP:
        return HandleOf(dc->bitmap.get());
    default:
        return nullptr;
    }
}

namespace ce {

// The view does not own the pixels: the reference taken here ends on return, so the bitmap must be
// kept alive elsewhere while the view is used.
PixelView BitmapPixels(HBITMAP bitmap) {
    auto b = gdi::LookupAs<gdi::Bitmap>(bitmap);
    if (!b)
        return {};
    return b->View();
}

// Counts open handles of non-stock objects of every kind, contexts and icons included if they were
// inserted.
int LiveGdiObjectCount() {
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    return t.live;
}

} // namespace ce
