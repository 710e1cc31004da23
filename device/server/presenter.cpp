#include "device/server/presenter.h"

#include "platform/kernel/utf.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace device {

namespace {

int FloorDiv(int a, int b) {
    return static_cast<int>(std::floor(static_cast<double>(a) / b));
}

} // namespace

bool DisplayAvailable() {
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
        if (const char* s = std::getenv(v); s && *s)
            return true;
    return false;
}

KeyMapping MapDesktopKey(int k) {
    if (k >= SDLK_a && k <= SDLK_z)
        return {static_cast<unsigned>('A' + (k - SDLK_a)), 0};
    if (k >= SDLK_0 && k <= SDLK_9)
        return {static_cast<unsigned>('0' + (k - SDLK_0)), 0};
    if (k >= SDLK_F1 && k <= SDLK_F12)
        return {static_cast<unsigned>(0x70 + (k - SDLK_F1)), 0};
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9)
        return {static_cast<unsigned>(0x61 + (k - SDLK_KP_1)), 0};
    switch (k) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return {0x0D, u'\r'};
    case SDLK_BACKSPACE:
        return {0x08, u'\b'};
    case SDLK_TAB:
        return {0x09, u'\t'};
    case SDLK_ESCAPE:
        return {0x1B, 0x1B};
    case SDLK_SPACE:
        return {0x20, 0};
    case SDLK_PAGEUP:
        return {0x21, 0};
    case SDLK_PAGEDOWN:
        return {0x22, 0};
    case SDLK_END:
        return {0x23, 0};
    case SDLK_HOME:
        return {0x24, 0};
    case SDLK_LEFT:
        return {0x25, 0};
    case SDLK_UP:
        return {0x26, 0};
    case SDLK_RIGHT:
        return {0x27, 0};
    case SDLK_DOWN:
        return {0x28, 0};
    case SDLK_INSERT:
        return {0x2D, 0};
    case SDLK_DELETE:
        return {0x2E, 0};
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return {0x10, 0};
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return {0x11, 0};
    case SDLK_LALT:
    case SDLK_RALT:
        return {0x12, 0};
    case SDLK_KP_0:
        return {0x60, 0};
    case SDLK_KP_MULTIPLY:
        return {0x6A, 0};
    case SDLK_KP_PLUS:
        return {0x6B, 0};
    case SDLK_KP_MINUS:
        return {0x6D, 0};
    case SDLK_KP_PERIOD:
        return {0x6E, 0};
    case SDLK_KP_DIVIDE:
        return {0x6F, 0};
    case SDLK_SEMICOLON:
        return {0xBA, 0};
    case SDLK_EQUALS:
        return {0xBB, 0};
    case SDLK_COMMA:
        return {0xBC, 0};
    case SDLK_MINUS:
        return {0xBD, 0};
    case SDLK_PERIOD:
        return {0xBE, 0};
    case SDLK_SLASH:
        return {0xBF, 0};
    default:
        return {0, 0};
    }
}

std::unique_ptr<Presenter> Presenter::Open(Server& server, int scale, std::string* error) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        if (error)
            *error = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<Presenter> p(new Presenter(server));
    const SIZE screen = server.device().ScreenSize();
    if (scale <= 0) {
        SDL_Rect usable{0, 0, 0, 0};
        scale = 2;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
            // Leave room for the window's frame.
            int fit = std::min(usable.w / screen.cx, (usable.h - 48) / screen.cy);
            scale = std::max(fit, 2);
        }
    }
    p->scale_ = scale;
    p->window_ = SDL_CreateWindow("ce-device", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  screen.cx * scale, screen.cy * scale, SDL_WINDOW_SHOWN);
    if (p->window_)
        p->renderer_ = SDL_CreateRenderer(p->window_, -1, 0);
    if (p->window_ && !p->renderer_)
        p->renderer_ = SDL_CreateRenderer(p->window_, -1, SDL_RENDERER_SOFTWARE);
    if (p->renderer_)
        p->texture_ = SDL_CreateTexture(p->renderer_, SDL_PIXELFORMAT_RGB888,
                                        SDL_TEXTUREACCESS_STREAMING, screen.cx, screen.cy);
    if (!p->texture_) {
        if (error)
            *error = SDL_GetError();
        return nullptr;
    }
    p->wakeEvent_ = SDL_RegisterEvents(1);
    SDL_StartTextInput();
    if (SDL_HasClipboardText()) {
        if (char* text = SDL_GetClipboardText()) {
            p->lastClipboard_ = text;
            if (*text)
                server.DesktopClipboard(ce::Utf8ToUtf16(text));
            SDL_free(text);
        }
    }
    server.SetPresentation(p.get());
    return p;
}

Presenter::~Presenter() {
    server_.SetPresentation(nullptr);
    if (texture_)
        SDL_DestroyTexture(texture_);
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    if (window_)
        SDL_DestroyWindow(window_);
    SDL_Quit();
}

void Presenter::Render() {
    ce::PixelView s = server_.device().Screen();
    SDL_UpdateTexture(texture_, nullptr, s.pixels, s.stride * 4);
    SDL_RenderClear(renderer_);
    SDL_Rect dst{0, 0, s.width * scale_, s.height * scale_};
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
}

void Presenter::Present() {
    Render();
    SDL_RenderPresent(renderer_);
}

bool Presenter::Capture(std::vector<std::uint32_t>& pixels, int& width, int& height) {
    ce::PixelView s = server_.device().Screen();
    width = s.width * scale_;
    height = s.height * scale_;
    pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    Render();
    SDL_Rect all{0, 0, width, height};
    bool ok = SDL_RenderReadPixels(renderer_, &all, SDL_PIXELFORMAT_RGB888, pixels.data(),
                                   width * 4) == 0;
    SDL_RenderPresent(renderer_);
    return ok;
}

void Presenter::ClipboardChanged(std::u16string_view text) {
    lastClipboard_ = ce::Utf16ToUtf8(text);
    SDL_SetClipboardText(lastClipboard_.c_str());
}

void Presenter::Handle(const SDL_Event& e) {
    Device& d = server_.device();
    switch (e.type) {
    case SDL_QUIT:
        server_.Shutdown(); // the window closed: the handheld is switched off
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT && !penDown_) {
            penDown_ = true;
            SDL_CaptureMouse(SDL_TRUE);
            d.StylusDown(FloorDiv(e.button.x, scale_), FloorDiv(e.button.y, scale_));
        }
        break;
    case SDL_MOUSEMOTION:
        // A stylus has no hover: only a pen on the glass moves.
        if (penDown_)
            d.StylusMove(FloorDiv(e.motion.x, scale_), FloorDiv(e.motion.y, scale_));
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && penDown_) {
            penDown_ = false;
            SDL_CaptureMouse(SDL_FALSE);
            d.StylusUp(FloorDiv(e.button.x, scale_), FloorDiv(e.button.y, scale_));
        }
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
        if (char* text = SDL_GetClipboardText()) {
            if (lastClipboard_ != text) {
                lastClipboard_ = text;
                server_.DesktopClipboard(ce::Utf8ToUtf16(text));
            }
            SDL_free(text);
        }
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED)
            Present();
        break;
    default:
        break;
    }
}

void Presenter::Run() {
    // The sockets are watched by a thread that only wakes this one: the device
    // itself stays on this thread, and an idle device sleeps in both.
    std::mutex m;
    std::condition_variable cv;
    bool armed = true;
    std::atomic<bool> stop{false};
    const int stopFd = ::eventfd(0, EFD_CLOEXEC);
    std::thread watcher([&] {
        for (;;) {
            pollfd p[2] = {{server_.PollFd(), POLLIN, 0}, {stopFd, POLLIN, 0}};
            if (::poll(p, 2, -1) < 0)
                continue;
            if (stop || (p[1].revents & POLLIN))
                return;
            // Disarmed before the wake-up goes out, so that the main thread's
            // re-arming can never come first and be lost.
            {
                std::lock_guard lock(m);
                armed = false;
            }
            SDL_Event wake{};
            wake.type = wakeEvent_;
            SDL_PushEvent(&wake);
            std::unique_lock lock(m);
            cv.wait(lock, [&] { return armed || stop.load(); });
            if (stop)
                return;
        }
    });

    Present();
    while (!server_.QuitRequested()) {
        SDL_Event e;
        int timeout = server_.NextTimeoutMs();
        bool got = SDL_WaitEventTimeout(&e, timeout < 0 ? 60000 : timeout) != 0;
        bool socketsReady = false;
        while (got) {
            if (e.type == wakeEvent_)
                socketsReady = true;
            else
                Handle(e);
            got = SDL_PollEvent(&e) != 0;
        }
        server_.Process(0);
        if (socketsReady) {
            std::lock_guard lock(m);
            armed = true;
            cv.notify_one();
        }
        if (!RectEmpty(server_.Compose()))
            Present();
    }
    stop = true;
    std::uint64_t one = 1;
    [[maybe_unused]] auto w = ::write(stopFd, &one, sizeof one);
    {
        std::lock_guard lock(m);
        cv.notify_one();
    }
    watcher.join();
    ::close(stopFd);
}

} // namespace device
