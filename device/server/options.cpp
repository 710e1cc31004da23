/*
 * Turns the command line of ce-device into a set of options, and supplies the usage text and the
 * device's default root folder. The parser walks the arguments once from left to right; it stops
 * at the first one it cannot accept and hands back an error text with no options, which main
 * prints above the usage text before exiting with 2. Numbers are checked for length and digits
 * before they are converted, so a malformed value becomes an error and not an exception or an
 * overflow. The default root is not filled in here: main asks for it when the parsed root is
 * empty.
 */
#include "device/server/options.h"

#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace device {

namespace {

// Accepts 1 to 16, with leading zeros allowed ("016" is 16). At most three digits get through, so
// the sum stays below 1000 and cannot overflow. "0" is refused, although OpenDesktopWindow takes 0
// as the largest scale that fits: that is had by leaving the option out.
std::optional<int> ParseScale(const std::string& s) {
    if (s.empty() || s.size() > 3)
        return std::nullopt;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (v < 1 || v > 16)
        return std::nullopt;
    return v;
}

// Standard input, output and error are never the readiness pipe.
std::optional<int> ParseReadyFd(const std::string& s) {
    // A sign or a space fails the digit test, and six digits always fit an int, so std::stoi below
    // cannot throw.
    if (s.empty() || s.size() > 6 || s.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    int fd = std::stoi(s);
    // F_GETFD changes nothing and fails on a number that is not an open descriptor, so a mistyped
    // one is refused here, before main writes to it and closes it.
    if (fd < 3 || ::fcntl(fd, F_GETFD) < 0)
        return std::nullopt;
    return fd;
}

} // namespace

// A repeated option overwrites the earlier one. --help only sets a flag and parsing goes on, so a
// bad argument after it is still an error.
ParsedArgs ParseServerArgs(const std::vector<std::string>& argv) {
    ServerArgs a;
    for (std::size_t i = 0; i < argv.size(); ++i) {
        const std::string& arg = argv[i];
        // Fetches the value of either spelling: "--scale=4" yields "4" from the argument itself,
        // while "--scale", "4" takes the next argument and moves i past it, so call it no more
        // than once per option. The next argument is taken whatever it looks like. Nothing comes
        // back when the option stands last without a value.
        auto value = [&](const char* name) -> std::optional<std::string> {
            std::string prefix = std::string(name) + "=";
            if (arg.rfind(prefix, 0) == 0)
                return arg.substr(prefix.size());
            if (arg == name && i + 1 < argv.size())
                return argv[++i];
            return std::nullopt;
        };
        if (arg == "--help" || arg == "-h") {
            a.help = true;
        } else if (arg == "--headless") {
            a.headless = true;
        } else if (arg == "--no-automation") {
            a.automation = false;
        } else if (arg == "--scale" || arg.rfind("--scale=", 0) == 0) {
            auto v = value("--scale");
            auto n = v ? ParseScale(*v) : std::nullopt;
            if (!n)
                return {std::nullopt, "--scale needs a whole number from 1 to 16"};
            a.scale = *n;
        } else if (arg == "--root" || arg.rfind("--root=", 0) == 0) {
            auto v = value("--root");
            if (!v || v->empty())
                return {std::nullopt, "--root needs a folder"};
            a.root = *v;
        } else if (arg == "--socket" || arg.rfind("--socket=", 0) == 0) {
            auto v = value("--socket");
            if (!v || v->empty())
                return {std::nullopt, "--socket needs a path"};
            a.socket = *v;
        } else if (arg == "--first-frame-ms" || arg.rfind("--first-frame-ms=", 0) == 0) {
            auto v = value("--first-frame-ms");
            // The order matters: std::stoi runs only on one to five digits. "60000" passes,
            // "60001" is too large, and "060000" is refused for its length.
            if (!v || v->empty() || v->size() > 5 ||
                v->find_first_not_of("0123456789") != std::string::npos || std::stoi(*v) > 60000)
                return {std::nullopt,
                        "--first-frame-ms needs a number of milliseconds up to 60000"};
            a.firstFrameMs = std::stoi(*v);
        } else if (arg == "--ready-fd" || arg.rfind("--ready-fd=", 0) == 0) {
            auto v = value("--ready-fd");
            auto n = v ? ParseReadyFd(*v) : std::nullopt;
            if (!n)
                return {std::nullopt, "--ready-fd needs an open descriptor"};
            a.readyFd = *n;
        } else {
            return {std::nullopt, "unknown argument: " + arg};
        }
    }
    return {a, {}};
}

// Main prints this to stdout for --help and to stderr after an error. The order given for --root
// repeats DefaultDeviceRoot, and the limits repeat the parser's, so change them together.
std::string ServerUsage() {
    return "usage: ce-device [--headless] [--scale N] [--root DIR] [--socket PATH]\n"
           "                 [--no-automation] [--first-frame-ms MS] [--ready-fd FD]\n"
           "\n"
           "The emulated 240 x 320 handheld. Programs connect to its socket and share\n"
           "its screen; ce-ctl drives it like a person would.\n"
           "\n"
           "  --headless     no window (also when there is no display)\n"
           "  --scale N      show the screen N times enlarged (default: the largest\n"
           "                 whole number that fits the desktop, at least 2); the window\n"
           "                 can be resized, the screen keeps a whole-number size in it\n"
           "  --root DIR     the device's root folder (default $CE_DEVICE_ROOT,\n"
           "                 else $XDG_DATA_HOME/ce-device, else ~/.local/share/ce-device)\n"
           "  --socket PATH  where programs find the device (default $CE_DEVICE, else\n"
           "                 $XDG_RUNTIME_DIR/ce-device/socket, else\n"
           "                 /tmp/ce-device-<uid>/socket)\n"
           "  --no-automation  refuse the automation role (ce-ctl, test drivers)\n"
           "  --first-frame-ms MS\n"
           "                 a window a program shows appears with its first painted\n"
           "                 frame, or after MS milliseconds without one (default 250)\n"
           "  --ready-fd FD  write one byte to descriptor FD and close it once programs\n"
           "                 can connect (how a program that starts the device waits)\n"
           "  --help         this text\n"
           "\n"
           "In the window the left mouse button is the stylus and the keyboard types\n"
           "into the foreground window; the clipboard is shared with the desktop.\n"
           "\n"
           "Switching off: closing the window, Ctrl+C (SIGINT), SIGTERM or ce-ctl quit\n"
           "is the handheld being switched off, and so is the window destroyed or the X\n"
           "server gone. Every program's windows are sent WM_CLOSE, so that each saves\n"
           "what it holds (the calculator writes its settings file) and ends; the device\n"
           "quits once they have, or after 3 seconds whatever they do. A second Ctrl+C\n"
           "(or ce-ctl quit --now) quits at once.\n"
           "\n"
           "Who may automate: any process of yours that can reach the socket may take\n"
           "the automation role: tap, type, read the screen and the clipboard, and quit\n"
           "the device. The socket's folder is yours alone (mode 0700), so that is you\n"
           "and your programs only; --no-automation refuses the role to everyone.\n";
}

// A variable that is set but empty counts as unset. CE_DEVICE_ROOT is used as it stands, while the
// other sources get a subfolder appended.
std::string DefaultDeviceRoot() {
    if (const char* r = std::getenv("CE_DEVICE_ROOT"); r && *r)
        return r;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
        return std::string(x) + "/ce-device";
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        // The pointer belongs to the C library and a later getpwuid may overwrite it; the return
        // below copies it into a string at once.
        if (const passwd* pw = ::getpwuid(::getuid()))
            home = pw->pw_dir;
    }
    return std::string(home ? home : "/tmp") + "/.local/share/ce-device";
}

} // namespace device
