/*
 * Runs a private Xvfb server for a test and acts on it as an ordinary Xlib client: it finds
 * windows, reads pixels and sends input over one connection. Start forks the server, learns its
 * display number through a pipe and then connects; Kill and the destructor close that connection
 * before they end and reap the process. Methods that change something finish with XSync, so the
 * server has handled the request by the time they return. The clipboard takes another way: xclip
 * runs as a child process whose DISPLAY is this server's name.
 */
#include "device/automation/testing/x_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace xtest {

// Tries the PATH entries in order and stops at the first executable match; an unset PATH counts as
// /usr/bin:/bin. For "a:b" the entries end at 1 and 3, start then becomes 4, past the size of 3,
// and the loop ends.
bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= p.size()) {
        std::size_t end = p.find(':', start);
        if (end == std::string::npos)
            end = p.size();
        std::string candidate = p.substr(start, end - start) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

namespace {

// Runs a program with `input` on its standard input; its standard output,
// or nullopt when it failed.
std::optional<std::string> Run(const std::vector<std::string>& argv, const std::string& display,
                               const std::string& input, bool capture) {
    // Both pipes are close-on-exec, so the program keeps only the copies dup2 puts on its standard
    // descriptors. If it also inherited the writing end of its own input, it would never see that
    // input end.
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0)
        return std::nullopt;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return std::nullopt;
    }
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        // A program that stays behind (xclip serving its text) must not hold
        // the pipe we read to its end.
        if (capture)
            ::dup2(out[1], 1);
        else if (int null = ::open("/dev/null", O_WRONLY); null >= 0) {
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        ::setenv("DISPLAY", display.c_str(), 1);
        // execvp wants a null-terminated array of mutable pointers; these point into argv's
        // strings, which live until the exec replaces the process.
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    if (!input.empty()) [[maybe_unused]]
        auto w = ::write(in[1], input.data(), input.size());
    ::close(in[1]);
    std::string text;
    char buf[4096];
    // Reads until no process holds the writing end. Without capture that happens at the exec, when
    // the child's last copy closes, so a program that stays in the background cannot hold up this
    // loop.
    for (;;) {
        ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Only a normal exit with status 0 yields the text. The 127 of a failed exec, another status
    // or death by a signal gives nullopt, and what was read is dropped.
    if (pid < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text;
}

// Looks at the window itself first, then goes depth-first through its children, bottom of the
// stack first, until one matches. The position is translated to the root because the attributes
// give it relative to the parent, which may be a nested window.
std::optional<Place> Search(Display* d, Window w, const std::string& title) {
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        bool match = title == name;
        XFree(name);
        if (match) {
            XWindowAttributes a{};
            Window child = 0;
            int x = 0, y = 0;
            if (XGetWindowAttributes(d, w, &a) &&
                XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child))
                return Place{w, x, y, a.width, a.height};
        }
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    std::optional<Place> found;
    if (XQueryTree(d, w, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i)
            found = Search(d, children[i], title);
        if (children)
            XFree(children);
    }
    return found;
}

} // namespace

std::unique_ptr<XServer> XServer::Start(std::string* why, int width, int height,
                                        const std::vector<std::string>& options) {
    if (!OnPath("Xvfb")) {
        if (why)
            *why = "no Xvfb (scripts/install-deps installs it)";
        return nullptr;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return nullptr;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    pid_t pid = ::fork();
    // F_DUPFD gives a copy numbered 3 or higher without the close-on-exec flag, so this one
    // survives the exec while both original ends close.
    if (pid == 0) {
        // The server writes the display number it chose to this descriptor
        // once it accepts clients: no guessing of free numbers, no waiting.
        int fd = ::fcntl(fds[1], F_DUPFD, 3);
        const std::string displayFd = std::to_string(fd);
        int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 1);
        ::dup2(null, 2);
        std::vector<const char*> argv{"Xvfb",      "-displayfd", displayFd.c_str(),
                                      "-screen",   "0",          screen.c_str(),
                                      "-nolisten", "tcp",        "-br"};
        for (const auto& o : options)
            argv.push_back(o.c_str());
        argv.push_back(nullptr);
        ::execvp("Xvfb", const_cast<char* const*>(argv.data()));
        ::_exit(127);
    }
    ::close(fds[1]);
    // The object owns the process from here on, so each early return below lets the destructor end
    // and reap the server.
    std::unique_ptr<XServer> x(new XServer());
    x->pid_ = pid;
    std::string number;
    // Reads a byte at a time up to the newline. The 20 seconds apply to each wait, not to the
    // whole number; a server that exits early closes the pipe, which ends the loop at once.
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 20000) <= 0)
            break;
        char c = 0;
        ssize_t n = ::read(fds[0], &c, 1);
        if (n <= 0 || c == '\n')
            break;
        number += c;
    }
    ::close(fds[0]);
    if (number.empty()) {
        if (why)
            *why = "Xvfb did not start";
        return nullptr;
    }
    x->name_ = ":" + number;
    x->display_ = XOpenDisplay(x->name_.c_str());
    if (!x->display_) {
        if (why)
            *why = "cannot open " + x->name_;
        return nullptr;
    }
    return x;
}

// After Kill both conditions are false, so nothing is closed or signalled twice.
XServer::~XServer() {
    if (display_)
        XCloseDisplay(display_);
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

std::optional<Place> XServer::FindWindow(const std::string& title) {
    return Search(display_, DefaultRootWindow(display_), title);
}

// IsViewable also requires the ancestors to be mapped; a mapped window inside an unmapped one
// gives false.
bool XServer::Mapped(unsigned long window) {
    XWindowAttributes a{};
    return XGetWindowAttributes(display_, window, &a) && a.map_state == IsViewable;
}

std::vector<Place> XServer::MappedTopLevels() {
    std::vector<Place> out;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count))
        return out;
    // XQueryTree lists children from the bottom of the stack up, and that order is kept. InputOnly
    // windows are left out because they have no pixels.
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable &&
            a.c_class == InputOutput)
            out.push_back(Place{children[i], a.x, a.y, a.width, a.height});
    }
    if (children)
        XFree(children);
    return out;
}

std::optional<Image> XServer::Grab(int x, int y, int width, int height) {
    const int screenWidth = DisplayWidth(display_, DefaultScreen(display_));
    const int screenHeight = DisplayHeight(display_, DefaultScreen(display_));
    // XGetImage on an area past the screen raises an X error, which by default ends the process,
    // so it is refused here. On a screen 1280 wide, x 1200 with width 80 passes and width 81 does
    // not.
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > screenWidth ||
        y + height > screenHeight)
        return std::nullopt;
    XImage* image =
        XGetImage(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(width),
                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image)
        return std::nullopt;
    Image out;
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            out.pixels[static_cast<std::size_t>(row) * width + col] =
                static_cast<std::uint32_t>(XGetPixel(image, col, row)) & 0xFFFFFFu;
    XDestroyImage(image);
    return out;
}

void XServer::Resize(unsigned long window, int width, int height) {
    // To the corner, so that all of it stays on the screen to be seen.
    XMoveResizeWindow(display_, window, 0, 0, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
    XSync(display_, False);
}

void XServer::Click(unsigned long window, int x, int y) {
    // An X event's state tells of the buttons held just before it, so the press carries none and
    // the release carries Button1Mask.
    for (int type : {ButtonPress, ButtonRelease}) {
        XEvent e{};
        e.xbutton.type = type;
        e.xbutton.display = display_;
        e.xbutton.window = window;
        e.xbutton.root = DefaultRootWindow(display_);
        e.xbutton.x = x;
        e.xbutton.y = y;
        e.xbutton.button = Button1;
        e.xbutton.same_screen = True;
        e.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
        XSendEvent(display_, window, False,
                   type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
    }
    XSync(display_, False);
}

void XServer::Key(unsigned long window, unsigned long keysym, bool shift) {
    // Shift travels only as a bit in the state; no Shift key event is sent. The keycode comes from
    // the server's own keymap, which the receiver uses to turn it back into a keysym.
    for (int type : {KeyPress, KeyRelease}) {
        XEvent e{};
        e.xkey.type = type;
        e.xkey.display = display_;
        e.xkey.window = window;
        e.xkey.root = DefaultRootWindow(display_);
        e.xkey.keycode = XKeysymToKeycode(display_, keysym);
        e.xkey.state = shift ? ShiftMask : 0;
        e.xkey.same_screen = True;
        e.xkey.time = CurrentTime;
        XSendEvent(display_, window, False, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
    }
    XSync(display_, False);
}

void XServer::DestroyWindow(unsigned long window) {
    XDestroyWindow(display_, window);
    XSync(display_, False);
}

// XKillClient takes any resource of a client to name it, so the window's whole program loses its
// connection, not just this window.
void XServer::KillClient(unsigned long window) {
    XKillClient(display_, window);
    XSync(display_, False);
}

bool XServer::AskClipboardAndLeave(const std::string& target) {
    Display* other = XOpenDisplay(name_.c_str());
    if (!other)
        return false;
    Window w = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 1, 1, 0, 0, 0);
    // Interning an atom waits for a reply, so the atoms are fetched before the two requests that
    // have to travel together.
    Atom clipboard = XInternAtom(other, "CLIPBOARD", False);
    Atom wanted = XInternAtom(other, target.c_str(), False);
    Atom property = XInternAtom(other, "LEAVING", False);
    XSync(other, False);
    // Both requests in one go: the window is gone before the owner hears of
    // the question, let alone answers it.
    XConvertSelection(other, clipboard, wanted, property, w, CurrentTime);
    XDestroyWindow(other, w);
    XSync(other, False);
    XCloseDisplay(other);
    return true;
}

void XServer::Kill() {
    // Our own connection first: Xlib would end this process when it met the loss.
    if (display_)
        XCloseDisplay(display_);
    // The null display and the pid of -1 leave the destructor nothing to do. The other methods
    // need the connection and must not be called after this.
    display_ = nullptr;
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
}

bool XServer::SetClipboard(const std::string& text) {
    // xclip stays behind to hand the text to whoever asks, until another
    // program takes the clipboard or the server goes.
    return Run({"xclip", "-selection", "clipboard", "-i"}, name_, text, false).has_value();
}

std::optional<std::string> XServer::Clipboard() {
    return Run({"xclip", "-selection", "clipboard", "-o"}, name_, {}, true);
}

} // namespace xtest
