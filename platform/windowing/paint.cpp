// Invalid areas, WM_PAINT, BeginPaint / EndPaint, and the canvas a window's
// drawing lands on.

#include "platform/gdi/gdi.h"
#include "platform/windowing/window_internal.h"

#include <algorithm>

using namespace ce;
using namespace ce::detail;

namespace {

// Invalidates the part of `area` (in w's client coordinates) that each child
// covers, so children are painted again over what their parent repaints.
void InvalidateChildren(WindowRecord& w, const RECT& area, bool erase) {
    // The area is handed down level by level: each child takes the part it covers, translated to
    // its own client coordinates, and passes that on to its own children.
    for (HWND c : w.children) {
        WindowRecord* child = Find(c);
        if (child == nullptr || !(child->style & WS_VISIBLE))
            continue;
        RECT over = Intersect(area, child->rect);
        if (RectIsEmpty(over))
            continue;
        // Child rectangles are in the parent's client coordinates, so the child's corner and its
        // border and top inset come off. With the child at (10,20) and insets of 1, the parent's
        // point (15,30) becomes (4,9).
        RECT inChild = Shift(over, -(child->rect.left + BorderOf(*child)),
                             -(child->rect.top + TopInsetOf(*child)));
        RECT clientPart = Intersect(inChild, ClientRectOf(*child));
        // An overlap with any part of the child marks its frame, even when only the client area is
        // touched.
        if (HasFrame(*child))
            child->frameDirty = true;
        if (!RectIsEmpty(clientPart)) {
            child->update = Union(child->update, clientPart);
            child->erase = child->erase || erase;
        }
        InvalidateChildren(*child, clientPart, erase);
    }
}

// Takes a rectangle off the update area, or clears the area when rect is null. From {0,0,100,100},
// taking {0,0,100,40} leaves {0,40,100,100}, while taking {10,10,50,50} or a band across the
// middle changes nothing. The erase request is dropped only once no area is left.
void Validate(WindowRecord& w, const RECT* rect) {
    if (rect == nullptr) {
        w.update = {0, 0, 0, 0};
        w.erase = false;
        return;
    }
    RECT r = Intersect(*rect, w.update);
    if (RectIsEmpty(r))
        return;
    // The update area is one rectangle: what remains of it after taking r away
    // is kept whole unless r covers a full side.
    if (r.left <= w.update.left && r.right >= w.update.right) {
        // When r covers the whole area, this branch moves top down to bottom, which leaves it
        // empty for the check at the end.
        if (r.top <= w.update.top)
            w.update.top = std::min(r.bottom, w.update.bottom);
        else if (r.bottom >= w.update.bottom)
            w.update.bottom = std::max(r.top, w.update.top);
    } else if (r.top <= w.update.top && r.bottom >= w.update.bottom) {
        if (r.left <= w.update.left)
            w.update.left = std::min(r.right, w.update.right);
        else if (r.right >= w.update.right)
            w.update.right = std::max(r.left, w.update.left);
    }
    if (RectIsEmpty(w.update)) {
        w.update = {0, 0, 0, 0};
        w.erase = false;
    }
}

// Draws a one-pixel black outline straight into the top-level window's surface, without a device
// context, so it has to do its own clipping.
void PutFrame(WindowRecord& w) {
    WindowRecord* top = TopLevelOf(&w);
    if (top == nullptr || top->surface.empty())
        return;
    POINT o = WindowOriginInSurface(w);
    RECT frame{o.x, o.y, o.x + (w.rect.right - w.rect.left), o.y + (w.rect.bottom - w.rect.top)};
    RECT bounds{0, 0, top->surface.width, top->surface.height};
    // Clip to every parent's client area as the window's own drawing is.
    for (WindowRecord* p = (w.style & WS_CHILD) ? Find(w.parent) : nullptr; p != nullptr;
         p = (p->style & WS_CHILD) ? Find(p->parent) : nullptr) {
        POINT po = ClientOriginInSurface(*p);
        RECT pc = ClientRectOf(*p);
        bounds = Intersect(bounds, Shift(pc, po.x, po.y));
    }
    // Bounds starts as the surface rectangle and only shrinks, so this test also keeps the write
    // inside the pixel rows when a window hangs over the edge.
    auto put = [&](LONG x, LONG y) {
        if (x >= bounds.left && x < bounds.right && y >= bounds.top && y < bounds.bottom)
            top->surface.row(y)[x] = 0x000000;
    };
    for (LONG x = frame.left; x < frame.right; ++x) {
        put(x, frame.top);
        // Right and bottom are exclusive: a frame from x 5 to 25 has its last column at 24.
        put(x, frame.bottom - 1);
    }
    for (LONG y = frame.top; y < frame.bottom; ++y) {
        put(frame.left, y);
        put(frame.right - 1, y);
    }
    ReportWindowDamage(top->hwnd, Intersect(frame, bounds));
}

} // namespace

namespace ce::detail {

void DrawFrameIfDirty(WindowRecord& w) {
    if (!w.frameDirty)
        return;
    // Cleared before anything is drawn or sent, so a WM_NCPAINT handler that invalidates the frame
    // again leaves the flag set for another round.
    w.frameDirty = false;
    if (!ShownOnScreen(w))
        return;
    if (BorderOf(w) != 0)
        PutFrame(w);
    if (w.captionHeight > 0)
        SendMessage(w.hwnd, WM_NCPAINT, 0, 0);
}

// Parents before their children, so a child's pixels end up on top.
HWND NextWindowToPaint(HWND filter) {
    auto& st = State();
    std::vector<HWND> pending(st.topLevels.rbegin(), st.topLevels.rend());
    while (!pending.empty()) {
        HWND h = pending.back();
        pending.pop_back();
        WindowRecord* w = Find(h);
        if (w == nullptr || !ShownOnScreen(*w))
            continue;
        if (filter == nullptr || filter == h || IsChild(filter, h)) {
            // A window with only a dirty frame is never returned, so its frame has to be drawn
            // here.
            if (RectIsEmpty(w->update) && w->frameDirty)
                DrawFrameIfDirty(*w);
            if (!RectIsEmpty(w->update))
                return h;
        }
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
            pending.push_back(*it);
    }
    return nullptr;
}

} // namespace ce::detail

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    if (hwnd == nullptr) {
        // Loops over a copy of the list; with a null window the rect argument is ignored and every
        // top-level window is invalidated whole.
        for (HWND h : std::vector<HWND>(State().topLevels))
            InvalidateRect(h, nullptr, erase);
        return TRUE;
    }
    WindowRecord* w = Find(hwnd);
    if (w == nullptr)
        return FALSE;
    RECT client = ClientRectOf(*w);
    RECT r = rect != nullptr ? Intersect(*rect, client) : client;
    // Only a null rect marks this window's own frame; an explicit rectangle concerns the client
    // area alone.
    if (rect == nullptr && HasFrame(*w))
        w->frameDirty = true;
    if (RectIsEmpty(r))
        return TRUE;
    w->update = Union(w->update, r);
    // Once requested, erasing stays requested: a later call with erase FALSE does not withdraw it.
    w->erase = w->erase || erase;
    InvalidateChildren(*w, r, erase != FALSE);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    WindowRecord* w = Find(hwnd);
    if (w == nullptr)
        return FALSE;
    Validate(*w, rect);
    return TRUE;
}

// Reports the pending area in client coordinates without validating it, so the window still counts
// as needing paint.
BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
    WindowRecord* w = Find(hwnd);
    if (w == nullptr)
        return FALSE;
    if (rect != nullptr)
        *rect = w->update;
    return RectIsEmpty(w->update) ? FALSE : TRUE;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
    WindowRecord* w = Find(hwnd);
    if (w == nullptr || ps == nullptr)
        return nullptr;
    hwnd = w->hwnd;
    DrawFrameIfDirty(*w);
    RECT area = w->update;
    bool erase = w->erase;
    // The area is saved and cleared before the erase message goes out, so whatever a handler
    // invalidates from then on is kept for the next WM_PAINT.
    Validate(*w, nullptr);
    *ps = PAINTSTRUCT{};
    ps->rcPaint = area;
    // Set before GetDC, so that a canvas requested from here until EndPaint is limited to the area
    // being painted.
    w->paintClip = area;
    HDC hdc = GetDC(hwnd);
    ps->hdc = hdc;
    // WM_ERASEBKGND answers nonzero when the background was erased; fErase is TRUE only if erasing
    // was asked for and the handler declined it.
    if (erase && hdc != nullptr)
        ps->fErase =
            SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
    return hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    WindowRecord* w = Find(hwnd);
    // Lifts the clip even when ps is null; otherwise later drawing would stay confined to the old
    // paint area.
    if (w != nullptr)
        w->paintClip.reset();
    if (ps != nullptr && ps->hdc != nullptr)
        ReleaseDC(hwnd, ps->hdc);
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
    WindowRecord* w = Find(hwnd);
    if (w == nullptr)
        return FALSE;
    hwnd = w->hwnd;
    // Each window of the tree at most once, parents first: a procedure that
    // does not validate must not hold the caller here.
    std::vector<HWND> order{hwnd};
    // The list grows while it is read, so it is walked by index: push_back may move the elements
    // and would invalidate iterators.
    for (std::size_t i = 0; i < order.size(); ++i)
        if (WindowRecord* r = Find(order[i]))
            for (HWND c : r->children)
                order.push_back(c);
    for (HWND h : order) {
        // Looked up again because a procedure called for an earlier window may have destroyed this
        // one.
        WindowRecord* r = Find(h);
        if (r == nullptr || !ShownOnScreen(*r))
            continue;
        DrawFrameIfDirty(*r);
        if (!RectIsEmpty(r->update))
            SendMessage(h, WM_PAINT, 0, 0);
    }
    return TRUE;
}

namespace ce {

bool WindowExists(HWND hwnd) {
    return IsWindow(hwnd) != FALSE;
}

// Gives the top-level window's surface with an origin and a clip for drawing in hwnd. The clip
// starts as the whole surface and is cut down step by step, all in surface coordinates; without a
// surface the canvas is empty.
WindowCanvas GetWindowCanvas(HWND hwnd) {
    WindowRecord* w = Find(hwnd);
    WindowRecord* top = TopLevelOf(w);
    if (w == nullptr || top == nullptr || top->surface.empty())
        return {};
    WindowCanvas canvas;
    canvas.surface = top->surface;
    canvas.origin = ClientOriginInSurface(*w);
    RECT clip{0, 0, top->surface.width, top->surface.height};
    // A child that is not shown shares its top-level window's surface, so an empty clip keeps its
    // drawing off the visible pixels.
    if ((w->style & WS_CHILD) && !ShownOnScreen(*w))
        clip = {0, 0, 0, 0};
    WindowRecord* first = w;
    if (w->framePaint) {
        // The frame lies outside the client area: the window's own rectangle
        // and its parents' client areas bound it.
        canvas.origin = WindowOriginInSurface(*w);
        clip = Intersect(clip, {canvas.origin.x, canvas.origin.y,
                                canvas.origin.x + (w->rect.right - w->rect.left),
                                canvas.origin.y + (w->rect.bottom - w->rect.top)});
        first = (w->style & WS_CHILD) ? Find(w->parent) : nullptr;
    }
    // Cuts the clip by each client area up to the first window that is not a child, stopping early
    // once nothing is left.
    for (WindowRecord* cur = first; cur != nullptr && !RectIsEmpty(clip);
         cur = (cur->style & WS_CHILD) ? Find(cur->parent) : nullptr) {
        POINT o = ClientOriginInSurface(*cur);
        clip = Intersect(clip, Shift(ClientRectOf(*cur), o.x, o.y));
    }
    // The paint area is in client coordinates: with the origin at (10,30), {0,0,20,20} becomes
    // {10,30,30,50}. It is skipped for frame painting, where the origin is the window's corner
    // instead.
    if (w->paintClip && !w->framePaint)
        clip = Intersect(clip, Shift(*w->paintClip, canvas.origin.x, canvas.origin.y));
    canvas.clip = clip;
    return canvas;
}

// Accepts any window of the tree but reports under the top-level handle, since surfaceRect is
// measured on that window's surface.
void ReportWindowDamage(HWND hwnd, const RECT& surfaceRect) {
    WindowRecord* top = TopLevelOf(Find(hwnd));
    if (top == nullptr || RectIsEmpty(surfaceRect))
        return;
    Link().Damage(top->hwnd, surfaceRect);
}

} // namespace ce
