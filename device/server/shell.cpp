/*
 * Runs the shell's own windows as one more client of the device: it creates bars, paints straight
 * into their surfaces and damages what it painted. Stylus events enter through Deliver, which
 * hands them to the handler of the window they hit. What programs ask for is kept in lists tagged
 * with their connection; RefreshBars drops entries of dead windows and shows those belonging to
 * the window BarWindow picks. Refresh adds icons, title, clock and date to that, painting where a
 * value differs from the one last shown. Painting the navigation bar also fixes the positions its
 * hit tests read, so a change there must be painted before the next tap is judged.
 */
#include "device/server/shell.h"

#include "platform/gdi/gdi.h"
#include "platform/gdi/system_colours.h"
#include "platform/kernel/utf.h"
#include "platform/link/messages.h"
#include "platform/windowing/ui_style.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <unistd.h>
#include <utility>

namespace device {

namespace {

// Pixels are 0x00RRGGBB, so this one is red 0x10, green 0x4A and blue 0x9C. A COLORREF has red and
// blue the other way round and goes through SysColour first.
constexpr std::uint32_t kNavBlue = 0x00104A9C;
constexpr std::uint32_t kWhite = 0x00FFFFFF;
// The bars are the system's 3-D face, as a window painted in it expects.
constexpr std::uint32_t kMenuGrey = ce::SystemPixel(COLOR_BTNFACE);
constexpr std::uint32_t kEdgeDark = ce::SystemPixel(COLOR_BTNSHADOW);
constexpr std::uint32_t kBlack = 0x00000000;
constexpr std::uint32_t kTodayBand = 0x00D8E4F8;
// The clock's room in the navigation bar: "00:00" in its face, with a little to spare.
constexpr int kClockRoom = 32;

// Clamps the rectangle to the view before writing. Right and bottom are exclusive, so {0, 0, w, 1}
// paints exactly one row.
void Fill(ce::PixelView v, RECT r, std::uint32_t rgb) {
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, v.width);
    r.bottom = std::min<LONG>(r.bottom, v.height);
    for (int y = r.top; y < r.bottom; ++y)
        std::fill(v.row(y) + r.left, v.row(y) + r.right, rgb);
}

// Turns a window's screen rectangle into its own coordinates, with the origin at the top left,
// which is what painting into its surface needs.
RECT Local(const RECT& r) {
    return {0, 0, r.right - r.left, r.bottom - r.top};
}

} // namespace

Shell::Shell(Device& device, std::function<std::time_t()> now, std::function<std::uint64_t()> nowMs)
    : device_(device), now_(std::move(now)), nowMs_(std::move(nowMs)), bold_("Tahoma", 12, true),
      regular_("Tahoma", 11, false), menuFont_("Tahoma", ce::ui::TextHeight, false) {
    // Either clock may be passed in empty; the real one then takes its place, so later code can
    // call both without checking.
    if (!now_)
        now_ = [] { return std::time(nullptr); };
    if (!nowMs_)
        nowMs_ = [] {
            using namespace std::chrono;
            // A steady clock, so that setting the time of day between two taps cannot stretch or
            // shrink the gap that decides a double tap.
            return static_cast<std::uint64_t>(
                duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
        };
    // The connection comes first because every window handle below is built from it.
    connection_ = device_.Connect(this, static_cast<int>(::getpid()));
    // The index tells the shell's windows apart within its connection. 1 to 4 are used here and
    // OpenStartMenu uses 5, so a new window needs another number.
    auto make = [&](std::uint32_t index, const char16_t* cls, const RECT& rect,
                    bool visible = true) {
        HWND h = ce::MakeWindowHandle(connection_, index);
        ce::TopLevelAttributes a;
        a.className = cls;
        a.rect = rect;
        a.style = WS_POPUP | (visible ? WS_VISIBLE : 0);
        // Tapping a bar must not bring it to the front: BarWindow goes by the foreground window,
        // which has to remain the program's.
        a.exStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
        a.pid = static_cast<int>(::getpid());
        device_.CreateTopLevel(connection_, h, a);
        return h;
    };
    navBar_ = make(1, kNavigationBarClass, kNavigationBarRect);
    menuBar_ = make(2, kMenuBarClass, kMenuBarRect);
    sip_ = make(3, kSipButtonClass, kSipButtonRect);
    // Created without WS_VISIBLE; ShowInputPanel brings it up later.
    panel_ = make(4, kInputPanelClass, kInputPanelRect, false);
    device_.SetDesktopPainter(
        [this](ce::PixelView screen, const RECT& area) { PaintToday(screen, area); });
    PaintMenuBar();
    PaintSipButton();
    PaintInputPanel();
    // The other bars were painted just above; the navigation bar waits for this call, which reads
    // the clock and the title it needs.
    Refresh();
    // Registered last, so that calls arriving through the service find the windows made and their
    // first pictures drawn.
    device_.SetShellService(this);
}

Shell::~Shell() {
    // Another shell may have registered in the meantime, and its registration must stay.
    if (device_.Shell() == this)
        device_.SetShellService(nullptr);
    device_.Disconnect(connection_);
}

bool Shell::Deliver(const ce::Event& e) {
    // The bars take the stylus so that it does not fall through to the Today
    // screen; on the navigation bar the notification icons answer it, the
    // button opens and closes the input panel, and the panel types.
    if (e.hwnd == sip_) {
        if (e.message == WM_LBUTTONUP)
            ShowInputPanel(!panelVisible_);
        return true;
    }
    if (e.hwnd == panel_) {
        PanelStylus(e);
        return true;
    }
    if (e.hwnd == menuBar_) {
        MenuBarStylus(e);
        return true;
    }
    // The null test keeps an event without a window from matching a menu that is closed.
    if (e.hwnd == startMenu_ && startMenu_ != nullptr) {
        StartMenuStylus(e);
        return true;
    }
    if (e.hwnd == navBar_)
        NavigationStylus(e);
    return true;
}

// The press is remembered on pen down as title, ok or icon, tried in that order, and the matching
// action waits for pen up. Only icons also send something on the way down.
void Shell::NavigationStylus(const ce::Event& e) {
    const int x = GET_X_LPARAM(e.lParam), y = GET_Y_LPARAM(e.lParam);
    // titleRight_ comes from the last paint, so the tappable title ends where the clock or the
    // leftmost shown icon begins.
    auto onTitle = [&] {
        return x >= 0 && x < titleRight_ && y >= 0 && y < kNavigationBarRect.bottom;
    };
    auto onOk = [&] {
        return x >= kDoneButtonRect.left && x < kDoneButtonRect.right && y >= kDoneButtonRect.top &&
               y < kDoneButtonRect.bottom;
    };
    if (e.message == WM_LBUTTONDOWN) {
        titlePressed_ = false;
        if (shownDone_ != nullptr && onOk()) {
            donePressed_ = true;
            PaintNavigationBar();
            return;
        }
        if (onTitle()) {
            titlePressed_ = true;
            return;
        }
        pressedIcon_.reset();
        // An icon answers over the whole height of the bar, not just over its picture. One that
        // IconLeft finds no room for has a left of -1 and cannot be hit.
        for (std::size_t i = 0; i < icons_.size(); ++i) {
            const int left = IconLeft(i);
            if (left >= 0 && x >= left && x < left + ce::NotifyIconSize && y >= 0 &&
                y < kNavigationBarRect.bottom) {
                pressedIcon_ = i;
                TrayIcon& icon = icons_[i];
                const std::uint64_t now = nowMs_();
                // A double tap needs the same window and id within kDoubleTapMs. Four quick taps
                // on one icon send down, double, down, double, because the second and fourth clear
                // lastTapHwnd_.
                const bool second = lastTapHwnd_ == icon.hwnd && lastTapId_ == icon.id &&
                                    now - lastTapMs_ <= kDoubleTapMs;
                // A third tap starts a new pair.
                lastTapHwnd_ = second ? nullptr : icon.hwnd;
                lastTapId_ = icon.id;
                lastTapMs_ = now;
                // An icon with no callback message gets nothing posted. Otherwise wParam carries
                // its id and lParam the mouse message, the usual form for notification icons.
                if (icon.callback)
                    device_.Post(icon.hwnd, icon.callback, icon.id,
                                 second ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN);
            }
        }
    } else if (e.message == WM_LBUTTONUP && titlePressed_) {
        // A tap on the title, not a stroke that only began there.
        titlePressed_ = false;
        if (onTitle())
            OpenStartMenu();
    } else if (e.message == WM_LBUTTONUP && donePressed_) {
        donePressed_ = false;
        PaintNavigationBar();
        // One tap, one IDOK: only a pen that went down and comes up on the ok
        // of the dialog still in front.
        if (shownDone_ != nullptr && onOk())
            device_.Post(shownDone_, WM_COMMAND, IDOK, 0);
    } else if (e.message == WM_LBUTTONUP && pressedIcon_) {
        // The pen comes up on the icon it went down on, wherever it is now.
        if (*pressedIcon_ < icons_.size() && icons_[*pressedIcon_].callback)
            device_.Post(icons_[*pressedIcon_].hwnd, icons_[*pressedIcon_].callback,
                         icons_[*pressedIcon_].id, WM_LBUTTONUP);
        pressedIcon_.reset();
    }
}

// A window has at most one entry per connection: the old one goes first, so hiding is just the
// removal, and showing again puts the entry at the end as the newest.
void Shell::DoneButton(std::uint32_t connection, HWND target, HWND topLevel, bool show) {
    std::erase_if(doneButtons_, [&](const DoneEntry& d) {
        return d.connection == connection && d.topLevel == topLevel;
    });
    // Counted after the removal, so a program already at its limit can still renew an entry it
    // has. A request beyond the limit, or for a window that does not exist, is dropped without a
    // word to the caller.
    const auto mine = std::count_if(doneButtons_.begin(), doneButtons_.end(),
                                    [&](const DoneEntry& d) { return d.connection == connection; });
    if (show && device_.HasWindow(topLevel) && static_cast<std::size_t>(mine) < kMenuBarsPerProgram)
        doneButtons_.push_back({connection, target, topLevel});
    RefreshBars();
}

// The menu bar's handle together with the connection is the key, so sending the same bar again
// replaces it and makes it the newest.
void Shell::SetMenuBar(std::uint32_t connection, const ce::MenuBarData& bar) {
    std::erase_if(menuBars_, [&](const MenuBarEntry& m) {
        return m.connection == connection && m.bar.menuBar == bar.menuBar;
    });
    const auto mine = std::count_if(menuBars_.begin(), menuBars_.end(), [&](const MenuBarEntry& m) {
        return m.connection == connection;
    });
    if (device_.HasWindow(bar.topLevel) && static_cast<std::size_t>(mine) < kMenuBarsPerProgram) {
        MenuBarEntry entry{connection, bar};
        if (entry.bar.buttons.size() > ce::MaxMenuBarButtons)
            entry.bar.buttons.resize(ce::MaxMenuBarButtons);
        menuBars_.push_back(std::move(entry));
    }
    // RefreshBars compares handles only, so new buttons on the bar already in front would go
    // unpainted without this. The mismatch also cancels a press, whose index might now mean a
    // different button.
    shownMenuBar_ = nullptr; // its buttons may have changed: paint it again
    RefreshBars();
}

void Shell::RemoveMenuBar(std::uint32_t connection, HWND menuBar) {
    std::erase_if(menuBars_, [&](const MenuBarEntry& m) {
        return m.connection == connection && m.bar.menuBar == menuBar;
    });
    RefreshBars();
}

// The window the bars speak for: the foreground one, or the top-level window
// that owns the popup in front (a picker, say), which has no title of its own
// and asks for no ok or menu bar; the person is still working in its owner.
HWND Shell::BarWindow() const {
    HWND h = device_.Foreground();
    // The depth limit ends the walk even if windows own each other in a circle.
    for (int depth = 0; h != nullptr && depth < 64; ++depth) {
        const std::optional<ce::WindowInfo> info = device_.GetWindowInfo(h);
        if (!info)
            return nullptr;
        const bool asks = std::any_of(doneButtons_.begin(), doneButtons_.end(),
                                      [&](const DoneEntry& d) { return d.topLevel == h; }) ||
                          std::any_of(menuBars_.begin(), menuBars_.end(),
                                      [&](const MenuBarEntry& m) { return m.bar.topLevel == h; });
        // The walk stops at a window with a title, with a request of its own, or without a living
        // owner. An untitled picker owned by a titled dialog thus gives the dialog.
        if (!info->title.empty() || asks || !device_.HasWindow(info->owner))
            return h;
        h = info->owner;
    }
    return h;
}

// Searches from the back, so the newest of several bars for one window wins. The pointer leads
// into menuBars_ and holds only until that list next changes.
const Shell::MenuBarEntry* Shell::ShownMenuBar() const {
    const HWND front = BarWindow();
    if (front == nullptr)
        return nullptr;
    for (auto it = menuBars_.rbegin(); it != menuBars_.rend(); ++it)
        if (it->bar.topLevel == front)
            return &*it;
    return nullptr;
}

// Buttons sit side by side from the left, each as wide as its label and a
// margin, up to the input-panel button.
std::vector<RECT> Shell::ButtonRects(const ce::MenuBarData& bar) const {
    std::vector<RECT> rects;
    // These are coordinates within the menu bar; MenuBarButtonRects moves them to the screen.
    const LONG room = kSipButtonRect.left - kMenuBarRect.left;
    LONG left = 0;
    for (const ce::MenuBarButton& b : bar.buttons) {
        // A label 20 pixels wide gives a button of 36; one of 5 would give 21 and is raised to 24.
        const LONG width = std::max<LONG>(regular_.Width(b.label) + 16, 24);
        // Stops at the first button that does not fit rather than trying a narrower one after it.
        // Rectangle i therefore belongs to button i, which painting, hit testing and Parts rely
        // on. The top of 2 below leaves the bar's two edge lines uncovered.
        if (left + width > room)
            break;
        rects.push_back({left, 2, left + width, kMenuBarRect.bottom - kMenuBarRect.top});
        left += width;
    }
    return rects;
}

std::vector<RECT> Shell::MenuBarButtonRects() const {
    std::vector<RECT> out;
    if (const MenuBarEntry* m = ShownMenuBar())
        for (RECT r : ButtonRects(m->bar))
            out.push_back({r.left + kMenuBarRect.left, r.top + kMenuBarRect.top,
                           r.right + kMenuBarRect.left, r.bottom + kMenuBarRect.top});
    return out;
}

// Lists what can be seen at this moment: icons that have room, the ok if one is shown, and the
// buttons that fit. Nothing is cached, so the answer follows the last paint of the navigation bar
// and the current window in front.
std::vector<Shell::Part> Shell::Parts() const {
    std::vector<Part> parts;
    const int iconTop = (kNavigationBarRect.bottom - ce::NotifyIconSize) / 2;
    for (std::size_t i = 0; i < icons_.size(); ++i) {
        const int left = IconLeft(i);
        // Each further icon lies more to the left, so once one has no room the rest have none
        // either.
        if (left < 0)
            break;
        parts.push_back({ce::wire::ShellPartKind::NotifyIcon,
                         icons_[i].hwnd,
                         icons_[i].id,
                         {left, iconTop, left + ce::NotifyIconSize, iconTop + ce::NotifyIconSize},
                         true,
                         {}});
    }
    if (shownDone_ != nullptr)
        parts.push_back(
            {ce::wire::ShellPartKind::DoneButton, shownDone_, IDOK, kDoneButtonRect, true, u"ok"});
    if (const MenuBarEntry* m = ShownMenuBar()) {
        const std::vector<RECT> rects = MenuBarButtonRects();
        for (std::size_t i = 0; i < rects.size(); ++i)
            parts.push_back({ce::wire::ShellPartKind::MenuBarButton, m->bar.owner,
                             m->bar.buttons[i].command, rects[i], m->bar.buttons[i].enabled,
                             m->bar.buttons[i].label});
    }
    return parts;
}

void Shell::MenuBarStylus(const ce::Event& e) {
    const MenuBarEntry* shown = ShownMenuBar();
    // Gives the index of the button under the pen, or -1 for no bar, no button or a disabled one,
    // so a disabled button neither looks pressed nor sends anything.
    auto at = [&]() -> int {
        if (shown == nullptr)
            return -1;
        const int x = GET_X_LPARAM(e.lParam), y = GET_Y_LPARAM(e.lParam);
        const std::vector<RECT> rects = ButtonRects(shown->bar);
        for (std::size_t i = 0; i < rects.size(); ++i)
            if (x >= rects[i].left && x < rects[i].right && y >= 0 &&
                y < kMenuBarRect.bottom - kMenuBarRect.top)
                return shown->bar.buttons[i].enabled ? static_cast<int>(i) : -1;
        return -1;
    };
    if (e.message == WM_LBUTTONDOWN) {
        pressedButton_ = at();
        PaintMenuBar();
    } else if (e.message == WM_LBUTTONUP && pressedButton_ >= 0) {
        // The press is cleared before painting so that the button is drawn released, and the saved
        // index decides whether the pen came up where it went down.
        const int pressed = pressedButton_;
        pressedButton_ = -1;
        PaintMenuBar();
        if (shown != nullptr && pressed == at()) {
            const ce::MenuBarButton& b = shown->bar.buttons[static_cast<std::size_t>(pressed)];
            // The command travels in the low word of wParam and is cut to 16 bits; the zero high
            // word marks it as coming from a menu.
            device_.Post(shown->bar.owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(b.command), 0),
                         0);
        }
    }
}

// What the foreground window asked of the bars: its ok and its menu bar.
void Shell::RefreshBars() {
    // A program that took the stylus from the Start menu has put something
    // of its own in front: the menu cannot go on.
    if (startMenu_ != nullptr && device_.Capture() != startMenu_)
        CloseStartMenu();
    // Entries of vanished windows go before the choice below, so neither bar can be picked for one
    // of them.
    std::erase_if(doneButtons_, [&](const DoneEntry& d) { return !device_.HasWindow(d.topLevel); });
    std::erase_if(menuBars_,
                  [&](const MenuBarEntry& m) { return !device_.HasWindow(m.bar.topLevel); });
    const HWND front = BarWindow();
    HWND done = nullptr;
    // Runs to the end without stopping, so the newest matching entry wins, just as ShownMenuBar
    // prefers the newest bar.
    for (const DoneEntry& d : doneButtons_)
        if (d.topLevel == front)
            done = d.target;
    // A change of target also cancels a press in progress: a pen that went down on one dialog's ok
    // must not confirm the next one.
    if (done != shownDone_) {
        shownDone_ = done;
        donePressed_ = false;
        PaintNavigationBar();
    }
    const MenuBarEntry* m = ShownMenuBar();
    const HWND bar = m != nullptr ? m->bar.menuBar : nullptr;
    // The second half covers a press left over when no bar is shown and none was shown before,
    // where comparing handles finds no difference.
    if (bar != shownMenuBar_ || (bar == nullptr && pressedButton_ >= 0)) {
        shownMenuBar_ = bar;
        pressedButton_ = -1;
        PaintMenuBar();
    }
}

// Icons run leftwards from the clock in the order they were added, with 2 pixels between them.
// With icons 16 wide and clockLeft_ at 200, the first is at 178, the second at 160, and the ninth
// would be at 34, which gives -1.
int Shell::IconLeft(std::size_t index) const {
    const int left = clockLeft_ - 4 - static_cast<int>(index + 1) * (ce::NotifyIconSize + 2);
    return left < 40 ? -1 : left; // the title keeps some room
}

// An icon is known by its window and id. False means that nothing changed: an Add of one already
// there or beyond the program's limit, or a Modify or Delete of one that is not there.
bool Shell::NotifyIcon(std::uint32_t connection, ce::NotifyIconAction action,
                       const ce::NotifyIconData& icon) {
    auto it = std::find_if(icons_.begin(), icons_.end(), [&](const TrayIcon& t) {
        return t.hwnd == icon.hwnd && t.id == icon.id;
    });
    switch (action) {
    case ce::NotifyIconAction::Add: {
        if (it != icons_.end())
            return false;
        auto mine = std::count_if(icons_.begin(), icons_.end(),
                                  [&](const TrayIcon& t) { return t.connection == connection; });
        if (static_cast<std::size_t>(mine) >= kIconsPerProgram)
            return false;
        TrayIcon t;
        t.connection = connection;
        t.hwnd = icon.hwnd;
        t.id = icon.id;
        t.callback = icon.callbackMessage;
        // A picture of any other size is ignored. The icon is still added, takes its place and
        // answers taps, but draws nothing.
        if (icon.pixels.size() == t.pixels.size()) {
            t.hasPixels = true;
            std::copy(icon.pixels.begin(), icon.pixels.end(), t.pixels.begin());
        }
        icons_.push_back(t);
        break;
    }
    case ce::NotifyIconAction::Modify:
        if (it == icons_.end())
            return false;
        // The callback is replaced every time, even by zero, while a picture of the wrong size
        // leaves the earlier one in place.
        it->callback = icon.callbackMessage;
        if (icon.pixels.size() == it->pixels.size()) {
            it->hasPixels = true;
            std::copy(icon.pixels.begin(), icon.pixels.end(), it->pixels.begin());
        }
        break;
    case ce::NotifyIconAction::Delete:
        if (it == icons_.end())
            return false;
        icons_.erase(it);
        // pressedIcon_ is an index, and removing an icon shifts those behind it, so a kept value
        // could send the pen up to the wrong one.
        pressedIcon_.reset();
        break;
    }
    PaintNavigationBar();
    return true;
}

void Shell::ShowSip(bool show) {
    if (show == sipVisible_)
        return;
    sipVisible_ = show;
    // The panel goes with the button, so it is not left open with nothing to close it by.
    if (!show)
        ShowInputPanel(false);
    // The flags rule out moving, sizing, reordering and activating, so only visibility changes and
    // the empty rectangle does not count.
    device_.ConfigureTopLevel(connection_, sip_, {}, nullptr,
                              SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                                  (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void Shell::ShowInputPanel(bool show) {
    if (show == panelVisible_)
        return;
    panelVisible_ = show;
    // Forgets a key still held and paints before the window changes, so the panel never comes up
    // with an old key shown black.
    pressedKey_ = -1;
    PaintInputPanel();
    device_.ConfigureTopLevel(connection_, panel_, {}, nullptr,
                              SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                                  (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

namespace {

// The input panel's keys: four rows of ten, 24 x 20 pixels each.
struct PanelKey {
    char16_t character; // what it types
    UINT virtualKey;
    const char16_t* label;
};
// Ten keys of 24 make 240 pixels and four rows of 20 make 80.
constexpr int kKeyWidth = 24, kKeyHeight = 20;
// A key's number is row * 10 + column. KeyAt, PanelStylus and PaintInputPanel share that
// numbering, so changing the shape of the table means changing all three.
constexpr PanelKey kPanelKeys[4][10] = {
    {{u'1', '1', u"1"},
     {u'2', '2', u"2"},
     {u'3', '3', u"3"},
     {u'4', '4', u"4"},
     {u'5', '5', u"5"},
     {u'6', '6', u"6"},
     {u'7', '7', u"7"},
     {u'8', '8', u"8"},
     {u'9', '9', u"9"},
     {u'0', '0', u"0"}},
    {{u'q', 'Q', u"q"},
     {u'w', 'W', u"w"},
     {u'e', 'E', u"e"},
     {u'r', 'R', u"r"},
     {u't', 'T', u"t"},
     {u'y', 'Y', u"y"},
     {u'u', 'U', u"u"},
     {u'i', 'I', u"i"},
     {u'o', 'O', u"o"},
     {u'p', 'P', u"p"}},
    {{u'a', 'A', u"a"},
     {u's', 'S', u"s"},
     {u'd', 'D', u"d"},
     {u'f', 'F', u"f"},
     {u'g', 'G', u"g"},
     {u'h', 'H', u"h"},
     {u'j', 'J', u"j"},
     {u'k', 'K', u"k"},
     {u'l', 'L', u"l"},
     {u'\r', 0x0D, u"Ent"}},
    {{u'z', 'Z', u"z"},
     {u'x', 'X', u"x"},
     {u'c', 'C', u"c"},
     {u'v', 'V', u"v"},
     {u'b', 'B', u"b"},
     {u'n', 'N', u"n"},
     {u'm', 'M', u"m"},
     {u'.', 0xBE, u"."},
     {u' ', 0x20, u"Sp"},
     {u'\b', 0x08, u"<-"}},
};

int KeyAt(LPARAM lParam) {
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    // Negative positions must be refused before dividing: -5 / 24 rounds to 0 and would count as
    // the first column.
    if (x < 0 || y < 0 || x >= 10 * kKeyWidth || y >= 4 * kKeyHeight)
        return -1;
    // For example x = 50, y = 45 gives row 2 and column 2, so key 22, which is "d".
    return (y / kKeyHeight) * 10 + x / kKeyWidth;
}

} // namespace

void Shell::PanelStylus(const ce::Event& e) {
    if (e.message == WM_LBUTTONDOWN) {
        pressedKey_ = KeyAt(e.lParam);
        PaintInputPanel();
    } else if (e.message == WM_LBUTTONUP) {
        const int key = pressedKey_;
        pressedKey_ = -1;
        PaintInputPanel();
        // A key counts when the pen comes up on the key it went down on.
        if (key >= 0 && key == KeyAt(e.lParam)) {
            const PanelKey& k = kPanelKeys[key / 10][key % 10];
            // The text goes between key down and key up, the order a real keyboard gives.
            device_.Key(k.virtualKey, true);
            device_.Type(std::u16string_view(&k.character, 1));
            device_.Key(k.virtualKey, false);
        }
    }
}

void Shell::PaintInputPanel() {
    ce::PixelView v = device_.SurfaceOf(panel_);
    if (v.empty())
        return;
    const RECT all = Local(kInputPanelRect);
    Fill(v, all, kMenuGrey);
    Fill(v, {0, 0, all.right, 1}, kEdgeDark);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 10; ++col) {
            // The painted key is smaller than its 24 by 20 cell: the first spans x 1 to 23 and y 2
            // to 20. Taps count over the whole cell, so the gaps between keys are not dead.
            const RECT key{col * kKeyWidth + 1, row * kKeyHeight + 2, (col + 1) * kKeyWidth - 1,
                           (row + 1) * kKeyHeight};
            const bool pressed = pressedKey_ == row * 10 + col;
            Fill(v, key, pressed ? kBlack : kWhite);
            const std::u16string_view label = kPanelKeys[row][col].label;
            const int w = regular_.Width(label);
            regular_.Draw(v, key.left + (key.right - key.left - w) / 2,
                          key.top + (key.bottom - key.top - regular_.Height()) / 2, label,
                          pressed ? kWhite : kBlack, key);
        }
    device_.Damage(panel_, all);
}

int Shell::MsUntilNextMinute() const {
    using namespace std::chrono;
    auto now = system_clock::now();
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 60000;
    // The extra 5 ms put the wake-up just past the boundary, so a slightly early timer does not
    // read the old minute again. At 59,250 ms into the minute the result is 755; on the exact
    // minute it is 60,005.
    return static_cast<int>(60000 - ms) + 5;
}

void Shell::Refresh() {
    // An icon goes with its window.
    const std::size_t before = icons_.size();
    std::erase_if(icons_, [&](const TrayIcon& t) { return !device_.HasWindow(t.hwnd); });
    if (icons_.size() != before) {
        // The removals may have shifted the indices, so a remembered press no longer points at a
        // known icon.
        pressedIcon_.reset();
        PaintNavigationBar();
    }
    // Must come before the title is read: it drops stale requests, and BarWindow uses the requests
    // to choose the window whose title is shown.
    RefreshBars();
    std::u16string title;
    if (auto info = device_.GetWindowInfo(BarWindow()))
        title = info->title;
    // One reading of the clock serves the bar and the Today screen.
    const std::time_t t = now_();
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%H:%M", &tm);
    std::u16string clock = ce::Utf8ToUtf16(buf);
    // This runs far more often than the minute or the title changes, so the bar is painted only
    // when one of them differs.
    if (title != shownTitle_ || clock != shownClock_ || navBar_ == nullptr) {
        shownTitle_ = title;
        shownClock_ = clock;
        PaintNavigationBar();
    }
    std::strftime(buf, sizeof buf, "%A, %d %B %Y", &tm);
    std::u16string date = ce::Utf8ToUtf16(buf);
    if (date != shownDate_) {
        shownDate_ = date;
        // The date is on the Today screen, which is no window but is drawn by the desktop painter,
        // so the screen itself is damaged to bring PaintToday in.
        device_.DamageScreen({0, 0, 240, 320});
    }
}

// Paints without comparing against what was last shown, for when the pictures themselves can no
// longer be relied on.
void Shell::Repaint() {
    PaintNavigationBar();
    PaintMenuBar();
    PaintSipButton();
    PaintInputPanel();
    PaintStartMenu();
    device_.DamageScreen({0, 0, device_.ScreenSize().cx, device_.ScreenSize().cy});
}

// Lays the bar out from right to left while drawing it: ok, clock, icons, title. The clockLeft_
// and titleRight_ set here are what IconLeft and the stylus handler use afterwards, so the order
// matters.
void Shell::PaintNavigationBar() {
    ce::PixelView v = device_.SurfaceOf(navBar_);
    if (v.empty())
        return;
    const RECT all = Local(kNavigationBarRect);
    Fill(v, all, kNavBlue);
    Fill(v, {0, all.bottom - 1, all.right, all.bottom}, kBlack);
    const int textTop = (all.bottom - bold_.Height()) / 2;
    const int clockWidth = regular_.Width(shownClock_);
    const int right = shownDone_ != nullptr ? kDoneButtonRect.left : all.right;
    // The clock is drawn right-aligned, but the icons start from clockLeft_, which allows for
    // kClockRoom. With right at 240 and a clock 26 wide, the text starts at 208 and clockLeft_ is
    // 202; a clock 40 wide puts both at 194.
    const int clockLeft = right - 6 - clockWidth;
    if (shownDone_ != nullptr) {
        // A round-cornered frame around "ok"; pressed, it fills.
        const RECT ok{kDoneButtonRect.left + 2, 4, kDoneButtonRect.right - 3, all.bottom - 5};
        // Two overlapping fills, each one pixel short in the other direction, leave out the four
        // corner pixels. The smaller blue fill then turns the white block into an outline.
        Fill(v, {ok.left + 1, ok.top, ok.right - 1, ok.bottom}, kWhite);
        Fill(v, {ok.left, ok.top + 1, ok.right, ok.bottom - 1}, kWhite);
        if (!donePressed_)
            Fill(v, {ok.left + 1, ok.top + 1, ok.right - 1, ok.bottom - 1}, kNavBlue);
        const std::u16string_view label = u"ok";
        bold_.Draw(v, ok.left + (ok.right - ok.left - bold_.Width(label)) / 2,
                   ok.top + (ok.bottom - ok.top - bold_.Height()) / 2, label,
                   donePressed_ ? kNavBlue : kWhite, ok);
    }
    // The icons keep their place whatever the time says and whether the
    // bar's face has loaded yet: a tap aimed at one never meets another.
    clockLeft_ = std::min(clockLeft, right - 6 - kClockRoom);
    regular_.Draw(v, clockLeft, (all.bottom - regular_.Height()) / 2, shownClock_, kWhite, all);
    int titleRight = clockLeft_ - 6;
    titleRight_ = titleRight;
    const int iconTop = (all.bottom - ce::NotifyIconSize) / 2;
    for (std::size_t i = 0; i < icons_.size(); ++i) {
        const int left = IconLeft(i);
        if (left < 0)
            break;
        // Moved before the picture is looked at, so the title also keeps clear of an icon that has
        // none.
        titleRight = left - 4;
        titleRight_ = titleRight;
        if (!icons_[i].hasPixels)
            continue;
        for (int y = 0; y < ce::NotifyIconSize; ++y)
            for (int x = 0; x < ce::NotifyIconSize; ++x) {
                const std::uint32_t p =
                    icons_[i].pixels[static_cast<std::size_t>(y) * ce::NotifyIconSize + x];
                // The top byte only says whether a pixel is drawn: zero leaves the bar showing,
                // and anything else covers it fully, with no blending.
                if (p >> 24)
                    v.row(iconTop + y)[left + x] = p & 0x00FFFFFFu;
            }
    }
    std::u16string title = shownTitle_.empty() ? std::u16string(u"Today") : shownTitle_;
    bold_.Draw(v, 6, textTop, title, kWhite, {0, 0, titleRight, all.bottom});
    device_.Damage(navBar_, all);
}

void Shell::PaintMenuBar() {
    ce::PixelView v = device_.SurfaceOf(menuBar_);
    if (v.empty())
        return;
    const RECT all = Local(kMenuBarRect);
    Fill(v, all, kMenuGrey);
    Fill(v, {0, 0, all.right, 1}, kEdgeDark);
    Fill(v, {0, 1, all.right, 2}, kWhite);
    if (const MenuBarEntry* m = ShownMenuBar()) {
        const std::vector<RECT> rects = ButtonRects(m->bar);
        // Follows the rectangles, not the buttons, since those that did not fit have none.
        for (std::size_t i = 0; i < rects.size(); ++i) {
            const RECT& r = rects[i];
            const ce::MenuBarButton& b = m->bar.buttons[i];
            const bool pressed = pressedButton_ == static_cast<int>(i);
            if (pressed)
                Fill(v, r, kBlack);
            Fill(v, {r.right - 1, r.top + 3, r.right, r.bottom - 3}, kEdgeDark);
            // A disabled label is drawn in the edge's dark grey. It can never be the pressed one,
            // because MenuBarStylus gives -1 for it.
            const std::uint32_t ink = pressed ? kWhite : b.enabled ? kBlack : kEdgeDark;
            regular_.Draw(v, r.left + (r.right - r.left - regular_.Width(b.label)) / 2,
                          r.top + (r.bottom - r.top - regular_.Height()) / 2, b.label, ink, r);
        }
    }
    device_.Damage(menuBar_, all);
}

void Shell::PaintSipButton() {
    ce::PixelView v = device_.SurfaceOf(sip_);
    if (v.empty())
        return;
    const RECT all = Local(kSipButtonRect);
    Fill(v, all, kMenuGrey);
    Fill(v, {0, 0, all.right, 1}, kEdgeDark);
    Fill(v, {0, 1, all.right, 2}, kWhite);
    // A small keyboard: a frame with two rows of keys and a space bar.
    const RECT kb{8, 8, 28, 20};
    // Black with a white fill one pixel smaller on top leaves a one-pixel frame.
    Fill(v, kb, kBlack);
    Fill(v, {kb.left + 1, kb.top + 1, kb.right - 1, kb.bottom - 1}, kWhite);
    // The keys are 2 by 2 pixels, 3 apart: x runs 10, 13, 16, 19, 22, and the next would pass the
    // inner edge at 26. The rows start at y 10 and 13.
    for (int row = 0; row < 2; ++row)
        for (int x = kb.left + 2; x + 2 <= kb.right - 2; x += 3)
            Fill(v, {x, kb.top + 2 + row * 3, x + 2, kb.top + 4 + row * 3}, kBlack);
    Fill(v, {kb.left + 5, kb.bottom - 3, kb.right - 5, kb.bottom - 2}, kBlack);
    device_.Damage(sip_, all);
}

// Paints only the part asked for. The date is placed from the whole band but clipped to the
// overlap, so a repaint of y 30 to 40 redraws that slice of the text in line with the rest.
void Shell::PaintToday(ce::PixelView screen, const RECT& area) {
    Fill(screen, area, kWhite);
    const RECT band{0, 26, 240, 50};
    RECT part{std::max(area.left, band.left), std::max(area.top, band.top),
              std::min(area.right, band.right), std::min(area.bottom, band.bottom)};
    if (part.right > part.left && part.bottom > part.top) {
        Fill(screen, part, kTodayBand);
        regular_.Draw(screen, 8, band.top + (band.bottom - band.top - regular_.Height()) / 2,
                      shownDate_, kBlack, part);
    }
}

// --- the Start menu ---

namespace {

// The layer's menu look, from the same system colours.
std::uint32_t SysColour(int index) {
    // A COLORREF keeps red in the lowest byte and the surfaces keep blue there, so the two change
    // places: 0x009C4A10 becomes 0x00104A9C.
    const COLORREF c = GetSysColor(index);
    return (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

constexpr LONG kStartMenuTop = kNavigationBarRect.bottom;
// Rows that fit between the navigation bar and the menu bar, inside the frame.
constexpr std::size_t kStartMenuRows =
    static_cast<std::size_t>((kMenuBarRect.top - kStartMenuTop - 2) / ce::ui::MenuItemHeight);
constexpr std::u16string_view kEmptyStartMenu = u"(Empty)";

} // namespace

// The folders are only stored here and are read when the menu next opens. The starter gets a
// shortcut's program and returns false if it could not start it.
void Shell::SetStartMenu(std::vector<std::string> folders, ProgramStarter start) {
    startFolders_ = std::move(folders);
    start_ = std::move(start);
}

RECT Shell::StartMenuRow(std::size_t row) const {
    const ce::PixelView v = device_.SurfaceOf(startMenu_);
    // Row 0 starts at 1, below the frame line. The width is taken from the live surface, and the
    // right edge never falls below 1 even if that is empty.
    const LONG top = 1 + static_cast<LONG>(row) * ce::ui::MenuItemHeight;
    return {1, top, std::max(v.width - 1, 1), top + ce::ui::MenuItemHeight};
}

int Shell::StartMenuRowAt(LPARAM lParam) const {
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    // Goes by the shortcuts alone, so the "(Empty)" row is never found and cannot be lit or
    // chosen.
    for (std::size_t i = 0; i < startItems_.size(); ++i) {
        const RECT r = StartMenuRow(i);
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return static_cast<int>(i);
    }
    return -1;
}

// The menu drops below the Start place, one row per shortcut, as wide as the
// widest name; it holds the stylus so that a tap anywhere else closes it.
void Shell::OpenStartMenu() {
    // The menu is always made under the same handle, so an earlier one has to be gone before it is
    // created again.
    CloseStartMenu();
    // Read afresh at each opening, so shortcuts added or removed since show up. Those beyond the
    // rows that fit are cut, as the menu does not scroll.
    startItems_ = StartMenuShortcuts(startFolders_);
    if (startItems_.size() > kStartMenuRows)
        startItems_.resize(kStartMenuRows);
    LONG width = ce::ui::MenuMinWidth;
    for (const StartShortcut& s : startItems_)
        width = std::max<LONG>(width, menuFont_.Width(ce::Utf8ToUtf16(s.name)) +
                                          2 * ce::ui::MenuTextMargin);
    if (startItems_.empty())
        width =
            std::max<LONG>(width, menuFont_.Width(kEmptyStartMenu) + 2 * ce::ui::MenuTextMargin);
    // The 2 is for the frame line on either side; a long name is clipped once the menu is as wide
    // as the screen.
    width = std::min<LONG>(width + 2, device_.ScreenSize().cx);
    // At least one row, so that "(Empty)" has somewhere to stand.
    const LONG rows = static_cast<LONG>(std::max<std::size_t>(startItems_.size(), 1));
    startMenu_ = ce::MakeWindowHandle(connection_, 5);
    ce::TopLevelAttributes a;
    a.className = kStartMenuClass;
    a.rect = {0, kStartMenuTop, width, kStartMenuTop + rows * ce::ui::MenuItemHeight + 2};
    a.style = WS_POPUP | WS_VISIBLE;
    a.exStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
    a.pid = static_cast<int>(::getpid());
    device_.CreateTopLevel(connection_, startMenu_, a);
    startHot_ = -1;
    startPenDown_ = false;
    escapeClosed_ = false;
    // Besides bringing in taps outside the menu, the capture is how RefreshBars tells that it may
    // stay open; without it the next refresh would close it.
    device_.SetCapture(connection_, startMenu_);
    PaintStartMenu();
}

void Shell::CloseStartMenu() {
    if (startMenu_ == nullptr)
        return;
    // The member is cleared before the device is called, so if that leads back here the menu
    // already counts as closed and is not destroyed twice.
    const HWND menu = std::exchange(startMenu_, nullptr);
    device_.ReleaseCapture(connection_);
    device_.DestroyTopLevel(connection_, menu);
    startItems_.clear();
    startHot_ = -1;
    startPenDown_ = false;
}

void Shell::StartMenuStylus(const ce::Event& e) {
    const int row = StartMenuRowAt(e.lParam);
    const ce::PixelView v = device_.SurfaceOf(startMenu_);
    const int x = GET_X_LPARAM(e.lParam), y = GET_Y_LPARAM(e.lParam);
    const bool inside = x >= 0 && y >= 0 && x < v.width && y < v.height;
    switch (e.message) {
    case WM_LBUTTONDOWN:
        if (!inside) {
            CloseStartMenu(); // a tap outside closes it, and goes no further
            return;
        }
        // The menu opens as the pen leaves the title, so moves and a pen up count only after a pen
        // down inside the menu itself.
        startPenDown_ = true;
        break;
    case WM_MOUSEMOVE:
        if (!startPenDown_)
            return;
        break;
    case WM_LBUTTONUP:
        if (!startPenDown_)
            return;
        startPenDown_ = false;
        if (row >= 0) {
            // A copy, because closing the menu clears startItems_ and a reference would dangle.
            // The menu is gone before the program starts, so it does not cover the program's first
            // window.
            const std::string program = startItems_[static_cast<std::size_t>(row)].program;
            CloseStartMenu();
            if (!start_ || !start_(program))
                std::fprintf(stderr, "ce-device: %s cannot be run\n", program.c_str());
            return;
        }
        // A pen up inside the menu or outside it, but on no row, leaves the menu open; the code
        // below only removes the highlight.
        break;
    default:
        return;
    }
    if (row != startHot_) {
        startHot_ = row;
        PaintStartMenu();
    }
}

// True keeps the key from the program in front. While the menu is open that is every key. Esc down
// closes the menu and sets escapeClosed_, and the Esc up that follows is taken as well, so the
// program never sees a release without its press.
bool Shell::TakeKey(UINT virtualKey, bool down) {
    if (startMenu_ != nullptr) {
        if (down && virtualKey == VK_ESCAPE) {
            CloseStartMenu();
            escapeClosed_ = true;
        }
        return true;
    }
    // The rest of the Esc that closed the menu is the menu's too; any other
    // key is the program's again.
    const bool rest = escapeClosed_ && virtualKey == VK_ESCAPE && !down;
    escapeClosed_ = false;
    return rest;
}

bool Shell::TakeTyping(std::u16string_view text) {
    // The escape character comes between the key's down and up, when the menu is already closed,
    // so the flag has to catch it. It is not cleared here because the key up still needs it.
    return startMenu_ != nullptr || (escapeClosed_ && text == u"\x1b");
}

void Shell::PaintStartMenu() {
    ce::PixelView v = device_.SurfaceOf(startMenu_);
    if (v.empty())
        return;
    const RECT all{0, 0, v.width, v.height};
    // The whole surface takes the frame colour and all but a one-pixel border is painted over.
    Fill(v, all, SysColour(COLOR_WINDOWFRAME));
    Fill(v, {1, 1, all.right - 1, all.bottom - 1}, SysColour(COLOR_MENU));
    auto row = [&](std::size_t i, std::u16string_view text, bool enabled) {
        const RECT r = StartMenuRow(i);
        const bool hot = static_cast<int>(i) == startHot_;
        if (hot)
            Fill(v, r, SysColour(COLOR_HIGHLIGHT));
        const std::uint32_t ink = SysColour(!enabled ? COLOR_GRAYTEXT
                                            : hot    ? COLOR_HIGHLIGHTTEXT
                                                     : COLOR_MENUTEXT);
        // The text is kept inside the margins, while the highlight above fills the row from frame
        // to frame.
        const RECT clip{r.left + ce::ui::MenuTextMargin, r.top, r.right - ce::ui::MenuTextMargin,
                        r.bottom};
        menuFont_.Draw(v, clip.left, r.top + (r.bottom - r.top - menuFont_.Height()) / 2, text, ink,
                       clip);
    };
    for (std::size_t i = 0; i < startItems_.size(); ++i)
        row(i, ce::Utf8ToUtf16(startItems_[i].name), true);
    if (startItems_.empty())
        row(0, kEmptyStartMenu, false);
    device_.Damage(startMenu_, all);
}

} // namespace device
