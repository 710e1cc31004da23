#pragma once
// An X server of a test's or benchmark's own (Xvfb), and what they need to
// see of it: where a window is, the pixels the server holds, its clipboard
// (through xclip). Nothing here is shared between tests: each starts its own
// server on a display number the server picks.

#include "device/automation/automation.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

namespace xtest {

struct Place {
    unsigned long window = 0;
    int x = 0, y = 0, width = 0, height = 0; // on the root window
};

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels; // 0x00RRGGBB, top row first
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

class XServer {
public:
    // Starts Xvfb with one screen (and these options of its own, such as an
    // extension turned off); nullptr (with why) when there is none to run.
    static std::unique_ptr<XServer> Start(std::string* why, int width = 1280, int height = 1024,
                                          const std::vector<std::string>& options = {});
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // ":N", for DISPLAY.
    const std::string& name() const { return name_; }
    // A device that shows its screen in a window on this server, at a scale.
    automation::DeviceStartOptions WindowedDevice(int scale = 2) const {
        automation::DeviceStartOptions o;
        o.headless = false;
        o.extraArgs = {"--scale", std::to_string(scale)};
        o.environment = {{"DISPLAY", name_}};
        return o;
    }

    // The first top-level window whose name is `title`.
    std::optional<Place> FindWindow(const std::string& title);
    bool Mapped(unsigned long window);
    // The windows shown right on the root (every program's, without a
    // window manager), bottom first.
    std::vector<Place> MappedTopLevels();
    // What the server shows in a part of the screen (nullopt past its edges).
    std::optional<Image> Grab(int x, int y, int width, int height);
    // As a person dragging the window's corner would, moved to the screen's
    // corner (there is no window manager: the window takes both at once).
    void Resize(unsigned long window, int width, int height);

    // A click of the left button at a point of a window, as the server would
    // deliver a person's (sent to the window; nothing moves the pointer).
    void Click(unsigned long window, int x, int y);

    // A key pressed and released on a window, by its keysym, with Shift held
    // when asked (sent to the window, as the server delivers a person's).
    void Key(unsigned long window, unsigned long keysym, bool shift = false);

    // What other clients can do to a window: destroy it (xdotool windowclose),
    // or cut its client off the server (xdotool windowkill).
    void DestroyWindow(unsigned long window);
    void KillClient(unsigned long window);
    // Another client asks for the clipboard and is gone, window and all,
    // before the owner can answer. False when it could not ask.
    bool AskClipboardAndLeave(const std::string& target);
    // The server killed, as a desktop session that ends would have it.
    void Kill();

    // The desktop's clipboard, through xclip.
    bool SetClipboard(const std::string& text);
    std::optional<std::string> Clipboard();

private:
    XServer() = default;
    pid_t pid_ = -1;
    std::string name_;
    _XDisplay* display_ = nullptr;
};

// Whether a program can be found on PATH.
bool OnPath(const std::string& program);

} // namespace xtest
