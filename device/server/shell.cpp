#include "device/server/shell.h"

#include "platform/messages.h"

#include <algorithm>
#include <chrono>
#include <unistd.h>

namespace device {

namespace {

constexpr std::uint32_t kNavBlue = 0x00104A9C;
constexpr std::uint32_t kWhite = 0x00FFFFFF;
constexpr std::uint32_t kMenuGrey = 0x00D6D3CE;
constexpr std::uint32_t kEdgeDark = 0x00808080;
constexpr std::uint32_t kBlack = 0x00000000;
constexpr std::uint32_t kTodayBand = 0x00D8E4F8;

void Fill(ce::PixelView v, RECT r, std::uint32_t rgb) {
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, v.width);
    r.bottom = std::min<LONG>(r.bottom, v.height);
    for (int y = r.top; y < r.bottom; ++y)
        std::fill(v.row(y) + r.left, v.row(y) + r.right, rgb);
}

std::u16string Widen(const char* s) {
    std::u16string out;
    for (; *s; ++s)
        out.push_back(static_cast<unsigned char>(*s));
    return out;
}

RECT Local(const RECT& r) { return {0, 0, r.right - r.left, r.bottom - r.top}; }

} // namespace

Shell::Shell(Device& device, std::function<std::time_t()> now)
    : device_(device), now_(std::move(now)), bold_("Tahoma", 12, true), regular_("Tahoma", 11, false) {
    if (!now_)
        now_ = [] { return std::time(nullptr); };
    connection_ = device_.Connect(this, static_cast<int>(::getpid()));
    auto make = [&](std::uint32_t index, const char16_t* cls, const RECT& rect) {
        HWND h = ce::MakeWindowHandle(connection_, index);
        ce::TopLevelAttributes a;
        a.className = cls;
        a.rect = rect;
        a.style = WS_POPUP | WS_VISIBLE;
        a.exStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
        a.pid = static_cast<int>(::getpid());
        device_.CreateTopLevel(connection_, h, a);
        return h;
    };
    navBar_ = make(1, kNavigationBarClass, kNavigationBarRect);
    menuBar_ = make(2, kMenuBarClass, kMenuBarRect);
    sip_ = make(3, kSipButtonClass, kSipButtonRect);
    device_.SetDesktopPainter([this](ce::PixelView screen, const RECT& area) { PaintToday(screen, area); });
    PaintMenuBar();
    PaintSipButton();
    Refresh();
}

Shell::~Shell() { device_.Disconnect(connection_); }

bool Shell::Deliver(const ce::Event& e) {
    // The bars take the stylus so that it does not fall through to the Today
    // screen; on the navigation bar the notification icons answer it.
    if (e.hwnd != navBar_)
        return true;
    if (e.message == WM_LBUTTONDOWN) {
        const int x = GET_X_LPARAM(e.lParam), y = GET_Y_LPARAM(e.lParam);
        pressedIcon_.reset();
        for (std::size_t i = 0; i < icons_.size(); ++i) {
            const int left = IconLeft(i);
            if (left >= 0 && x >= left && x < left + ce::NotifyIconSize && y >= 0 && y < kNavigationBarRect.bottom) {
                pressedIcon_ = i;
                if (icons_[i].callback)
                    device_.Post(icons_[i].hwnd, icons_[i].callback, icons_[i].id, WM_LBUTTONDOWN);
            }
        }
    } else if (e.message == WM_LBUTTONUP && pressedIcon_) {
        // The pen comes up on the icon it went down on, wherever it is now.
        if (*pressedIcon_ < icons_.size() && icons_[*pressedIcon_].callback)
            device_.Post(icons_[*pressedIcon_].hwnd, icons_[*pressedIcon_].callback, icons_[*pressedIcon_].id,
                         WM_LBUTTONUP);
        pressedIcon_.reset();
    }
    return true;
}

int Shell::IconLeft(std::size_t index) const {
    const int left = clockLeft_ - 4 - static_cast<int>(index + 1) * (ce::NotifyIconSize + 2);
    return left < 40 ? -1 : left; // the title keeps some room
}

std::optional<RECT> Shell::NotifyIconRect(HWND hwnd, UINT id) const {
    for (std::size_t i = 0; i < icons_.size(); ++i) {
        if (icons_[i].hwnd == hwnd && icons_[i].id == id) {
            const int left = IconLeft(i);
            if (left < 0)
                return std::nullopt;
            const int top = (kNavigationBarRect.bottom - ce::NotifyIconSize) / 2;
            return RECT{left, top, left + ce::NotifyIconSize, top + ce::NotifyIconSize};
        }
    }
    return std::nullopt;
}

bool Shell::NotifyIcon(std::uint32_t connection, ce::NotifyIconAction action, const ce::NotifyIconData& icon) {
    auto it = std::find_if(icons_.begin(), icons_.end(),
                           [&](const TrayIcon& t) { return t.hwnd == icon.hwnd && t.id == icon.id; });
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
    device_.ConfigureTopLevel(connection_, sip_, {}, nullptr,
                              SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                                  (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

int Shell::MsUntilNextMinute() const {
    using namespace std::chrono;
    auto now = system_clock::now();
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 60000;
    return static_cast<int>(60000 - ms) + 5;
}

std::u16string Shell::ClockText() const {
    std::time_t t = now_();
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%H:%M", &tm);
    return Widen(buf);
}

void Shell::Refresh() {
    // An icon goes with its window.
    const std::size_t before = icons_.size();
    std::erase_if(icons_, [&](const TrayIcon& t) { return !device_.GetWindowInfo(t.hwnd).has_value(); });
    if (icons_.size() != before) {
        pressedIcon_.reset();
        PaintNavigationBar();
    }
    std::u16string title;
    if (auto info = device_.GetWindowInfo(device_.Foreground()))
        title = info->title;
    std::u16string clock = ClockText();
    if (title != shownTitle_ || clock != shownClock_ || navBar_ == nullptr) {
        shownTitle_ = title;
        shownClock_ = clock;
        PaintNavigationBar();
    }
    std::time_t t = now_();
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%A, %d %B %Y", &tm);
    std::u16string date = Widen(buf);
    if (date != shownDate_) {
        shownDate_ = date;
        device_.DamageScreen({0, 0, 240, 320});
    }
}

void Shell::PaintNavigationBar() {
    ce::PixelView v = device_.SurfaceOf(navBar_);
    if (v.empty())
        return;
    const RECT all = Local(kNavigationBarRect);
    Fill(v, all, kNavBlue);
    Fill(v, {0, all.bottom - 1, all.right, all.bottom}, kBlack);
    const int textTop = (all.bottom - bold_.Height()) / 2;
    const int clockWidth = regular_.Width(shownClock_);
    const int clockLeft = all.right - 6 - clockWidth;
    clockLeft_ = clockLeft;
    regular_.Draw(v, clockLeft, (all.bottom - regular_.Height()) / 2, shownClock_, kWhite, all);
    int titleRight = clockLeft - 6;
    const int iconTop = (all.bottom - ce::NotifyIconSize) / 2;
    for (std::size_t i = 0; i < icons_.size(); ++i) {
        const int left = IconLeft(i);
        if (left < 0)
            break;
        titleRight = left - 4;
        if (!icons_[i].hasPixels)
            continue;
        for (int y = 0; y < ce::NotifyIconSize; ++y)
            for (int x = 0; x < ce::NotifyIconSize; ++x) {
                const std::uint32_t p = icons_[i].pixels[static_cast<std::size_t>(y) * ce::NotifyIconSize + x];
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
    Fill(v, kb, kBlack);
    Fill(v, {kb.left + 1, kb.top + 1, kb.right - 1, kb.bottom - 1}, kWhite);
    for (int row = 0; row < 2; ++row)
        for (int x = kb.left + 2; x + 2 <= kb.right - 2; x += 3)
            Fill(v, {x, kb.top + 2 + row * 3, x + 2, kb.top + 4 + row * 3}, kBlack);
    Fill(v, {kb.left + 5, kb.bottom - 3, kb.right - 5, kb.bottom - 2}, kBlack);
    device_.Damage(sip_, all);
}

void Shell::PaintToday(ce::PixelView screen, const RECT& area) {
    Fill(screen, area, kWhite);
    const RECT band{0, 26, 240, 50};
    RECT part{std::max(area.left, band.left), std::max(area.top, band.top), std::min(area.right, band.right),
              std::min(area.bottom, band.bottom)};
    if (part.right > part.left && part.bottom > part.top) {
        Fill(screen, part, kTodayBand);
        regular_.Draw(screen, 8, band.top + (band.bottom - band.top - regular_.Height()) / 2, shownDate_, kBlack,
                      part);
    }
}

} // namespace device
