/*
 * Keeps the windows of the connected programs, routes pen and key input to them, and composes
 * their surfaces into one screen image. A connection registers a sink, creates windows, draws into
 * the surfaces it is given and reports the drawing through Damage. Changes to windows only grow
 * dirty_; Compose later repaints that area and adds it to unpresented_. windows_ holds the windows
 * by handle and stack_ the same handles from bottom to top, so both must change together. Input
 * can queue in held_ until a program answers through InputDone or its time runs out. Nothing here
 * runs on a timer: overdue frames and answers are noticed when Compose runs, and overdue answers
 * also when new input arrives.
 */
#include "device/core/device.h"

#include "platform/windowing/foreign_messages.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

namespace device {

namespace {

// How long input waits for a program to say it has handled a release.
constexpr std::uint64_t kInputAnswerWaitMs = 250;

// Surface in ordinary process memory, used when the options bring no allocator. The view points
// into the vector, so it is good only as long as this object lives.
class HeapSurface final : public SurfaceBuffer {
public:
    // Negative sizes become 0. The pixel count is computed from the clamped members, which works
    // because they are declared before pixels_, and in size_t, so a large width times height does
    // not overflow int.
    HeapSurface(int width, int height)
        : width_(std::max(width, 0)), height_(std::max(height, 0)),
          pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0u) {}
    ce::PixelView View() override {
        return {pixels_.empty() ? nullptr : pixels_.data(), width_, height_, width_};
    }

private:
    int width_;
    int height_;
    std::vector<std::uint32_t> pixels_;
};

std::uintptr_t MapKey(HWND hwnd) {
    return reinterpret_cast<std::uintptr_t>(hwnd);
}

// The right and bottom edges lie outside, so two windows side by side never both claim a point:
// {0, 0, 10, 10} holds (9, 9) but not (10, 9).
bool Contains(const RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

RECT Offset(RECT r, LONG dx, LONG dy) {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Going through SHORT keeps negative coordinates, which occur when a captured pen leaves the
// window: -5 travels as 0xFFFB and reads as -5 again when the word is taken as signed.
LPARAM PointParam(int x, int y) {
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(x)),
                      static_cast<WORD>(static_cast<SHORT>(y)));
}

} // namespace

std::unique_ptr<SurfaceBuffer> AllocateHeapSurface(int width, int height) {
    return std::make_unique<HeapSurface>(width, height);
}

bool RectEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

RECT RectIntersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    // Rectangles that do not meet would give inverted edges, such as left 20 and right 10; one
    // fixed empty result keeps those out of later arithmetic and comparisons.
    if (RectEmpty(r))
        return {0, 0, 0, 0};
    return r;
}

// Gives the bounding box, so two small areas in opposite corners become one that spans everything
// between. Empty inputs are skipped; otherwise {0, 0, 0, 0} would stretch each union to the
// origin.
RECT RectUnion(const RECT& a, const RECT& b) {
    if (RectEmpty(a))
        return RectEmpty(b) ? RECT{0, 0, 0, 0} : b;
    if (RectEmpty(b))
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

Device::Device(DeviceOptions options) : options_(std::move(options)) {
    // At least one pixel each way, so screen_ is never empty.
    options_.width = std::max(options_.width, 1);
    options_.height = std::max(options_.height, 1);
    if (!options_.allocator)
        options_.allocator = AllocateHeapSurface;
    screen_.assign(
        static_cast<std::size_t>(options_.width) * static_cast<std::size_t>(options_.height), 0u);
    // Everything starts dirty, so the first Compose paints the whole desktop.
    dirty_ = {0, 0, options_.width, options_.height};
}

Device::~Device() = default;

std::uint32_t Device::Connect(ConnectionSink* sink, int pid) {
    // Connection ids are never reused while one is alive, so a stale handle can
    // never reach a newer program.
    for (std::uint32_t tries = 0; tries <= ce::MaxConnectionId; ++tries) {
        std::uint32_t id = nextConnection_;
        // Wraps to 1 and not 0, because 0 means that no id was free, and in awaited_ that nobody
        // is waited for.
        nextConnection_ = nextConnection_ >= ce::MaxConnectionId ? 1 : nextConnection_ + 1;
        if (!connections_.contains(id)) {
            connections_[id] = Connection{sink, pid};
            return id;
        }
    }
    return 0;
}

void Device::Disconnect(std::uint32_t connection) {
    // The handles are collected first because RemoveWindow erases from windows_, which would upset
    // the loop over it.
    std::vector<HWND> gone;
    for (auto& [key, w] : windows_) {
        if (w.connection == connection)
            gone.push_back(w.hwnd);
        w.watchers.erase(connection);
    }
    // The connection is still registered here: removing its foreground window may activate another
    // of its own windows and deliver to its sink, so the sink must stay usable until Disconnect
    // returns.
    for (HWND hwnd : gone)
        RemoveWindow(hwnd);
    connections_.erase(connection);
    answering_.erase(connection);
    // Its answer can no longer come, so the input held behind it goes on now instead of at the
    // deadline. awaited_ has to be cleared first, or Replay would do nothing.
    if (awaited_ == connection) {
        awaited_ = 0;
        Replay();
    }
    // Drops all opens of this connection at once, whatever their count; a name whose last holder
    // this was becomes free again.
    for (auto it = namedObjects_.begin(); it != namedObjects_.end();) {
        it->second.erase(connection);
        it = it->second.empty() ? namedObjects_.erase(it) : std::next(it);
    }
}

// Returns true only if nobody held the name, the caller included. Opens are counted per
// connection: a program that opens a name twice gets true, then false, and must close it twice.
bool Device::OpenNamedObject(std::uint32_t connection, std::u16string_view name) {
    auto it = namedObjects_.find(name);
    const bool free = it == namedObjects_.end();
    if (free)
        it = namedObjects_.emplace(std::u16string(name), std::map<std::uint32_t, int>{}).first;
    ++it->second[connection];
    return free;
}

// A close without a matching open is ignored, so a program cannot use up another program's count.
void Device::CloseNamedObject(std::uint32_t connection, std::u16string_view name) {
    auto it = namedObjects_.find(name);
    if (it == namedObjects_.end())
        return;
    auto held = it->second.find(connection);
    if (held == it->second.end())
        return;
    if (--held->second == 0)
        it->second.erase(held);
    if (it->second.empty())
        namedObjects_.erase(it);
}

// Lookups use the plain form of the handle, so callers may pass a marked one, as SetForeground
// gets. The result is null for an unknown handle, and must not be kept across RemoveWindow for
// that window.
Device::Window* Device::Find(HWND hwnd) {
    auto it = windows_.find(MapKey(ce::PlainHandle(hwnd)));
    return it == windows_.end() ? nullptr : &it->second;
}

const Device::Window* Device::Find(HWND hwnd) const {
    auto it = windows_.find(MapKey(ce::PlainHandle(hwnd)));
    return it == windows_.end() ? nullptr : &it->second;
}

// False if the connection is gone or has no sink, otherwise the sink's own answer. Post hands that
// answer on to its caller.
bool Device::Deliver(std::uint32_t connection, const ce::Event& event) {
    auto it = connections_.find(connection);
    if (it == connections_.end() || it->second.sink == nullptr)
        return false;
    return it->second.sink->Deliver(event);
}

CreatedSurface Device::CreateTopLevel(std::uint32_t connection, HWND hwnd,
                                      const ce::TopLevelAttributes& attributes) {
    // A program can only create windows under handles that carry its own connection id, and only
    // once per handle. A refusal is an empty CreatedSurface.
    if (hwnd == nullptr || ce::ConnectionOf(hwnd) != connection || Find(hwnd) != nullptr ||
        !connections_.contains(connection))
        return {};
    Window w;
    w.hwnd = hwnd;
    w.connection = connection;
    w.attributes = attributes;
    w.rect = attributes.rect;
    // An inverted rectangle becomes an empty one at its left or top edge, so the allocator is not
    // asked for a negative size.
    if (w.rect.right < w.rect.left)
        w.rect.right = w.rect.left;
    if (w.rect.bottom < w.rect.top)
        w.rect.bottom = w.rect.top;
    w.topmost = (attributes.exStyle & WS_EX_TOPMOST) != 0;
    w.surface = options_.allocator(w.rect.right - w.rect.left, w.rect.bottom - w.rect.top);
    // Taken before w is moved into the map; the surface is held by pointer, so the view stays
    // valid after the move.
    CreatedSurface made{w.surface->View(), w.surface->SharedFd()};
    bool visible = (attributes.style & WS_VISIBLE) != 0;
    windows_.emplace(MapKey(hwnd), std::move(w));
    // Goes in on top and still hidden; Restack then moves it below the topmost band or next to its
    // owner where that applies.
    stack_.push_back(hwnd);
    Restack();
    // Showing goes through ConfigureTopLevel, so the wait for the first frame, the dirty area and
    // the activation are handled in one place. The flags make it ignore the empty rectangle; as
    // the size stays the same, the surface in made remains the window's surface.
    if (visible)
        ConfigureTopLevel(connection, hwnd, {}, nullptr,
                          SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    return made;
}

void Device::RemoveWindow(HWND hwnd) {
    Window* w = Find(hwnd);
    if (w == nullptr)
        return;
    if (w->visible)
        dirty_ = RectUnion(dirty_, w->rect);
    // Read now because w dies with the erase on the next line.
    HWND owner = w->attributes.owner;
    windows_.erase(MapKey(hwnd));
    std::erase(stack_, hwnd);
    if (capture_ == hwnd)
        capture_ = nullptr;
    // If the pen is still down, the rest of the stroke has no target and is dropped, unless a
    // capture takes it.
    if (penTarget_ == hwnd)
        penTarget_ = nullptr;
    if (foreground_ == hwnd) {
        // Cleared before anything else is activated, so Activate finds no old window and sends no
        // deactivation to a handle that is gone. The owner is looked up here because
        // ActivateNextAfterLoss can no longer reach it through the erased window.
        foreground_ = nullptr;
        const Window* o = Find(owner);
        if (o != nullptr && o->visible && Activatable(*o))
            Activate(o->hwnd, WA_ACTIVE);
        else
            ActivateNextAfterLoss(hwnd);
    }
}

void Device::DestroyTopLevel(std::uint32_t connection, HWND hwnd) {
    Window* w = Find(hwnd);
    if (w == nullptr || w->connection != connection)
        return;
    RemoveWindow(w->hwnd);
}

bool Device::Activatable(const Window& w) const {
    return (w.attributes.exStyle & WS_EX_NOACTIVATE) == 0;
}

// Makes hwnd the foreground window, or no window if it is null. The state and the stacking are
// settled before anything is delivered, and the old window hears of its loss before the new one
// hears of its gain. Each message names the other window in lParam.
void Device::Activate(HWND hwnd, WORD how) {
    if (hwnd == foreground_)
        return;
    HWND old = foreground_;
    foreground_ = hwnd;
    if (hwnd != nullptr)
        Raise(hwnd);
    if (const Window* o = Find(old))
        Deliver(o->connection,
                {old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(hwnd), {}});
    if (const Window* n = Find(hwnd))
        Deliver(n->connection,
                {hwnd, WM_ACTIVATE, MAKEWPARAM(how, 0), reinterpret_cast<LPARAM>(old), {}});
}

void Device::ActivateNextAfterLoss(HWND lost) {
    // The owner takes over from a popup that closes or hides, as the user expects.
    if (const Window* l = Find(lost)) {
        const Window* o = Find(l->attributes.owner);
        if (o != nullptr && o->visible && Activatable(*o)) {
            Activate(o->hwnd, WA_ACTIVE);
            return;
        }
    }
    // Without a usable owner, the uppermost visible window that accepts activation is next.
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
        const Window* w = Find(*it);
        if (w != nullptr && *it != lost && w->visible && Activatable(*w)) {
            Activate(*it, WA_ACTIVE);
            return;
        }
    }
    Activate(nullptr, WA_INACTIVE);
}

// Follows the chain of owners upwards: for C owned by B owned by A, asking about A looks at B and
// then finds A. The limit of 64 steps ends the walk if the owners form a circle. owner must be a
// plain handle.
bool Device::OwnedBy(const Window& w, HWND owner) const {
    const Window* cur = &w;
    for (int depth = 0; depth < 64; ++depth) {
        if (cur->attributes.owner == nullptr)
            return false;
        if (ce::PlainHandle(cur->attributes.owner) == owner)
            return true;
        cur = Find(cur->attributes.owner);
        if (cur == nullptr)
            return false;
    }
    return false;
}

// Restack finishes the move. With the stack A, D, B and D owned by A, raising A first gives D, B,
// A; Restack then puts D back above its owner: B, A, D. A window outside the topmost band still
// ends up below that band.
void Device::Raise(HWND hwnd) {
    auto it = std::find(stack_.begin(), stack_.end(), hwnd);
    if (it == stack_.end())
        return;
    stack_.erase(it);
    stack_.push_back(hwnd);
    Restack();
}

// Puts the stack back in order: windows without an owner keep their relative
// order, the topmost band above the rest, and every owned window right above
// its owner (in the order the owned windows had among themselves).
void Device::Restack() {
    std::vector<HWND> roots;
    std::unordered_map<std::uintptr_t, std::vector<HWND>> ownedBy;
    for (HWND h : stack_) {
        const Window* w = Find(h);
        const Window* o = w ? Find(w->attributes.owner) : nullptr;
        // A window that names itself as owner, or an owner that no longer exists, counts as having
        // none.
        if (o != nullptr && o != w)
            ownedBy[MapKey(o->hwnd)].push_back(h);
        else
            roots.push_back(h);
    }
    // Only windows without an owner are split into bands; an owned window follows its owner
    // whatever its own topmost flag says. The dereference relies on each handle in stack_ being in
    // windows_.
    std::stable_partition(roots.begin(), roots.end(), [this](HWND h) { return !Find(h)->topmost; });
    std::vector<HWND> order;
    order.reserve(stack_.size());
    std::function<void(HWND, int)> emit = [&](HWND h, int depth) {
        order.push_back(h);
        // Windows owned by one this deep stay in ownedBy and are put on top by the loop at the
        // end, so none are lost.
        if (depth > 64)
            return;
        auto it = ownedBy.find(MapKey(h));
        if (it == ownedBy.end())
            return;
        // The list is taken out of the map before the recursion, so each list is used once and a
        // circle of owners cannot recurse for ever.
        std::vector<HWND> kids = std::move(it->second);
        ownedBy.erase(it);
        for (HWND k : kids)
            emit(k, depth + 1);
    };
    for (HWND h : roots)
        emit(h, 0);
    // Owner cycles cannot be ordered: keep those windows on top rather than lose them.
    for (auto& [key, kids] : ownedBy)
        for (HWND k : kids)
            if (std::find(order.begin(), order.end(), k) == order.end())
                order.push_back(k);
    // An unchanged order costs no repaint. Otherwise the area of each visible window is marked,
    // since any of them may now be covered or uncovered.
    if (order != stack_) {
        for (HWND h : stack_)
            if (const Window* w = Find(h); w && w->visible)
                dirty_ = RectUnion(dirty_, w->rect);
        stack_ = std::move(order);
    }
}

ConfiguredSurface Device::ConfigureTopLevel(std::uint32_t, HWND hwnd, const RECT& rect,
                                            HWND insertAfter, UINT flags) {
    Window* w = Find(hwnd);
    if (w == nullptr)
        return {};
    RECT oldRect = w->rect;
    bool wasVisible = w->visible;
    RECT r = w->rect;
    // Moving keeps the size and sizing keeps the corner, so each flag works alone. A window at {0,
    // 0, 50, 50} given {10, 20, 110, 70} with SWP_NOSIZE becomes {10, 20, 60, 70}.
    if (!(flags & SWP_NOMOVE))
        r = Offset(r, rect.left - r.left, rect.top - r.top);
    if (!(flags & SWP_NOSIZE)) {
        r.right = r.left + std::max<LONG>(rect.right - rect.left, 0);
        r.bottom = r.top + std::max<LONG>(rect.bottom - rect.top, 0);
    }
    int oldW = oldRect.right - oldRect.left, oldH = oldRect.bottom - oldRect.top;
    int newW = r.right - r.left, newH = r.bottom - r.top;
    int madeFd = -1;
    // Only a change of size makes a new surface; after a plain move the program keeps drawing into
    // the one it has, and the returned descriptor is -1.
    if (newW != oldW || newH != oldH) {
        auto fresh = options_.allocator(newW, newH);
        madeFd = fresh->SharedFd();
        ce::PixelView from = w->surface->View(), to = fresh->View();
        int cw = std::min(from.width, to.width), ch = std::min(from.height, to.height);
        // Copied row by row because the two surfaces differ in width; only the part common to both
        // sizes is kept.
        for (int y = 0; y < ch && cw > 0; ++y)
            std::memcpy(to.row(y), from.row(y),
                        static_cast<std::size_t>(cw) * sizeof(std::uint32_t));
        w->surface = std::move(fresh);
        // What was painted before stays on the screen; the rest waits for the
        // program to paint it at the new size.
        w->painted = RectIntersect(w->painted, {0, 0, cw, ch});
    }
    w->rect = r;
    if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == HWND_TOPMOST) {
            w->topmost = true;
            w->attributes.exStyle |= WS_EX_TOPMOST;
            Raise(hwnd);
        } else if (insertAfter == HWND_NOTOPMOST) {
            w->topmost = false;
            w->attributes.exStyle &= ~WS_EX_TOPMOST;
            Raise(hwnd);
        } else if (insertAfter == HWND_TOP) {
            Raise(hwnd);
        } else if (insertAfter == HWND_BOTTOM) {
            std::erase(stack_, hwnd);
            stack_.insert(stack_.begin(), hwnd);
            Restack();
        } else if (Find(insertAfter) != nullptr && ce::PlainHandle(insertAfter) != hwnd) {
            std::erase(stack_, hwnd);
            // Looked up after the erase, which would invalidate an iterator found earlier. The end
            // of stack_ is the top, so inserting before the named window places this one below it:
            // from A, B, C, putting A after C gives B, A, C.
            auto at = std::find(stack_.begin(), stack_.end(), ce::PlainHandle(insertAfter));
            stack_.insert(at, hwnd); // right below the window named
            Restack();
        }
        w = Find(hwnd);
    }
    if (flags & SWP_SHOWWINDOW)
        w->visible = true;
    if (flags & SWP_HIDEWINDOW)
        w->visible = false;
    // Has to follow the changes of size and visibility, since both decide whether there is a frame
    // to wait for.
    AwaitFrame(*w);
    // Both the old and the new place are repainted, so that a moved or hidden window leaves
    // nothing behind.
    if (wasVisible)
        dirty_ = RectUnion(dirty_, oldRect);
    if (w->visible)
        dirty_ = RectUnion(dirty_, w->rect);
    // A window just hidden gives up pen and activation. It still exists here, so
    // ActivateNextAfterLoss can find its owner and the window is told that it became inactive.
    if (wasVisible && !w->visible) {
        if (capture_ == hwnd)
            capture_ = nullptr;
        if (penTarget_ == hwnd)
            penTarget_ = nullptr;
        if (foreground_ == hwnd)
            ActivateNextAfterLoss(hwnd);
    }
    if ((flags & SWP_SHOWWINDOW) && !(flags & SWP_NOACTIVATE) && Activatable(*w))
        Activate(hwnd, WA_ACTIVE);
    w = Find(hwnd);
    NotifyWatchers(*w, flags);
    return {{true, w->surface->View()}, madeFd};
}

// Tells the other programs that watch this window its place on the screen, as a corner and a size.
// The window's own program is skipped even if it watches.
void Device::NotifyWatchers(const Window& w, UINT flags) {
    if (w.watchers.empty())
        return;
    ce::Event e{w.hwnd, WM_WINDOWPOSCHANGED, 0, 0, {}};
    e.pos.hwnd = w.hwnd;
    e.pos.x = w.rect.left;
    e.pos.y = w.rect.top;
    e.pos.cx = w.rect.right - w.rect.left;
    e.pos.cy = w.rect.bottom - w.rect.top;
    e.pos.flags = flags;
    for (std::uint32_t c : w.watchers)
        if (c != w.connection)
            Deliver(c, e);
}

// Nothing becomes dirty, as the title is not part of the window's surface; WindowsDigest takes it
// into account.
void Device::SetTitle(HWND hwnd, std::u16string_view title) {
    if (Window* w = Find(hwnd))
        w->attributes.title = std::u16string(title);
}

void Device::SetExStyle(HWND hwnd, DWORD exStyle) {
    Window* w = Find(hwnd);
    if (w == nullptr)
        return;
    w->attributes.exStyle = exStyle;
    // w->topmost mirrors this style bit and is what Restack sorts by, so the two must change
    // together.
    bool topmost = (exStyle & WS_EX_TOPMOST) != 0;
    if (topmost != w->topmost) {
        w->topmost = topmost;
        Restack();
    }
}

void Device::Damage(HWND hwnd, const RECT& surfaceRect) {
    Window* w = Find(hwnd);
    if (w == nullptr)
        return;
    // The first frame since the surface was made: the program has drawn it
    // all, so all of it shows from now on (a program may paint before it
    // shows the window, too).
    const RECT whole = ShownPart(*w);
    // Also true after a window has grown, because ConfigureTopLevel cuts painted down to the
    // copied part. Shrinking a fully painted window leaves it fully painted, so no new first frame
    // is expected.
    bool first = !SameRect(w->painted, whole);
    if (first) {
        w->painted = whole;
        w->showDeadline.reset();
    }
    // A hidden window has nothing to repaint, but its frame has been noted above, so showing it
    // later needs no wait.
    if (!w->visible)
        return;
    // surfaceRect counts from the surface's corner. For a window at {30, 60, 200, 260}, damage of
    // {0, 0, 4, 4} marks the whole window the first time and {30, 60, 34, 64} after that.
    RECT r =
        first ? w->rect : RectIntersect(Offset(surfaceRect, w->rect.left, w->rect.top), w->rect);
    dirty_ = RectUnion(dirty_, r);
}

// Milliseconds from the clock in the options, or else from the steady clock, which does not jump
// when the time of day is set. Only differences between two values mean anything.
std::uint64_t Device::Now() const {
    if (options_.clock)
        return options_.clock();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

// The whole surface, as far as it reaches inside the window.
RECT Device::ShownPart(const Window& w) {
    ce::PixelView s = w.surface->View();
    return RectIntersect({0, 0, s.width, s.height},
                         {0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top});
}

void Device::AwaitFrame(Window& w) {
    // Nothing to wait for if the window is hidden, fully painted or without any area.
    if (!w.visible || SameRect(w.painted, ShownPart(w)) || RectEmpty(ShownPart(w))) {
        w.showDeadline.reset();
        return;
    }
    // A deadline already running is kept, so a program that keeps resizing without painting cannot
    // put it off.
    if (!w.showDeadline)
        w.showDeadline = Now() + options_.firstFrameWaitMs;
}

// Time left until the earliest deadline, not a point in time: 0 if it has passed, nothing if no
// window waits. A caller that sleeps can use it to wake up in time for Compose.
std::optional<std::uint64_t> Device::NextFirstFrameDeadlineMs() const {
    std::optional<std::uint64_t> next;
    for (const auto& [key, w] : windows_)
        if (w.showDeadline && (!next || *w.showDeadline < *next))
            next = *w.showDeadline;
    if (!next)
        return std::nullopt;
    std::uint64_t now = Now();
    return *next > now ? *next - now : 0;
}

// A program that does not paint in time is shown as it is: it may be stuck,
// and its window must not stay invisible.
void Device::ShowUnpaintedPastDeadline() {
    std::uint64_t now = 0;
    bool read = false;
    for (auto& [key, w] : windows_) {
        if (!w.showDeadline)
            continue;
        // The clock is read at most once, and only if some window is waiting.
        if (!read) {
            now = Now();
            read = true;
        }
        if (*w.showDeadline > now)
            continue;
        w.showDeadline.reset();
        // Counts the surface as painted, so Compose draws it and a later Damage repaints only the
        // part it names.
        w.painted = ShownPart(w);
        if (w.visible)
            dirty_ = RectUnion(dirty_, w.rect);
    }
}

// The rectangle may reach past the screen; Compose clips it.
void Device::DamageScreen(const RECT& screenRect) {
    dirty_ = RectUnion(dirty_, screenRect);
}

ce::WindowInfo Device::InfoOf(const Window& w) const {
    const auto connection = connections_.find(w.connection);
    return {w.hwnd,
            w.rect,
            w.visible,
            w.topmost,
            w.attributes.style | (w.visible ? WS_VISIBLE : 0),
            w.attributes.exStyle,
            w.attributes.owner,
            connection != connections_.end() ? connection->second.pid : 0,
            w.attributes.className,
            w.attributes.title};
}

HWND Device::FindWindow(const std::optional<std::u16string>& className,
                        const std::optional<std::u16string>& title) const {
    // Searched from the top, so the uppermost of several matches wins. Hidden windows count too, a
    // filter left out matches anything, and a given one must match exactly.
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
        const Window* w = Find(*it);
        if (className && w->attributes.className != *className)
            continue;
        if (title && w->attributes.title != *title)
            continue;
        return w->hwnd;
    }
    return nullptr;
}

std::optional<ce::WindowInfo> Device::GetWindowInfo(HWND hwnd) const {
    const Window* w = Find(hwnd);
    if (w == nullptr)
        return std::nullopt;
    return InfoOf(*w);
}

std::vector<ce::WindowInfo> Device::ListWindows() const {
    std::vector<ce::WindowInfo> out;
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
        out.push_back(InfoOf(*Find(*it)));
    return out;
}

// A cheap value to compare with an earlier one: it covers the foreground window, the stacking
// order and each window's handle, place, visibility, topmost state and title. Different values
// mean a change; equal ones make it very unlikely, not impossible. Class and other styles are left
// out.
std::size_t Device::WindowsDigest() const {
    std::size_t sig = std::hash<std::uintptr_t>{}(MapKey(foreground_));
    // The running value is shifted into each step, so the same windows in another order give
    // another result.
    auto mix = [&](std::size_t v) { sig ^= v + 0x9e3779b97f4a7c15ull + (sig << 6) + (sig >> 2); };
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
        const Window& w = *Find(*it);
        mix(MapKey(w.hwnd));
        mix(static_cast<std::size_t>(w.rect.left) * 31 + static_cast<std::size_t>(w.rect.top));
        mix(static_cast<std::size_t>(w.rect.right) * 31 + static_cast<std::size_t>(w.rect.bottom));
        mix(w.visible * 2 + w.topmost);
        mix(std::hash<std::u16string>{}(w.attributes.title));
    }
    return sig;
}

bool Device::SetForeground(HWND hwnd) {
    // The low bit of the handle is a request to activate the window's uppermost usable owned
    // window, such as an open dialog, instead of the window itself.
    bool withOwned = (reinterpret_cast<std::uintptr_t>(hwnd) & 1) != 0;
    HWND h = ce::PlainHandle(hwnd);
    Window* w = Find(h);
    if (w == nullptr)
        return false;
    Raise(h);
    // A hidden window, or one that refuses activation, is raised but does not become the
    // foreground window. The method still returns true, as it only reports whether the window
    // exists.
    HWND target = Activatable(*w) && w->visible ? h : nullptr;
    if (withOwned) {
        // The last owned window on the stack is the one the user was working in.
        for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
            const Window* o = Find(*it);
            if (o != nullptr && o->visible && Activatable(*o) && OwnedBy(*o, h)) {
                target = *it;
                break;
            }
        }
    }
    if (target != nullptr)
        Activate(target, WA_ACTIVE);
    return true;
}

void Device::SetCapture(std::uint32_t connection, HWND hwnd) {
    const Window* w = Find(hwnd);
    // A program can capture only for its own windows; any other request leaves the present capture
    // as it is.
    if (w == nullptr || w->connection != connection)
        return;
    capture_ = w->hwnd;
    // A program handling an earlier press may take the capture while the pen
    // is already down on another program's window: that stroke stays where
    // it began.
    const Window* pressed = Find(penTarget_);
    strokeKeepsItsWindow_ = penDown_ && pressed != nullptr && pressed->connection != connection;
}

void Device::ReleaseCapture(std::uint32_t connection) {
    const Window* w = Find(capture_);
    // Only the program that holds the capture can end it; one whose window no longer exists is
    // cleared for anybody.
    if (w == nullptr || w->connection == connection)
        capture_ = nullptr;
}

bool Device::Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd == nullptr)
        return false;
    // The sender learns at once that this message may not cross.
    if (!ce::MayCrossBetweenPrograms(message, wParam, lParam))
        return false;
    // Child windows are known only to their program: the handle names it.
    return Deliver(ce::ConnectionOf(hwnd), {hwnd, message, wParam, lParam, {}});
}

void Device::Watch(std::uint32_t connection, HWND hwnd, bool watch) {
    Window* w = Find(hwnd);
    if (w == nullptr)
        return;
    if (watch)
        w->watchers.insert(connection);
    else
        w->watchers.erase(connection);
}

// Goes by the window's rectangle and not by what it has painted, so a visible window takes the pen
// even while its first frame is still awaited.
HWND Device::WindowAt(int x, int y) const {
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
        const Window* w = Find(*it);
        if (w->visible && Contains(w->rect, x, y))
            return w->hwnd;
    }
    return nullptr;
}

void Device::SendStylus(HWND target, UINT message, int x, int y, WPARAM keys) {
    const Window* w = Find(target);
    if (w == nullptr)
        return;
    // The position is relative to the window and may lie outside it under a capture: for a window
    // at (30, 60), the pen at (20, 70) is sent as (-10, 10).
    Deliver(w->connection,
            {target, message, keys, PointParam(x - w->rect.left, y - w->rect.top), {}});
}

// The capture comes first, then the window that got the press, and only with the pen up the window
// underneath.
HWND Device::StylusTarget(int x, int y) const {
    if (capture_ != nullptr && !(penDown_ && strokeKeepsItsWindow_))
        return capture_;
    // A move can reach the device before the program that got the press has
    // asked for the capture; the grab keeps it from landing in another window.
    if (penDown_)
        return penTarget_;
    return WindowAt(x, y);
}

void Device::StylusDown(int x, int y) {
    // Asked before any state changes: held input runs this whole method again later and must not
    // have left half its effect behind.
    if (Hold(HeldInput::Pen(HeldInput::Kind::Down, x, y)))
        return;
    strokeKeepsItsWindow_ = false;
    HWND target = capture_ != nullptr ? capture_ : WindowAt(x, y);
    penDown_ = true;
    // With a capture the press goes to its holder wherever the pen is, and the activation stays as
    // it was.
    if (capture_ == nullptr) {
        const Window* w = Find(target);
        if (w == nullptr) {
            // A tap on the desktop takes the activation from every window.
            Activate(nullptr, WA_INACTIVE);
            penTarget_ = nullptr;
            return;
        }
        // Activated before the press is sent, so the program sees WM_ACTIVATE ahead of
        // WM_LBUTTONDOWN.
        if (Activatable(*w) && target != foreground_)
            Activate(target, WA_CLICKACTIVE);
    }
    penTarget_ = target;
    SendStylus(target, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
}

void Device::StylusMove(int x, int y) {
    if (Hold(HeldInput::Pen(HeldInput::Kind::Move, x, y)))
        return;
    SendStylus(StylusTarget(x, y), WM_MOUSEMOVE, x, y, penDown_ ? MK_LBUTTON : 0);
}

void Device::StylusUp(int x, int y) {
    if (Hold(HeldInput::Pen(HeldInput::Kind::Up, x, y)))
        return;
    // Has to come before the two lines below, since StylusTarget reads both the pen state and the
    // pressed window.
    HWND target = StylusTarget(x, y);
    penDown_ = false;
    penTarget_ = nullptr;
    SendStylus(target, WM_LBUTTONUP, x, y, 0);
    // Until the program has handled this release, a capture it holds may be
    // one that the release ends, or one it took for the press before it.
    if (const Window* w = Find(target); w != nullptr && answering_.count(w->connection)) {
        awaited_ = w->connection;
        // A release at 1000 ms is waited for until 1250 ms. Only programs that have called
        // InputDone before are waited for, so one that never answers does not delay anybody's
        // input.
        awaitedUntil_ = Now() + kInputAnswerWaitMs;
    }
}

void Device::InputDone(std::uint32_t connection) {
    // Noted for good, until the connection ends: from now on StylusUp waits for this program's
    // answers.
    answering_.insert(connection);
    if (awaited_ != connection)
        return;
    awaited_ = 0;
    Replay();
}

// Like NextFirstFrameDeadlineMs, time left and not a point in time; nothing if no answer is
// awaited.
std::optional<std::uint64_t> Device::NextHeldInputDeadlineMs() const {
    if (awaited_ == 0)
        return std::nullopt;
    const std::uint64_t now = Now();
    return awaitedUntil_ > now ? awaitedUntil_ - now : 0;
}

// True when the input waits behind an answer still to come (or behind input
// that does); it then goes on, in its order, once the answer has come.
bool Device::Hold(HeldInput input) {
    // Replay sends input through the same public methods, which ask here again; without this it
    // would go straight back into the queue.
    if (replaying_)
        return false;
    // An answer that is overdue must not hold this input, and what waited behind it has to go out
    // first.
    ReplayPastDeadline();
    // A press waits when the capture it would go to belongs to the program
    // that has not yet handled its last release; what comes after a waiting
    // press waits behind it.
    bool wait = !held_.empty();
    // Only a press can start the queue. If a press is held, a move and a key after it are held
    // too, so the program gets press, move and key in that order.
    if (!wait && input.kind == HeldInput::Kind::Down && awaited_ != 0) {
        const Window* holder = Find(capture_);
        wait = holder != nullptr && holder->connection == awaited_;
    }
    if (!wait)
        return false;
    held_.push_back(std::move(input));
    return true;
}

void Device::Replay() {
    // A replayed release may start a new wait by setting awaited_; the rest then stays queued.
    // replaying_ also stops a second Replay from starting inside the first and overtaking it.
    while (awaited_ == 0 && !held_.empty() && !replaying_) {
        HeldInput input = std::move(held_.front());
        held_.pop_front();
        replaying_ = true;
        switch (input.kind) {
        case HeldInput::Kind::Down:
            StylusDown(input.x, input.y);
            break;
        case HeldInput::Kind::Move:
            StylusMove(input.x, input.y);
            break;
        case HeldInput::Kind::Up:
            StylusUp(input.x, input.y);
            break;
        case HeldInput::Kind::Key:
            Key(input.virtualKey, input.down);
            break;
        case HeldInput::Kind::Type:
            Type(input.text);
            break;
        }
        replaying_ = false;
    }
}

void Device::ReplayPastDeadline() {
    // Giving up on the answer only lets the held input go on; the program is still waited for
    // after its next release.
    if (awaited_ == 0 || Now() < awaitedUntil_)
        return;
    awaited_ = 0;
    Replay();
}

void Device::Key(UINT virtualKey, bool down) {
    if (Hold(HeldInput::KeyPress(virtualKey, down)))
        return;
    // The shell sees keys before the foreground window does, and a key it takes goes no further.
    if (shell_ != nullptr && shell_->TakeKey(virtualKey, down))
        return;
    const Window* w = Find(foreground_);
    if (w == nullptr)
        return;
    // The low word of lParam is a repeat count of 1; a release also sets bits 30 and 31, as
    // WM_KEYUP does for a key that was down.
    Deliver(w->connection, {foreground_,
                            down ? WM_KEYDOWN : WM_KEYUP,
                            virtualKey,
                            down ? 1 : static_cast<LPARAM>(0xC0000001),
                            {}});
}

void Device::Type(std::u16string_view text) {
    if (Hold(HeldInput::Typed(text)))
        return;
    if (shell_ != nullptr && shell_->TakeTyping(text))
        return;
    const Window* w = Find(foreground_);
    if (w == nullptr)
        return;
    // One message for each UTF-16 unit, so a character beyond U+FFFF arrives as two, high
    // surrogate first.
    for (char16_t c : text)
        Deliver(w->connection, {foreground_, WM_CHAR, c, 1, {}});
}

void Device::SetDesktopPainter(std::function<void(ce::PixelView, const RECT&)> painter) {
    desktopPainter_ = std::move(painter);
    // The desktop may look different everywhere now. An empty painter brings back the plain colour
    // in Compose.
    dirty_ = {0, 0, options_.width, options_.height};
}

bool Device::Covers(const Window& w, const RECT& area) const {
    if (!w.visible)
        return false;
    // Measured by the painted part and not the window's rectangle: a window still waiting for its
    // frame covers nothing, or what lies beneath it would not be drawn.
    RECT shown = Offset(w.painted, w.rect.left, w.rect.top);
    return SameRect(RectIntersect(area, shown), area);
}

RECT Device::Compose() {
    // These two come before dirty_ is read, because both can add to it: overdue windows appear,
    // and replayed input may activate and raise others.
    ShowUnpaintedPastDeadline();
    ReplayPastDeadline();
    RECT area = RectIntersect(dirty_, {0, 0, options_.width, options_.height});
    dirty_ = {0, 0, 0, 0};
    if (RectEmpty(area))
        return {0, 0, 0, 0};
    ce::PixelView screen = Screen();
    // Nothing below a window that covers the whole area can show: start there,
    // and leave the desktop out.
    std::size_t first = 0;
    bool covered = false;
    for (std::size_t i = stack_.size(); i-- > 0;) {
        if (Covers(*Find(stack_[i]), area)) {
            first = i;
            covered = true;
            break;
        }
    }
    if (covered) {
        // the window found paints every pixel of the area
    } else if (desktopPainter_) {
        desktopPainter_(screen, area);
    } else {
        // COLORREF keeps red in its lowest byte, while the screen wants it above green and blue:
        // RGB(0x12, 0x34, 0x56) becomes 0x00123456.
        std::uint32_t colour = (GetRValue(options_.desktop) << 16) |
                               (GetGValue(options_.desktop) << 8) | GetBValue(options_.desktop);
        for (int y = area.top; y < area.bottom; ++y)
            std::fill(screen.row(y) + area.left, screen.row(y) + area.right, colour);
    }
    // Drawn from the bottom up, so higher windows overwrite lower ones.
    for (std::size_t i = first; i < stack_.size(); ++i) {
        Window* w = Find(stack_[i]);
        if (!w->visible)
            continue;
        ce::PixelView s = w->surface->View();
        // Only the painted part is drawn; elsewhere in the window what lies beneath stays on the
        // screen.
        RECT part = RectIntersect(area, Offset(w->painted, w->rect.left, w->rect.top));
        if (RectEmpty(part))
            continue;
        std::size_t bytes =
            static_cast<std::size_t>(part.right - part.left) * sizeof(std::uint32_t);
        // Rows and columns are shifted from screen to surface: with the window's left edge at 30
        // and part starting at 40, copying begins at surface column 10.
        for (int y = part.top; y < part.bottom; ++y)
            std::memcpy(screen.row(y) + part.left,
                        s.row(y - w->rect.top) + (part.left - w->rect.left), bytes);
    }
    // Adds up over several calls, since ScreenPixel composes too; TakeUnpresented hands the sum
    // out once and starts again from empty.
    unpresented_ = RectUnion(unpresented_, area);
    return area;
}

RECT Device::TakeUnpresented() {
    return std::exchange(unpresented_, RECT{0, 0, 0, 0});
}

std::uint32_t Device::ScreenPixel(int x, int y) {
    // Composed first, so the pixel shows all changes made so far. A point off the screen reads as
    // 0, the same as a black pixel.
    Compose();
    if (x < 0 || y < 0 || x >= options_.width || y >= options_.height)
        return 0;
    return Screen().row(y)[x];
}

// An unknown window gives an empty view. A resize replaces the surface, so the view has to be
// fetched again after one.
ce::PixelView Device::SurfaceOf(HWND hwnd) const {
    const Window* w = Find(hwnd);
    return w == nullptr ? ce::PixelView{} : w->surface->View();
}

} // namespace device
