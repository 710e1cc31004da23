#pragma once
// The device's screen in a desktop window: SDL2, the 240 x 320 screen enlarged
// by a whole number with nearest-neighbour, the left mouse button as the stylus,
// the keyboard to the foreground window, the clipboard shared both ways.

#include "device/server/server.h"

#include <memory>
#include <string>

union SDL_Event;
struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace device {

class Presenter final : public Presentation {
public:
    // Opens the window; nullptr (with `error`) when there is no display.
    // scale 0: the largest that fits the desktop, at least 2.
    static std::unique_ptr<Presenter> Open(Server& server, int scale, std::string* error);
    ~Presenter() override;

    int scale() const { return scale_; }
    // Shows the screen as it is now.
    void Present();
    // Runs until the server is asked to quit or the window is closed.
    void Run();

    void ClipboardChanged(std::u16string_view text) override;
    bool Capture(std::vector<std::uint32_t>& pixels, int& width, int& height) override;

    // Handles one desktop event; public for tests that feed events by hand.
    void Handle(const SDL_Event& e);

private:
    explicit Presenter(Server& server) : server_(server) {}
    void Render();

    Server& server_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int scale_ = 2;
    bool penDown_ = false;
    std::string lastClipboard_;
    std::uint32_t wakeEvent_ = 0;
};

// Whether a desktop window can be tried at all (a display is named, or an SDL
// video driver is chosen explicitly).
bool DisplayAvailable();

// The virtual key of a desktop key, and the character the handheld's keyboard
// makes with it when the desktop sends no text for it (Return, Backspace...).
struct KeyMapping {
    unsigned virtualKey = 0;
    char16_t character = 0;
};
KeyMapping MapDesktopKey(int sdlKeycode);

} // namespace device
