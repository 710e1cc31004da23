#pragma once
// Driving a device from outside, as a person would: the automation role of the
// device socket, and a headless ce-device of its own for a test, in a
// temporary folder with its own socket so that tests run side by side.

#include "platform/link/device_socket.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace automation {

struct WindowEntry {
    std::uint64_t hwnd = 0;
    std::uint64_t owner = 0;
    int pid = 0;
    std::u16string className;
    std::u16string title;
    RECT rect{0, 0, 0, 0};
    bool visible = false;
    bool topmost = false;
    bool foreground = false;
};
// One JSON object on one line: handle, pid, class, title, rect, visible,
// topmost, foreground.
std::string ToJson(const WindowEntry& w);

// Something the shell's bars offer to tap: a notification icon (id: its
// identifier), the navigation bar's ok, or a button of the shown menu bar (id:
// its command). `hwnd` is the window a tap tells.
enum class ShellPartKind { NotifyIcon, DoneButton, MenuBarButton };
struct ShellPart {
    ShellPartKind kind = ShellPartKind::NotifyIcon;
    unsigned id = 0;
    std::uint64_t hwnd = 0;
    RECT rect{0, 0, 0, 0};
    bool enabled = true;
    std::u16string label;
};
// One JSON object on one line: kind, id, handle, rect, enabled, label.
std::string ToJson(const ShellPart& p);

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0x00RRGGBB
    std::uint64_t frame = 0;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};
bool SavePng(const Picture& p, const std::string& path);
std::optional<Picture> LoadPng(const std::string& path);

enum class WindowState { Visible, Hidden, Gone };

// A key by its name (A-Z, 0-9, RETURN, ESCAPE, BACK, TAB, SPACE, LEFT, UP,
// RIGHT, DOWN, DELETE, HOME, END, PRIOR, NEXT, F1-F12, ...), with the character
// it types.
struct NamedKey {
    unsigned virtualKey = 0;
    char16_t character = 0;
};
std::optional<NamedKey> KeyByName(std::string_view name);

// A key pressed with modifiers held, by a name such as "ctrl+shift+tab" or
// "ctrl+comma": the modifiers (CTRL or CONTROL, SHIFT, ALT or MENU) joined by
// '+' before the key. A plain key name is a chord without modifiers. The
// modifiers go down in the order given and up in the reverse order; a chord
// with Ctrl or Alt types no character.
struct KeyChord {
    std::vector<unsigned> modifiers; // virtual keys
    NamedKey key;
};
std::optional<KeyChord> ChordByName(std::string_view name);

std::u16string Widen(std::string_view utf8);
std::string Narrow(std::u16string_view utf16);

class Session {
public:
    static std::unique_ptr<Session> Connect(const std::string& socketPath,
                                            std::string* error = nullptr);

    bool Press(int x, int y);
    bool Move(int x, int y);
    bool Release(int x, int y);
    bool Tap(int x, int y);
    // Pen down at the start, `steps` moves along the line, up at the end.
    bool Drag(int x0, int y0, int x1, int y1, int steps = 8);
    bool Key(unsigned virtualKey, char16_t character = 0);
    bool KeyDown(unsigned virtualKey);
    bool KeyUp(unsigned virtualKey);
    bool Chord(const KeyChord& chord);
    bool Type(std::u16string_view text);
    std::optional<Picture> Screenshot();
    // The screen as the desktop window shows it (empty when headless).
    std::optional<Picture> WindowCapture();
    // One pixel of the composed screen (0x00RRGGBB); cheap enough to poll.
    std::optional<std::uint32_t> Pixel(int x, int y);
    bool WaitPixel(int x, int y, std::uint32_t rgb, std::chrono::milliseconds timeout);
    std::vector<WindowEntry> Windows();
    std::vector<ShellPart> ShellParts();
    // Waits for the first window of this class (and title) to be in `state`.
    // The window when it is, or empty after the timeout (always empty for Gone).
    bool WaitWindow(std::u16string_view className, const std::optional<std::u16string>& title,
                    WindowState state, std::chrono::milliseconds timeout,
                    std::optional<WindowEntry>* found = nullptr);
    std::optional<std::u16string> GetClipboard();
    bool SetClipboard(std::u16string_view text);
    bool Sip(bool show);
    bool Post(std::uint64_t hwnd, unsigned message, std::uint64_t wParam, std::int64_t lParam);
    // Ends the device at once, its programs with it.
    bool Quit();
    // Switches the handheld off: its programs are asked to close first (see
    // Server::Shutdown). True once the device has ended, within the timeout.
    bool SwitchOff(std::chrono::milliseconds timeout);
    bool alive() const { return c_->alive(); }

private:
    explicit Session(std::unique_ptr<ce::wire::DeviceConnection> c) : c_(std::move(c)) {}
    bool Stylus(ce::wire::StylusAction a, int x, int y);
    bool KeyAction(ce::wire::KeyAction a, unsigned vk, char16_t ch);
    std::optional<Picture> Shot(ce::wire::ScreenshotSource source);
    std::unique_ptr<ce::wire::DeviceConnection> c_;
};

struct DeviceStartOptions {
    bool headless = true;
    std::vector<std::string> extraArgs;
    // Empty: the ce-device beside this executable, else the one this library
    // was built with.
    std::string executable;
    std::chrono::milliseconds startTimeout{5000};
    // Files written into the device root before it starts (path in the root,
    // contents), such as shortcuts in Windows/StartUp.
    std::vector<std::pair<std::string, std::string>> rootFiles;
    // Set in the device's environment (SDL_VIDEODRIVER=dummy, say).
    std::vector<std::pair<std::string, std::string>> environment;
};

// A ce-device started for one test: its own temporary folder holds the socket
// and the device root. Stopping (or destroying) it ends the device and removes
// the folder.
class TestDevice {
public:
    static std::unique_ptr<TestDevice> Start(const DeviceStartOptions& options = {},
                                             std::string* error = nullptr);
    ~TestDevice();
    TestDevice(const TestDevice&) = delete;
    TestDevice& operator=(const TestDevice&) = delete;

    const std::string& socketPath() const { return socket_; }
    const std::string& root() const { return root_; }
    const std::string& folder() const { return folder_; }
    pid_t pid() const { return pid_; }
    Session& session() { return *session_; }
    // Asks the device to quit and waits for it; kills it when it does not go.
    // The exit status, or -1.
    int Stop();
    // Waits at most `timeout` for the device to end by itself (after a signal,
    // say): its exit status, or -1 when it did not end (it is still running).
    int WaitExit(std::chrono::milliseconds timeout);
    // Starts `program` with CE_DEVICE naming this device; returns its pid.
    pid_t Spawn(const std::string& program, const std::vector<std::string>& args = {}) const;

private:
    TestDevice() = default;
    std::string folder_, socket_, root_;
    pid_t pid_ = -1;
    std::unique_ptr<Session> session_;
};

// Where ce-device is: beside this executable, else where it was built.
std::string DeviceExecutable();

} // namespace automation
