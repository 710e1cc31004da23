#pragma once
// The desktop window itself, on SDL2 without any 3D renderer: the screen is
// enlarged by a whole number with nearest-neighbour into the window's own
// surface (shared-memory images on X11), and only the changed rectangle goes
// out. The left mouse button is the stylus, the keyboard goes to the
// foreground window, the clipboard is shared both ways. One thread: it sleeps
// on the desktop's connection and the device's sockets together.

#include "device/server/desktop_pen.h"
#include "device/server/desktop_window.h"
#include "device/server/key_mapping.h"
#include "device/server/viewport.h"

#include <memory>
#include <string>

union SDL_Event;
struct SDL_Window;

namespace device {

class Presenter final : public DesktopWindow {
public:
    // Opens the window; nullptr (with `error`) when there is no display.
    // scale 0: the largest that fits the desktop, at least 2.
    static std::unique_ptr<Presenter> Open(Server& server, int scale, std::string* error);
    // The same without taking the device's side yet (Attach does): safe on
    // another thread while the device's own thread serves programs.
    static std::unique_ptr<Presenter> OpenDetached(Server& server, int scale, std::string* error);
    ~Presenter() override;
    void Attach() override;

    int scale() const { return view_.scale; }
    const Viewport& viewport() const { return view_; }
    // Puts a changed part of the screen into the window.
    void Present(const RECT& screenRect);
    // Draws the whole window again (the screen and the bars around it).
    void Redraw();
    void Run() override;

    void ClipboardChanged(std::u16string_view text) override;
    void ReadDesktopClipboard() override;
    bool Capture(std::vector<std::uint32_t>& pixels, int& width, int& height) override;

    // Handles one desktop event; public for tests that feed events by hand.
    void Handle(const SDL_Event& e);

private:
    explicit Presenter(Server& server) : server_(server) {}
    void Resized();
    bool Draw(const RECT& screenRect);
    int DesktopFd() const;

    Server& server_;
    SDL_Window* window_ = nullptr;
    Viewport view_;
    DesktopPen pen_{server_.device()};
    std::string lastClipboard_;
};

} // namespace device
