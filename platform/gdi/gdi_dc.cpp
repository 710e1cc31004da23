// Device contexts: memory contexts on bitmaps, window contexts on a window's
// part of its top-level surface, clipping, and reporting what was drawn.

#include "platform/gdi/gdi_objects.h"
#include "platform/link/surface.h"

#include <algorithm>
#include <mutex>
#include <set>

namespace ce::gdi {
namespace {

// Window contexts not yet released, so that GdiFlush reaches them all.
struct OpenWindowDCs {
    // Guards dcs, which GetDC, ReleaseDC and GdiFlush all touch.
    std::mutex mutex;
    // Plain pointers that keep nothing alive, so a context must leave this set before its handle
    // is removed.
    std::set<DC*> dcs;
};

// Built on first use and shared by the whole process; C++ makes that initialisation thread-safe.
OpenWindowDCs& TheOpenWindowDCs() {
    static OpenWindowDCs open;
    return open;
}

// Gives back one selection count and drops the reference. An empty slot is accepted.
void Deselect(auto& slot) {
    if (slot)
        --slot->selections;
    slot.reset();
}

// Makes a context with a stock object in each of its four slots, so drawing code can use pen and
// brush without null checks. The caller still has to insert it to get a handle.
std::shared_ptr<DC> NewDC(HWND window) {
    auto dc = std::make_shared<DC>();
    dc->window = window;
    dc->bitmap = StockBitmap();
    dc->pen = StockPen(BLACK_PEN);
    dc->brush = StockBrush(WHITE_BRUSH);
    dc->font = StockFont();
    // Each slot counts as one selection, matched by one Deselect per slot in the destructor. A
    // slot added to one place must be added to the other.
    for (Object* o : {static_cast<Object*>(dc->bitmap.get()), static_cast<Object*>(dc->pen.get()),
                      static_cast<Object*>(dc->brush.get()), static_cast<Object*>(dc->font.get())})
        ++o->selections;
    return dc;
}

} // namespace

DC::~DC() {
    Deselect(bitmap);
    Deselect(pen);
    Deselect(brush);
    Deselect(font);
}

// Works out afresh where drawing lands: the pixels, the offset from context to surface
// coordinates, and the clip in surface coordinates. The screen context and a window without a
// surface give an empty target.
Target DC::Resolve() const {
    Target t;
    if (screen)
        return {};
    if (window == nullptr) {
        t.view = bitmap->View();
        t.clip = {0, 0, t.view.width, t.view.height};
    } else {
        WindowCanvas canvas = GetWindowCanvas(window);
        if (canvas.surface.empty())
            return {};
        t.view = canvas.surface;
        t.ox = canvas.origin.x;
        t.oy = canvas.origin.y;
        // The window's clip is also cut to the surface, so code that stays inside t.clip stays
        // inside the pixels.
        t.clip = Intersect(canvas.clip, {0, 0, t.view.width, t.view.height});
    }
    // userClip is kept in context coordinates and shifted on each call. With origin (10, 20), a
    // user clip starting at (5, 5) starts at (15, 25) on the surface.
    if (userClip) {
        RECT c = *userClip;
        c.left += t.ox;
        c.right += t.ox;
        c.top += t.oy;
        c.bottom += t.oy;
        t.clip = Intersect(t.clip, c);
    }
    return t;
}

// Takes surface coordinates. Memory contexts have nothing to report, and empty rectangles are
// dropped.
void DC::Damage(const RECT& r) {
    if (window == nullptr || r.left >= r.right || r.top >= r.bottom)
        return;
    damage_.Add(r);
}

void DC::Flush() {
    if (damage_.empty())
        return;
    // The box is copied and the record cleared before reporting, so the same damage is not
    // reported twice.
    const RECT box = damage_.box;
    damage_ = {};
    ReportWindowDamage(window, box);
}

} // namespace ce::gdi

using namespace ce::gdi;

HDC CreateCompatibleDC(HDC) {
    return static_cast<HDC>(Insert(NewDC(nullptr)));
}

BOOL DeleteDC(HDC hdc) {
    auto dc = LookupAs<DC>(hdc);
    if (!dc || dc->FromGetDC())
        return FALSE; // those go with ReleaseDC
    Remove(hdc);
    return TRUE;
}

HDC GetDC(HWND hwnd) {
    if (hwnd == nullptr) {
        // The screen belongs to the device: this context answers questions
        // about it and makes compatible objects, and draws nowhere.
        auto dc = NewDC(nullptr);
        dc->screen = true;
        return static_cast<HDC>(Insert(dc));
    }
    if (!ce::WindowExists(hwnd))
        return nullptr;
    auto dc = NewDC(hwnd);
    OpenWindowDCs& open = TheOpenWindowDCs();
    {
        // The lock covers only the set; the context is inserted into the handle table after it is
        // released.
        std::lock_guard lock(open.mutex);
        open.dcs.insert(dc.get());
    }
    return static_cast<HDC>(Insert(dc));
}

int ReleaseDC(HWND, HDC hdc) {
    auto dc = LookupAs<DC>(hdc);
    if (!dc || !dc->FromGetDC())
        return 0;
    // Flushed while the context is still registered, so its last drawing is reported. Only then
    // does it leave the set, and last of all its handle goes.
    dc->Flush();
    {
        OpenWindowDCs& open = TheOpenWindowDCs();
        std::lock_guard lock(open.mutex);
        open.dcs.erase(dc.get());
    }
    Remove(hdc);
    return 1;
}

HWND WindowFromDC(HDC hdc) {
    auto dc = LookupAs<DC>(hdc);
    return dc ? dc->window : nullptr;
}

// Collects owning references under the lock and flushes after releasing it. The references keep
// each context alive even if it is released meanwhile, and reporting runs without holding the
// lock.
BOOL GdiFlush() {
    std::vector<std::shared_ptr<DC>> dcs;
    {
        OpenWindowDCs& open = TheOpenWindowDCs();
        std::lock_guard lock(open.mutex);
        for (DC* dc : open.dcs) {
            if (auto held = LookupAs<DC>(dc->handle))
                dcs.push_back(std::move(held));
        }
    }
    for (auto& dc : dcs)
        dc->Flush();
    return TRUE;
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    auto dc = LookupAs<DC>(hdc);
    if (!dc)
        return ERROR;
    RECT r{left, top, right, bottom};
    // Calls only narrow the clip: 0 to 100 followed by 50 to 200 leaves 50 to 100. The result
    // describes this user clip alone, not its overlap with the window or bitmap.
    dc->userClip = dc->userClip ? Intersect(*dc->userClip, r) : r;
    const RECT& c = *dc->userClip;
    return c.left < c.right && c.top < c.bottom ? SIMPLEREGION : NULLREGION;
}

int SelectClipRgn(HDC hdc, HRGN hrgn) {
    auto dc = LookupAs<DC>(hdc);
    // Only the removal of the clip is supported, so a real region is an error and leaves the clip
    // unchanged.
    if (!dc || hrgn != nullptr)
        return ERROR;
    dc->userClip.reset();
    return SIMPLEREGION;
}

int GetClipBox(HDC hdc, LPRECT rect) {
    auto dc = LookupAs<DC>(hdc);
    if (!dc || rect == nullptr)
        return ERROR;
    Target t = dc->Resolve();
    // No surface and a clip that leaves nothing both end here, with a zeroed rectangle; otherwise
    // the clip is shifted back to context coordinates.
    if (t.Empty()) {
        *rect = {0, 0, 0, 0};
        return NULLREGION;
    }
    *rect = {t.clip.left - t.ox, t.clip.top - t.oy, t.clip.right - t.ox, t.clip.bottom - t.oy};
    return SIMPLEREGION;
}

int GetDeviceCaps(HDC, int index) {
    // The handheld's screen: 240 x 320 pixels at 96 dots per inch.
    switch (index) {
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZSIZE:
        // 240 pixels at 96 per inch are 2.5 inches, or 63.5 mm, rounded up; 320 pixels give 84.7
        // mm, hence 85 for the height.
        return 64; // millimetres
    case VERTSIZE:
        return 85;
    case HORZRES:
        return 240;
    case VERTRES:
        return 320;
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return -1;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    default:
        return 0;
    }
}
