#include "device/server/presenter.h"

#include "platform/kernel/utf.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <poll.h>

namespace device {

namespace {

// Fills a rectangle of a 32-bit surface.
void Fill(SDL_Surface* s, const SDL_Rect& r) {
    if (r.w > 0 && r.h > 0)
        SDL_FillRect(s, &r, SDL_MapRGB(s->format, 0, 0, 0));
}

// SDL's input-method support asks the session's message bus for one; where
// the desktop has no session bus, the bus library would start a bus daemon
// just for that question (a tenth of a second, and a daemon left behind).
// Without a bus there is no input method to find: say so for the question
// only, so that programs the device starts later see the environment as it was.
bool InitVideo(std::string* error) {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const bool noBus = !bus || !*bus;
    if (noBus)
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    const bool ok = SDL_Init(SDL_INIT_VIDEO) == 0;
    if (!ok && error)
        *error = SDL_GetError();
    if (noBus)
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    return ok;
}

} // namespace

std::unique_ptr<Presenter> Presenter::Open(Server& server, int scale, std::string* error) {
    auto p = OpenDetached(server, scale, error);
    if (p)
        p->Attach();
    return p;
}

void Presenter::Attach() {
    ReadDesktopClipboard();
    server_.SetPresentation(this);
}

std::unique_ptr<Presenter> Presenter::OpenDetached(Server& server, int scale, std::string* error) {
    // The window is the screen's picture, not a document: let the desktop's
    // screen saver and compositor do as they like.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Ctrl+C and SIGTERM are the device's to handle (they switch it off).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (!InitVideo(error))
        return nullptr;
    std::unique_ptr<Presenter> p(new Presenter(server));
    const SIZE screen = server.device().ScreenSize();
    if (scale <= 0) {
        SDL_Rect usable{0, 0, 0, 0};
        SDL_GetDisplayUsableBounds(0, &usable);
        scale = DefaultScale(screen, usable.w, usable.h);
    }
    p->window_ = SDL_CreateWindow("ce-device", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  screen.cx * scale, screen.cy * scale,
                                  SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (!p->window_ || !SDL_GetWindowSurface(p->window_)) {
        if (error)
            *error = SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(p->window_, screen.cx, screen.cy);
    p->Resized();
    SDL_StartTextInput();
    return p;
}

Presenter::~Presenter() {
    server_.SetPresentation(nullptr);
    if (window_)
        SDL_DestroyWindow(window_);
    SDL_Quit();
}

void Presenter::Resized() {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (SDL_Surface* s = SDL_GetWindowSurface(window_)) {
        w = s->w;
        h = s->h;
    }
    view_ = FitScreen(server_.device().ScreenSize(), w, h);
}

// Nearest-neighbour by whole numbers: each screen pixel becomes a square of
// scale x scale window pixels, each screen row is widened once and copied
// for the rest of its square.
bool Presenter::Draw(const RECT& screenRect) {
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (!s || s->format->BytesPerPixel != 4)
        return false;
    ce::PixelView screen = server_.device().Screen();
    RECT r = RectIntersect(screenRect, {0, 0, screen.width, screen.height});
    if (RectEmpty(r))
        return true;
    const int k = view_.scale;
    const bool plain = s->format->Rmask == 0x00FF0000u && s->format->Gmask == 0x0000FF00u &&
                       s->format->Bmask == 0x000000FFu;
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0)
        return false;
    const int width = (r.right - r.left) * k;
    for (int y = r.top; y < r.bottom; ++y) {
        const int wy = view_.top + y * k;
        if (wy >= s->h)
            break;
        auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) +
                                                     static_cast<std::ptrdiff_t>(wy) * s->pitch) +
                    view_.left + r.left * k;
        const int room = std::min(width, s->w - (view_.left + r.left * k));
        if (room <= 0)
            break;
        const std::uint32_t* in = screen.row(y) + r.left;
        std::uint32_t* o = out;
        for (int x = 0; x < room; x += k) {
            const std::uint32_t px = in[x / k];
            const std::uint32_t v =
                plain ? px | s->format->Amask
                      : SDL_MapRGB(s->format, (px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
            for (int j = 0, n = std::min(k, room - x); j < n; ++j)
                *o++ = v;
        }
        for (int j = 1; j < k && wy + j < s->h; ++j)
            std::memcpy(reinterpret_cast<std::uint8_t*>(out) +
                            static_cast<std::ptrdiff_t>(j) * s->pitch,
                        out, static_cast<std::size_t>(room) * 4);
    }
    if (SDL_MUSTLOCK(s))
        SDL_UnlockSurface(s);
    return true;
}

void Presenter::Present(const RECT& screenRect) {
    if (!Draw(screenRect))
        return;
    const RECT r = RectIntersect(
        screenRect, {0, 0, server_.device().ScreenSize().cx, server_.device().ScreenSize().cy});
    const int k = view_.scale;
    SDL_Rect out{view_.left + r.left * k, view_.top + r.top * k, (r.right - r.left) * k,
                 (r.bottom - r.top) * k};
    if (out.w > 0 && out.h > 0)
        SDL_UpdateWindowSurfaceRects(window_, &out, 1);
}

void Presenter::Redraw() {
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (!s)
        return;
    const SIZE screen = server_.device().ScreenSize();
    const RECT p = view_.Picture(screen);
    Fill(s, {0, 0, s->w, p.top});
    Fill(s, {0, p.bottom, s->w, s->h - p.bottom});
    Fill(s, {0, p.top, p.left, p.bottom - p.top});
    Fill(s, {p.right, p.top, s->w - p.right, p.bottom - p.top});
    Draw({0, 0, screen.cx, screen.cy});
    SDL_UpdateWindowSurface(window_);
}

bool Presenter::Capture(std::vector<std::uint32_t>& pixels, int& width, int& height) {
    // The window as it shows the screen now.
    Redraw();
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (!s || s->format->BytesPerPixel != 4)
        return false;
    const RECT p = RectIntersect(view_.Picture(server_.device().ScreenSize()), {0, 0, s->w, s->h});
    width = p.right - p.left;
    height = p.bottom - p.top;
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0)
        return false;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(s->pixels) +
            static_cast<std::ptrdiff_t>(p.top + y) * s->pitch);
        for (int x = 0; x < width; ++x) {
            Uint8 r = 0, g = 0, b = 0;
            SDL_GetRGB(row[p.left + x], s->format, &r, &g, &b);
            pixels[static_cast<std::size_t>(y) * width + x] =
                std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b;
        }
    }
    if (SDL_MUSTLOCK(s))
        SDL_UnlockSurface(s);
    return true;
}

void Presenter::ClipboardChanged(std::u16string_view text) {
    lastClipboard_ = ce::Utf16ToUtf8(text);
    SDL_SetClipboardText(lastClipboard_.c_str());
}

// The desktop does not always tell when its clipboard changes, so it is read
// when it matters: when the window gains the focus and before a program reads
// the handheld's clipboard. Only a new, non-empty text replaces the
// handheld's: an empty desktop clipboard (its owner went) keeps what was there.
void Presenter::ReadDesktopClipboard() {
    if (!SDL_HasClipboardText())
        return;
    char* text = SDL_GetClipboardText();
    if (!text)
        return;
    if (*text && lastClipboard_ != text) {
        lastClipboard_ = text;
        server_.DesktopClipboard(ce::Utf8ToUtf16(text));
    }
    SDL_free(text);
}

void Presenter::Handle(const SDL_Event& e) {
    Device& d = server_.device();
    switch (e.type) {
    case SDL_QUIT:
        server_.Shutdown(); // the window closed: the handheld is switched off
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT && pen_.Press(view_, e.button.x, e.button.y))
            SDL_CaptureMouse(SDL_TRUE);
        break;
    case SDL_MOUSEMOTION:
        pen_.Move(view_, e.motion.x, e.motion.y);
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && pen_.Release(view_, e.button.x, e.button.y))
            SDL_CaptureMouse(SDL_FALSE);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        KeyMapping k = MapDesktopKey(e.key.keysym.sym);
        if (k.virtualKey == 0)
            break;
        const bool down = e.type == SDL_KEYDOWN;
        d.Key(k.virtualKey, down);
        if (down && k.character)
            d.Type(std::u16string_view(&k.character, 1));
        break;
    }
    case SDL_TEXTINPUT:
        d.Type(ce::Utf8ToUtf16(e.text.text));
        break;
    case SDL_CLIPBOARDUPDATE:
        ReadDesktopClipboard();
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            Resized();
            Redraw();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            Redraw();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            ReadDesktopClipboard();
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

// The X server's connection, to sleep on together with the device's sockets;
// -1 where SDL gives none.
int Presenter::DesktopFd() const {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11)
        return ConnectionNumber(info.info.x11.display);
#endif
    return -1;
}

void Presenter::Run() {
    const int desktop = DesktopFd();
    server_.Compose();
    server_.device().TakeUnpresented();
    Redraw();
    while (!server_.QuitRequested()) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            Handle(e);
        server_.Process(0);
        server_.Compose();
        RECT changed = server_.device().TakeUnpresented();
        if (!RectEmpty(changed))
            Present(changed);
        if (server_.QuitRequested())
            break;
        // Drawing talks to the X server, which may bring events along: take
        // them in before sleeping, or they would wait for the next wake-up.
        SDL_PumpEvents();
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
            continue;
        int timeout = server_.NextTimeoutMs();
        // Without the desktop's descriptor its events can only be fetched.
        if (desktop < 0)
            timeout = timeout < 0 ? 10 : std::min(timeout, 10);
        pollfd p[2] = {{server_.PollFd(), POLLIN, 0}, {desktop, POLLIN, 0}};
        ::poll(p, desktop < 0 ? 1 : 2, timeout);
    }
}

} // namespace device
