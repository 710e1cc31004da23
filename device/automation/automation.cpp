/*
 * Drives a device process from outside over a socket. Session turns calls for input, pictures,
 * windows and the clipboard into request frames on one connection and unpacks the answers; a lost
 * connection or a refusal comes back as false, an empty optional or an empty list. Its waiting
 * calls look again until a steady-clock deadline passes. TestDevice builds a temporary folder,
 * starts a device on a socket inside it and offers a Session once that socket answers; stopping
 * the process comes before deleting the folder. The rest turns key names into key codes, and
 * pictures and window data into PNG and JSON.
 */
#include "device/automation/automation.h"

#include "platform/kernel/utf.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#ifndef CE_DEVICE_BUILT_AT
// A build may define this as the path of a device program; DeviceExecutable falls back on it when
// none lies beside the running executable.
#define CE_DEVICE_BUILT_AT ""
#endif

namespace automation {

using namespace ce::wire;

// ---- Text --------------------------------------------------------------------

std::u16string Widen(std::string_view s) {
    return ce::Utf8ToUtf16(s);
}

std::string Narrow(std::u16string_view s) {
    return ce::Utf16ToUtf8(s);
}

namespace {

std::string JsonString(std::u16string_view s) {
    std::string out = "\"";
    // Goes over UTF-8 bytes. They must be unsigned: as signed chars, bytes from 0x80 up would be
    // negative and land in the control character branch instead of being copied as they are.
    for (unsigned char c : Narrow(s)) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out.push_back(static_cast<char>(c));
            }
        }
    }
    return out + "\"";
}

} // namespace

std::string ToJson(const WindowEntry& w) {
    char handle[32];
    // Written as a hex string because many JSON readers keep numbers as doubles, which are exact
    // only up to 2^53.
    std::snprintf(handle, sizeof handle, "0x%llx", static_cast<unsigned long long>(w.hwnd));
    std::string out = "{\"handle\":\"";
    out += handle;
    out += "\",\"pid\":" + std::to_string(w.pid);
    out += ",\"class\":" + JsonString(w.className);
    out += ",\"title\":" + JsonString(w.title);
    out += ",\"rect\":[" + std::to_string(w.rect.left) + "," + std::to_string(w.rect.top) + "," +
           std::to_string(w.rect.right) + "," + std::to_string(w.rect.bottom) + "]";
    out += std::string(",\"visible\":") + (w.visible ? "true" : "false");
    out += std::string(",\"topmost\":") + (w.topmost ? "true" : "false");
    out += std::string(",\"foreground\":") + (w.foreground ? "true" : "false");
    return out + "}";
}

std::string ToJson(const ShellPart& p) {
    // A kind other than the first two is reported as a menu bar button.
    const char* kind = p.kind == ShellPartKind::NotifyIcon   ? "notify-icon"
                       : p.kind == ShellPartKind::DoneButton ? "ok"
                                                             : "menu-bar-button";
    char handle[32];
    std::snprintf(handle, sizeof handle, "0x%llx", static_cast<unsigned long long>(p.hwnd));
    std::string out = std::string("{\"kind\":\"") + kind + "\",\"id\":" + std::to_string(p.id);
    out += std::string(",\"handle\":\"") + handle + "\"";
    out += ",\"rect\":[" + std::to_string(p.rect.left) + "," + std::to_string(p.rect.top) + "," +
           std::to_string(p.rect.right) + "," + std::to_string(p.rect.bottom) + "]";
    out += std::string(",\"enabled\":") + (p.enabled ? "true" : "false");
    out += ",\"label\":" + JsonString(p.label);
    return out + "}";
}

// ---- Keys ----------------------------------------------------------------------

std::optional<NamedKey> KeyByName(std::string_view name) {
    std::string n;
    for (char c : name)
        n.push_back(static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c));
    // For letters and digits the virtual key is the uppercase ASCII code, while the character
    // keeps the case it was given in: "a" yields key 0x41 with character 'a'.
    if (n.size() == 1 && ((n[0] >= 'A' && n[0] <= 'Z') || (n[0] >= '0' && n[0] <= '9')))
        return NamedKey{static_cast<unsigned>(n[0]), static_cast<char16_t>(name[0])};
    if (n.size() >= 2 && n.size() <= 3 && n[0] == 'F') {
        int f = std::atoi(n.c_str() + 1);
        // atoi ignores what follows the digits and leading zeros, so the number is written out
        // again and compared: "F05" reads as 5, but "5" is not "05", and the name is refused. F5
        // becomes 0x6F + 5 = 0x74.
        if (f >= 1 && f <= 12 && std::to_string(f) == n.substr(1))
            return NamedKey{static_cast<unsigned>(0x6F + f), 0};
    }
    struct Entry {
        const char* name;
        unsigned vk;
        char16_t ch;
    };
    // Names are uppercase, as n is by now. A character of 0 marks a key that types nothing.
    static constexpr Entry table[] = {
        {"RETURN", 0x0D, u'\r'}, {"ENTER", 0x0D, u'\r'}, {"ESCAPE", 0x1B, 0x1B},
        {"ESC", 0x1B, 0x1B},     {"BACK", 0x08, u'\b'},  {"BACKSPACE", 0x08, u'\b'},
        {"TAB", 0x09, u'\t'},    {"SPACE", 0x20, u' '},  {"PRIOR", 0x21, 0},
        {"PAGEUP", 0x21, 0},     {"NEXT", 0x22, 0},      {"PAGEDOWN", 0x22, 0},
        {"END", 0x23, 0},        {"HOME", 0x24, 0},      {"LEFT", 0x25, 0},
        {"UP", 0x26, 0},         {"RIGHT", 0x27, 0},     {"DOWN", 0x28, 0},
        {"INSERT", 0x2D, 0},     {"DELETE", 0x2E, 0},    {"SHIFT", 0x10, 0},
        {"CONTROL", 0x11, 0},    {"CTRL", 0x11, 0},      {"MENU", 0x12, 0},
        {"ALT", 0x12, 0},        {"COMMA", 0xBC, u','},  {"PERIOD", 0xBE, u'.'},
    };
    for (const Entry& e : table)
        if (n == e.name)
            return NamedKey{e.vk, e.ch};
    return std::nullopt;
}

std::optional<KeyChord> ChordByName(std::string_view name) {
    KeyChord chord;
    bool typesNothing = false;
    bool shifted = false;
    for (;;) {
        const std::size_t plus = name.find('+');
        // A '+' at the very end does not separate anything. The rest then goes to KeyByName as it
        // is, which knows no name with a '+', so "Ctrl+" is refused.
        if (plus == std::string_view::npos || plus + 1 == name.size())
            break;
        auto modifier = KeyByName(name.substr(0, plus));
        // Only Shift (0x10), Control (0x11) and Alt (0x12) may stand before a '+'.
        if (!modifier || (modifier->virtualKey != 0x10 && modifier->virtualKey != 0x11 &&
                          modifier->virtualKey != 0x12))
            return std::nullopt;
        typesNothing = typesNothing || modifier->virtualKey != 0x10;
        shifted = shifted || modifier->virtualKey == 0x10;
        chord.modifiers.push_back(modifier->virtualKey);
        name.remove_prefix(plus + 1);
    }
    auto key = KeyByName(name);
    if (!key)
        return std::nullopt;
    chord.key = *key;
    // With Control or Alt held the key carries no character, so "Ctrl+Shift+a" has modifiers 0x11
    // and 0x10 and character 0. With Shift alone a letter is made a capital: "Shift+a" types 'A'.
    if (typesNothing)
        chord.key.character = 0;
    else if (shifted && chord.key.character >= u'a' && chord.key.character <= u'z')
        chord.key.character = char16_t(chord.key.character - 32);
    return chord;
}

// ---- Pictures ------------------------------------------------------------------

bool SavePng(const Picture& p, const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    // libpng reports an error by jumping back to setjmp, which then returns nonzero; the block is
    // skipped, ok stays false and the cleanup below still runs.
    if (png && info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, f);
        png_set_IHDR(png, info, static_cast<png_uint_32>(p.width),
                     static_cast<png_uint_32>(p.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<png_byte> row(static_cast<std::size_t>(p.width) * 3);
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                std::uint32_t v = p.At(x, y);
                // A pixel holds red in bits 16 to 23, green below it and blue lowest; a PNG row
                // wants the three bytes in the order red, green, blue.
                row[x * 3u] = static_cast<png_byte>(v >> 16);
                row[x * 3u + 1] = static_cast<png_byte>(v >> 8);
                row[x * 3u + 2] = static_cast<png_byte>(v);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // fclose stands first so that the file is closed whatever ok is. Its result counts because
    // buffered data may only be written, and fail, at this point.
    return std::fclose(f) == 0 && ok;
}

std::optional<Picture> LoadPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return std::nullopt;
    // Blue, green, red, alpha in memory is 0xAARRGGBB when read as a little-endian 32-bit number,
    // which matches the pixel layout SavePng takes apart.
    image.format = PNG_FORMAT_BGRA;
    Picture p;
    p.width = static_cast<int>(image.width);
    p.height = static_cast<int>(image.height);
    p.pixels.resize(static_cast<std::size_t>(p.width) * p.height);
    if (!png_image_finish_read(&image, nullptr, p.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    // Clears alpha, so opaque white 0xFFFFFFFF becomes 0x00FFFFFF and can be compared with plain
    // RGB values.
    for (auto& v : p.pixels)
        v &= 0x00FFFFFF;
    return p;
}

// ---- Session ---------------------------------------------------------------------

std::unique_ptr<Session> Session::Connect(const std::string& socketPath, std::string* error) {
    auto c = DeviceConnection::Connect(socketPath, Role::Automation, error);
    if (!c)
        return nullptr;
    return std::unique_ptr<Session>(new Session(std::move(c)));
}

bool Session::Stylus(StylusAction a, int x, int y) {
    StylusFields f;
    f.action = a;
    f.x = x;
    f.y = y;
    auto r = c_->Request<Kind::Stylus>(f);
    // False both when no answer came and when the device answered that it refused.
    return r && r->frame.As<StatusFields>().ok;
}
bool Session::Press(int x, int y) {
    return Stylus(StylusAction::Down, x, y);
}
bool Session::Move(int x, int y) {
    return Stylus(StylusAction::Move, x, y);
}
bool Session::Release(int x, int y) {
    return Stylus(StylusAction::Up, x, y);
}
bool Session::Tap(int x, int y) {
    return Press(x, y) && Release(x, y);
}

bool Session::Drag(int x0, int y0, int x1, int y1, int steps) {
    if (!Press(x0, y0))
        return false;
    // At least one step, since the loop divides by steps.
    steps = std::max(steps, 1);
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing keeps the rounding from adding up, and the last step lands
        // exactly on the end point: from 0 to 10 in 4 steps gives 2, 5, 7, 10.
        if (!Move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps))
            return false;
    }
    return Release(x1, y1);
}

// The method has the same name as the enumeration, so the parameter type must be written with its
// namespace.
bool Session::KeyAction(ce::wire::KeyAction a, unsigned vk, char16_t ch) {
    KeyFields f;
    f.action = a;
    f.virtualKey = vk;
    f.character = ch;
    auto r = c_->Request<Kind::Key>(f);
    return r && r->frame.As<StatusFields>().ok;
}
bool Session::Key(unsigned vk, char16_t ch) {
    // In front of '::' the language looks only for types and namespaces, so this KeyAction is the
    // enumeration and the outer one the method.
    return KeyAction(KeyAction::Press, vk, ch);
}
bool Session::KeyDown(unsigned vk) {
    return KeyAction(KeyAction::Down, vk, 0);
}
bool Session::KeyUp(unsigned vk) {
    return KeyAction(KeyAction::Up, vk, 0);
}
bool Session::Chord(const KeyChord& chord) {
    bool ok = true;
    // Counts the modifiers tried, including one that failed, because ++down runs before ok is
    // tested again. They are released in reverse order, and KeyUp stands before "&& ok" so that it
    // is sent even when ok is already false.
    std::size_t down = 0;
    for (; down < chord.modifiers.size() && ok; ++down)
        ok = KeyDown(chord.modifiers[down]);
    ok = ok && Key(chord.key.virtualKey, chord.key.character);
    // Whatever went down comes up again, even after a failure.
    while (down > 0)
        ok = KeyUp(chord.modifiers[--down]) && ok;
    return ok;
}

bool Session::Type(std::u16string_view text) {
    // The device takes text in pieces of a bounded size.
    constexpr std::size_t piece = 4096;
    // The test for i == 0 lets an empty text still send one request. A text of 5000 code units
    // goes out as 4096 and 904.
    for (std::size_t i = 0; i < text.size() || i == 0; i += piece) {
        auto part = text.substr(i, piece);
        auto r = c_->Request<Kind::Type>(NoFields{},
                                         std::span<const char16_t>(part.data(), part.size()));
        if (!r)
            return false;
        if (text.empty())
            break;
    }
    return true;
}

std::optional<Picture> Session::Shot(ScreenshotSource source) {
    ScreenshotRequestFields f;
    f.source = source;
    auto r = c_->Request<Kind::Screenshot>(f);
    if (!r)
        return std::nullopt;
    auto s = r->frame.As<ScreenshotFields>();
    if (!s.ok || !r->fd.valid())
        return std::nullopt;
    // The device seals what it sends; map a copy-free view and take the pixels.
    int fd = r->fd.release();
    struct stat st {};
    // From here the descriptor belongs to this method, so each way out has to close it. A file
    // smaller than the announced picture is refused before memory is taken for it.
    if (::fstat(fd, &st) != 0 ||
        static_cast<std::size_t>(st.st_size) < SurfaceBytes(s.width, s.height)) {
        ::close(fd);
        return std::nullopt;
    }
    Picture p;
    p.width = s.width;
    p.height = s.height;
    p.frame = s.frame;
    p.pixels.resize(static_cast<std::size_t>(s.width) * s.height);
    std::size_t want = p.pixels.size() * 4, got = 0;
    // One pread may deliver less than was asked for, so it is repeated from the offset reached.
    // End of file or an error ends the loop, and the comparison with want then rejects the partial
    // picture.
    while (got < want) {
        ssize_t n = ::pread(fd, reinterpret_cast<char*>(p.pixels.data()) + got, want - got,
                            static_cast<off_t>(got));
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got != want)
        return std::nullopt;
    return p;
}
std::optional<Picture> Session::Screenshot() {
    return Shot(ScreenshotSource::Screen);
}
std::optional<Picture> Session::WindowCapture() {
    return Shot(ScreenshotSource::Window);
}

std::optional<std::uint32_t> Session::Pixel(int x, int y) {
    if (x < 0 || y < 0)
        return std::nullopt;
    auto r = c_->Request<Kind::ReadPixel>(PointFields{x, y});
    if (!r || !r->frame.As<PixelFields>().ok)
        return std::nullopt;
    return r->frame.As<PixelFields>().rgb;
}

bool Session::WaitPixel(int x, int y, std::uint32_t rgb, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The pixel is looked at once before the clock is checked, so even a timeout of zero gets one
    // look.
    do {
        auto p = Pixel(x, y);
        // A missing pixel alone does not end the wait, only a lost connection does. In the
        // comparison below an empty p never equals rgb.
        if (!p && !alive())
            return false;
        if (p == rgb)
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

std::vector<ShellPart> Session::ShellParts() {
    std::vector<ShellPart> out;
    auto r = c_->Request<Kind::ShellParts>(NoFields{});
    if (!r)
        return out;
    for (std::size_t i = 0; i < r->frame.tailCount; ++i) {
        auto p = r->frame.TailAt<ShellPartRecord>(i);
        ShellPart part;
        // Translates the wire's enumeration into this interface's own; what is neither of the
        // first two becomes a menu bar button.
        part.kind = p.kind == ce::wire::ShellPartKind::NotifyIcon   ? ShellPartKind::NotifyIcon
                    : p.kind == ce::wire::ShellPartKind::DoneButton ? ShellPartKind::DoneButton
                                                                    : ShellPartKind::MenuBarButton;
        part.id = p.id;
        part.hwnd = p.hwnd;
        part.rect = {p.rect.left, p.rect.top, p.rect.right, p.rect.bottom};
        part.enabled = p.enabled != 0;
        // The label is copied because view() refers to p, which ends with this pass of the loop.
        part.label = std::u16string(p.label.view());
        out.push_back(std::move(part));
    }
    return out;
}

std::vector<WindowEntry> Session::Windows() {
    std::vector<WindowEntry> out;
    auto r = c_->Request<Kind::ListWindows>(NoFields{});
    auto records = r ? DecodeWindowList(*r) : std::nullopt;
    // An empty list therefore means either no windows or no usable answer.
    if (!records)
        return out;
    for (const WindowRecord& w : *records) {
        WindowEntry e;
        e.hwnd = w.hwnd;
        e.owner = w.owner;
        e.pid = w.pid;
        e.className = std::u16string(w.className.view());
        e.title = std::u16string(w.title.view());
        e.rect = {w.rect.left, w.rect.top, w.rect.right, w.rect.bottom};
        e.visible = w.visible;
        e.topmost = w.topmost;
        e.foreground = w.foreground;
        out.push_back(std::move(e));
    }
    return out;
}

bool Session::WaitWindow(std::u16string_view className, const std::optional<std::u16string>& title,
                         WindowState state, std::chrono::milliseconds timeout,
                         std::optional<WindowEntry>* found) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Events that came before this look are stale: the list is fresh.
        c_->WaitForEvents(0);
        // Stays empty when no window fits; otherwise the first fit in the device's order decides.
        // Without a title the class alone is compared.
        std::optional<WindowEntry> match;
        for (WindowEntry& w : Windows()) {
            if (w.className == className && (!title || w.title == *title)) {
                match = std::move(w);
                break;
            }
        }
        // The last state, hidden, needs a window that exists but is not visible; a window that is
        // missing satisfies only Gone.
        bool done = state == WindowState::Gone      ? !match
                    : state == WindowState::Visible ? (match && match->visible)
                                                    : (match && !match->visible);
        if (done) {
            // For Gone the caller receives an empty optional.
            if (found)
                *found = match;
            return true;
        }
        if (!c_->alive())
            return false;
        // The cast drops fractions, so less than a whole millisecond left counts as expired.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        // The device says when the windows change; wait for that, not a timer.
        c_->WaitForEvents(static_cast<int>(left.count()));
    }
}

std::optional<std::u16string> Session::GetClipboard() {
    auto r = c_->Request<Kind::GetClipboard>(NoFields{});
    if (!r || !r->frame.As<StatusFields>().ok)
        return std::nullopt;
    return r->frame.TailText();
}

bool Session::SetClipboard(std::u16string_view text) {
    // Counted in code units. A longer text is refused before anything is sent, not split into
    // pieces as Type does.
    if (text.size() > 60000)
        return false;
    auto r = c_->Request<Kind::SetClipboard>(NoFields{},
                                             std::span<const char16_t>(text.data(), text.size()));
    return r && r->frame.As<StatusFields>().ok;
}

bool Session::Sip(bool show) {
    SipFields f;
    f.show = show;
    auto r = c_->Request<Kind::Sip>(f);
    return r && r->frame.As<StatusFields>().ok;
}

bool Session::Post(std::uint64_t hwnd, unsigned message, std::uint64_t wParam,
                   std::int64_t lParam) {
    PostFields f;
    f.hwnd = hwnd;
    f.message = message;
    f.wParam = wParam;
    f.lParam = lParam;
    auto r = c_->Request<Kind::Post>(f);
    return r && r->frame.As<StatusFields>().ok;
}

bool Session::Quit() {
    auto r = c_->Request<Kind::Quit>(NoFields{});
    // Any answer counts as success; the device may still be running when this returns, unlike
    // after SwitchOff.
    return r.has_value();
}

bool Session::SwitchOff(std::chrono::milliseconds timeout) {
    if (!c_->Request<Kind::SwitchOff>(NoFields{}))
        return false;
    // The device closes this connection as it ends.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // WaitForEvents may return before the time is up because of some event, so the loop checks the
    // connection and works out the remaining time again.
    while (c_->alive()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        c_->WaitForEvents(static_cast<int>(left.count()));
    }
    return true;
}

// ---- A device of the test's own ------------------------------------------------------

std::string DeviceExecutable() {
    std::string beside = ExecutableDirectory() + "/ce-device";
    if (::access(beside.c_str(), X_OK) == 0)
        return beside;
    return CE_DEVICE_BUILT_AT;
}

std::unique_ptr<TestDevice> TestDevice::Start(const DeviceStartOptions& options,
                                              std::string* error) {
    // Owned from the first line on, so each early return below runs the destructor, which stops a
    // child already started and deletes the folder.
    std::unique_ptr<TestDevice> d(new TestDevice());
    // An array, because mkdtemp writes the final name over the X's.
    char tmpl[] = "/tmp/ce-test-XXXXXX";
    if (!::mkdtemp(tmpl)) {
        if (error)
            *error = std::string("mkdtemp: ") + std::strerror(errno);
        return nullptr;
    }
    d->folder_ = tmpl;
    d->socket_ = d->folder_ + "/socket";
    d->root_ = d->folder_ + "/root";
    // Written before the device starts, so it finds them at its first look. The paths must be
    // relative: joining with an absolute path would drop root_.
    for (const auto& [relative, contents] : options.rootFiles) {
        const std::filesystem::path file = std::filesystem::path(d->root_) / relative;
        std::error_code ec;
        // The error is not examined here; if the folder is missing, fopen fails next and reports
        // it.
        std::filesystem::create_directories(file.parent_path(), ec);
        std::FILE* f = std::fopen(file.c_str(), "wb");
        if (!f || std::fwrite(contents.data(), 1, contents.size(), f) != contents.size()) {
            if (f)
                std::fclose(f);
            if (error)
                *error = "cannot write " + file.string();
            return nullptr;
        }
        std::fclose(f);
    }
    const std::string exe = options.executable.empty() ? DeviceExecutable() : options.executable;
    if (exe.empty() || ::access(exe.c_str(), X_OK) != 0) {
        if (error)
            *error = "ce-device not found (" + exe + ")";
        return nullptr;
    }
    std::vector<std::string> args = {exe, "--socket", d->socket_, "--root", d->root_};
    if (options.headless)
        args.push_back("--headless");
    args.insert(args.end(), options.extraArgs.begin(), options.extraArgs.end());
    pid_t pid = ::fork();
    if (pid < 0) {
        if (error)
            *error = std::string("fork: ") + std::strerror(errno);
        return nullptr;
    }
    if (pid == 0) {
        // Set after the fork, so only the device sees these variables and the test's own
        // environment stays as it was.
        for (const auto& [name, value] : options.environment)
            ::setenv(name.c_str(), value.c_str(), 1);
        // execv wants pointers to writable strings and a null at the end. They point into args,
        // which must not change before the call.
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(exe.c_str(), argv.data());
        ::_exit(127);
    }
    // From now on the destructor has a process to end.
    d->pid_ = pid;
    const auto deadline = std::chrono::steady_clock::now() + options.startTimeout;
    std::string last;
    while (std::chrono::steady_clock::now() < deadline) {
        int status;
        // Notices at once a device that ended early, also one that could not be executed (exit
        // code 127), instead of trying to connect until the timeout. The message holds the raw
        // wait status, so on Linux code 127 appears as 32512.
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            // The child is already reaped and its number may be given to another process, so Stop
            // must not wait for it or kill it.
            d->pid_ = -1;
            if (error)
                *error = "ce-device ended at start (status " + std::to_string(status) + ")";
            return nullptr;
        }
        // Connecting fails until the device listens on its socket, hence the retry every 5 ms.
        if ((d->session_ = Session::Connect(d->socket_, &last)))
            return d;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (error)
        *error = "ce-device did not answer within the start timeout: " + last;
    return nullptr;
}

int TestDevice::Stop() {
    // Makes a second call harmless, such as the destructor's after an explicit Stop.
    if (pid_ <= 0)
        return -1;
    // Without a session, as after a failed start, nothing asks the device to end, and the loop
    // below kills it after three seconds.
    if (session_)
        session_->Quit();
    session_.reset();
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (;;) {
        pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_)
            break;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            // Marks a forced end. The blocking wait before it reaps the killed child, so no zombie
            // remains.
            status = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    pid_ = -1;
    // The exit code of a normal end; -1 when the device was killed here or ended by a signal.
    return status == -1 ? -1 : (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

int TestDevice::WaitExit(std::chrono::milliseconds timeout) {
    if (pid_ <= 0)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            session_.reset();
            // A death by signal is reported as shells do it: SIGKILL, 9, gives 137. Unlike Stop,
            // this method never asks the device to end.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        // After a timeout pid_ and the session are kept, so the caller can wait again or call
        // Stop.
        if (std::chrono::steady_clock::now() > deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

TestDevice::~TestDevice() {
    // The device goes first, because its socket and root lie in the folder deleted next.
    Stop();
    if (!folder_.empty()) {
        // The overload with an error code does not throw on a file system error, which inside a
        // destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
}

pid_t TestDevice::Spawn(const std::string& program, const std::vector<std::string>& args) const {
    pid_t pid = ::fork();
    // The child gets this device's socket path in CE_DEVICE; the parent's environment is
    // unchanged.
    if (pid == 0) {
        ::setenv("CE_DEVICE", socket_.c_str(), 1);
        std::vector<std::string> all = {program};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    // The caller has to wait for this process, since Stop only ends the device. It is -1 when fork
    // failed, and a program that could not be executed exits with 127.
    return pid;
}

} // namespace automation
