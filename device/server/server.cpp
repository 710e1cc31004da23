#include "device/server/server.h"

#include "platform/windowing/messages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/epoll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace device {

using namespace ce::wire;

namespace {

WireRect ToWire(const RECT& r) {
    return {r.left, r.top, r.right, r.bottom};
}

// A window surface in a memfd, so that its program can map it.
class MemfdSurface final : public SurfaceBuffer {
public:
    explicit MemfdSurface(SharedSurface s) : s_(std::move(s)) {}
    ce::PixelView View() override { return s_.view(); }
    int fd() const { return s_.fd(); }

private:
    SharedSurface s_;
};

WindowRecord RecordOf(const ce::WindowInfo& w, HWND foreground) {
    WindowRecord r;
    r.hwnd = WireHandle(w.hwnd);
    r.owner = WireHandle(w.owner);
    r.pid = w.pid;
    r.style = w.style;
    r.exStyle = w.exStyle;
    r.visible = w.visible;
    r.topmost = w.topmost;
    r.foreground = w.hwnd == foreground;
    r.rect = ToWire(w.rect);
    r.className.assign(w.className);
    r.title.assign(w.title);
    return r;
}

} // namespace

struct Server::Client final : ConnectionSink {
    struct Pending {
        Bytes bytes;
        UniqueFd fd;
        bool posted = false;
        bool move = false; // a stylus move, which a later one may replace
        std::uint64_t target = 0;
    };

    Server* server = nullptr;
    std::uint64_t serial = 0;
    UniqueFd socket;
    bool greeted = false;
    Role role = Role::Program;
    std::uint32_t id = 0; // the device connection of a program
    int pid = 0;
    std::deque<Pending> pending;
    std::size_t pendingPosted = 0;
    bool writable = true;
    std::unordered_map<std::uint64_t, std::size_t> surfaceBytes;
    std::size_t totalSurfaceBytes = 0;

    bool Deliver(const ce::Event& e) override {
        const EventQueueLimits& limits = server->config_.limits;
        const bool posted = server->posting_;
        if (posted && pendingPosted >= limits.posted)
            return false;
        // A move that has not left yet is replaced by a newer one to the same window.
        const bool move = e.message == WM_MOUSEMOVE && !posted;
        if (move && !pending.empty() && pending.back().move &&
            pending.back().target == WireHandle(e.hwnd)) {
            pending.pop_back();
        } else if (pending.size() >= limits.total && !posted) {
            return false;
        }
        EventFields f;
        f.hwnd = WireHandle(e.hwnd);
        f.message = e.message;
        f.wParam = e.wParam;
        f.lParam = e.lParam;
        f.posFlags = e.pos.flags;
        f.posInsertAfter = WireHandle(e.pos.hwndInsertAfter);
        f.posX = e.pos.x;
        f.posY = e.pos.y;
        f.posCx = e.pos.cx;
        f.posCy = e.pos.cy;
        Pending p{Encode<Kind::Event>(0, f), {}, posted, move, WireHandle(e.hwnd)};
        if (posted)
            ++pendingPosted;
        pending.push_back(std::move(p));
        server->Flush(*this);
        return true;
    }
};

Server::Server(ServerConfig config) : config_(std::move(config)) {
    epoll_.reset(::epoll_create1(EPOLL_CLOEXEC));
    spare_.reset(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    DeviceOptions options;
    options.root = config_.root;
    options.allocator = [this](int w, int h) { return Allocate(w, h); };
    device_ = std::make_unique<Device>(std::move(options));
    if (config_.shell)
        shell_ = std::make_unique<Shell>(*device_);
}

Server::~Server() {
    clients_.clear();
    shell_.reset();
    // The lock file stays: taking it away could let two later devices each
    // lock a different file.
    if (listener_.valid() && !socketPath_.empty())
        ::unlink(socketPath_.c_str());
}

std::unique_ptr<SurfaceBuffer> Server::Allocate(int width, int height) {
    auto s = SharedSurface::Create(std::max(width, 0), std::max(height, 0));
    if (!s) {
        // Out of shared memory: the window still exists, with memory of its own.
        lastAllocatedFd_ = -1;
        return AllocateHeapSurface(width, height);
    }
    auto m = std::make_unique<MemfdSurface>(std::move(*s));
    lastAllocatedFd_ = m->fd();
    return m;
}

std::optional<std::string> Server::Listen(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path)
        return "socket path too long: " + path;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);

    // Two devices started at once for the same socket (two programs that both
    // found none) must not both take it: the lock decides.
    const std::string lockPath = path + ".lock";
    lock_.reset(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!lock_.valid())
        return "cannot open " + lockPath + ": " + std::strerror(errno);
    if (::flock(lock_.get(), LOCK_EX | LOCK_NB) != 0) {
        lock_.reset();
        return "a device is already running at " + path;
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode))
            return path + " exists and is not a socket";
        // Somebody answering there is a running device; silence is a stale file.
        UniqueFd probe(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
        if (::connect(probe.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
            return "a device is already running at " + path;
        ::unlink(path.c_str());
    }
    listener_.reset(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!listener_.valid())
        return std::string("socket: ") + std::strerror(errno);
    const mode_t old = ::umask(0077);
    int bound = ::bind(listener_.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::umask(old);
    if (bound != 0)
        return "cannot listen at " + path + ": " + std::strerror(errno);
    if (::listen(listener_.get(), 64) != 0)
        return std::string("listen: ") + std::strerror(errno);
    socketPath_ = path;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = listener_.get();
    ::epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, listener_.get(), &ev);
    return std::nullopt;
}

void Server::AddFd(int fd, std::function<void()> onReadable) {
    if (fd < 0)
        return;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    ::epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, fd, &ev);
    extraFds_[fd] = {UniqueFd(fd), std::move(onReadable)};
}

void Server::Accept() {
    for (;;) {
        int fd = ::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0 && (errno == EMFILE || errno == ENFILE) && spare_.valid()) {
            // Out of descriptors: take the caller off the queue (with the one
            // kept for this) and hang up, rather than see it again and again.
            spare_.reset();
            UniqueFd refused(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
            spare_.reset(::open("/dev/null", O_RDONLY | O_CLOEXEC));
            std::fprintf(stderr, "ce-device: out of file descriptors, a connection was refused\n");
            continue;
        }
        if (fd < 0)
            return;
        if (clients_.size() >= config_.maxConnections) {
            std::fprintf(stderr, "ce-device: %zu connections already, one more was refused\n",
                         clients_.size());
            ::close(fd);
            continue;
        }
        auto c = std::make_unique<Client>();
        c->server = this;
        c->serial = nextSerial_++;
        c->socket.reset(fd);
        ucred cred{};
        socklen_t len = sizeof cred;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0)
            c->pid = cred.pid;
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = fd;
        ::epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, fd, &ev);
        clients_[fd] = std::move(c);
    }
}

void Server::Close(int fd, const char* why) {
    auto it = clients_.find(fd);
    if (it == clients_.end())
        return;
    Client& c = *it->second;
    if (why)
        std::fprintf(stderr, "ce-device: closing connection of pid %d: %s\n", c.pid, why);
    ::epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, fd, nullptr);
    if (c.role == Role::Program && c.id != 0)
        device_->Disconnect(c.id);
    clients_.erase(it);
}

void Server::Flush(Client& c) {
    while (!c.pending.empty()) {
        Client::Pending& p = c.pending.front();
        ssize_t n =
            SendDatagramOnce(c.socket.get(), p.bytes, p.fd.get(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (c.writable) {
                c.writable = false;
                epoll_event ev{};
                ev.events = EPOLLIN | EPOLLOUT;
                ev.data.fd = c.socket.get();
                ::epoll_ctl(epoll_.get(), EPOLL_CTL_MOD, c.socket.get(), &ev);
            }
            if (c.pending.size() > config_.limits.cutOff)
                closing_.emplace_back(c.socket.get(), c.serial);
            return;
        }
        if (n < 0 && errno == EMSGSIZE) {
            // A datagram this socket cannot carry is a fault of that one
            // message, never a sign that the peer has gone.
            std::fprintf(stderr, "ce-device: a %zu-byte message to pid %d was too large to send\n",
                         p.bytes.size(), c.pid);
        } else if (n < 0) {
            // The peer is gone; the read side will see it and close.
            c.pending.clear();
            c.pendingPosted = 0;
            return;
        }
        if (p.posted)
            --c.pendingPosted;
        c.pending.pop_front();
    }
    if (!c.writable) {
        c.writable = true;
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = c.socket.get();
        ::epoll_ctl(epoll_.get(), EPOLL_CTL_MOD, c.socket.get(), &ev);
    }
}

void Server::Reply(Client& c, Bytes bytes, int fd) {
    Client::Pending p;
    p.bytes = std::move(bytes);
    if (fd >= 0)
        p.fd.reset(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    c.pending.push_back(std::move(p));
    Flush(c);
}

void Server::Read(Client& c) {
    const int fd = c.socket.get();
    // A bounded batch per wake-up, so one busy program cannot starve the rest.
    for (int i = 0; i < 64; ++i) {
        const Sender from =
            !c.greeted ? Sender::Program
                       : (c.role == Role::Automation ? Sender::Automation : Sender::Program);
        Received r = ReceiveDatagram(fd, from, true);
        if (r.status == ReceiveStatus::WouldBlock)
            return;
        if (r.status == ReceiveStatus::Closed) {
            Close(fd, nullptr);
            return;
        }
        if (r.status == ReceiveStatus::Malformed) {
            std::string why(Describe(r.error));
            Close(fd, why.c_str());
            return;
        }
        if (!Handle(c, r.message)) {
            Close(fd, "message out of place");
            return;
        }
        if (quit_)
            return;
    }
}

bool Server::Handle(Client& c, Message& m) {
    const Frame& f = m.frame;
    if (!c.greeted) {
        if (f.kind != Kind::Hello)
            return false;
        auto hello = f.As<HelloFields>();
        c.greeted = true;
        c.role = hello.role;
        if (c.pid == 0)
            c.pid = hello.pid;
        WelcomeFields w;
        if (c.role == Role::Program) {
            c.id = device_->Connect(&c, c.pid);
            if (c.id == 0)
                return false;
        }
        w.connectionId = c.id;
        w.screenWidth = device_->ScreenSize().cx;
        w.screenHeight = device_->ScreenSize().cy;
        const std::u16string& root = device_->Root();
        std::span<const char16_t> tail(root.data(), std::min<std::size_t>(root.size(), 4096));
        Reply(c, Encode<Kind::Welcome>(f.sequence, w, tail));
        return true;
    }
    if (f.kind == Kind::Hello)
        return false;
    bool handled = false;
    if (!HandleShared(c, m, handled))
        return false;
    if (handled)
        return true;
    return c.role == Role::Program ? HandleProgram(c, m) : HandleAutomation(c, m);
}

void Server::SendSurfaceReply(Client& c, std::uint32_t seq, bool ok, HWND hwnd) {
    SurfaceFields s;
    s.ok = ok;
    int fd = -1;
    if (ok && lastAllocatedFd_ >= 0) {
        ce::PixelView v = device_->SurfaceOf(hwnd);
        s.hasSurface = 1;
        s.width = v.width;
        s.height = v.height;
        fd = lastAllocatedFd_;
    }
    Reply(c, Encode<Kind::Surface>(seq, s), fd);
}

bool Server::HandleProgram(Client& c, Message& m) {
    const Frame& f = m.frame;
    auto own = [&](std::uint64_t hwnd) { return ce::ConnectionOf(HandleFromWire(hwnd)) == c.id; };
    switch (f.kind) {
    case Kind::CreateTopLevel: {
        auto a = f.As<CreateTopLevelFields>();
        const std::size_t bytes = SurfaceBytes(a.rect.width(), a.rect.height());
        HWND hwnd = HandleFromWire(a.hwnd);
        bool ok = own(a.hwnd) && c.surfaceBytes.size() < config_.windowsPerProgram &&
                  c.totalSurfaceBytes + bytes <= config_.surfaceBytesPerProgram &&
                  !device_->HasWindow(hwnd);
        lastAllocatedFd_ = -1;
        if (ok) {
            ce::TopLevelAttributes attrs;
            attrs.className = std::u16string(a.className.view());
            attrs.title = std::u16string(a.title.view());
            attrs.rect = RectFromWire(a.rect);
            attrs.style = a.style;
            attrs.exStyle = a.exStyle;
            attrs.owner = HandleFromWire(a.owner);
            attrs.pid = c.pid;
            device_->CreateTopLevel(c.id, hwnd, attrs);
            ok = device_->HasWindow(hwnd);
        }
        if (ok) {
            c.surfaceBytes[a.hwnd] = bytes;
            c.totalSurfaceBytes += bytes;
        }
        SendSurfaceReply(c, f.sequence, ok, hwnd);
        return true;
    }
    case Kind::DestroyTopLevel: {
        auto h = f.As<HwndFields>();
        device_->DestroyTopLevel(c.id, HandleFromWire(h.hwnd));
        if (auto it = c.surfaceBytes.find(h.hwnd); it != c.surfaceBytes.end()) {
            c.totalSurfaceBytes -= it->second;
            c.surfaceBytes.erase(it);
        }
        return true;
    }
    case Kind::ConfigureTopLevel: {
        auto cf = f.As<ConfigureFields>();
        HWND hwnd = HandleFromWire(cf.hwnd);
        UINT flags = cf.flags;
        // Only a window's own program can give it a new size: only it would
        // learn of the new surface.
        if (!own(cf.hwnd))
            flags |= SWP_NOSIZE;
        bool ok = device_->HasWindow(hwnd);
        std::size_t newBytes = 0;
        auto it = c.surfaceBytes.find(cf.hwnd);
        if (ok && !(flags & SWP_NOSIZE) && it != c.surfaceBytes.end()) {
            newBytes = SurfaceBytes(cf.rect.width(), cf.rect.height());
            if (c.totalSurfaceBytes - it->second + newBytes > config_.surfaceBytesPerProgram)
                ok = false;
        }
        lastAllocatedFd_ = -1;
        if (ok) {
            HWND after = HandleFromWire(cf.insertAfter);
            ok = device_->ConfigureTopLevel(c.id, hwnd, RectFromWire(cf.rect), after, flags).ok;
        }
        if (ok && lastAllocatedFd_ >= 0 && it != c.surfaceBytes.end()) {
            c.totalSurfaceBytes = c.totalSurfaceBytes - it->second + newBytes;
            it->second = newBytes;
        }
        SendSurfaceReply(c, f.sequence, ok, hwnd);
        return true;
    }
    case Kind::SetTitle: {
        auto t = f.As<TitleFields>();
        if (own(t.hwnd))
            device_->SetTitle(HandleFromWire(t.hwnd), t.title.view());
        return true;
    }
    case Kind::SetExStyle: {
        auto e = f.As<ExStyleFields>();
        if (own(e.hwnd))
            device_->SetExStyle(HandleFromWire(e.hwnd), e.exStyle);
        return true;
    }
    case Kind::Damage: {
        auto d = f.As<DamageFields>();
        if (own(d.hwnd))
            device_->Damage(HandleFromWire(d.hwnd), RectFromWire(d.rect));
        return true;
    }
    case Kind::Watch: {
        auto w = f.As<WatchFields>();
        device_->Watch(c.id, HandleFromWire(w.hwnd), w.watch != 0);
        Reply(c, Encode<Kind::Status>(f.sequence, StatusFields{1, 0}));
        return true;
    }
    case Kind::NotifyIcon: {
        auto n = f.As<NotifyIconFields>();
        HWND hwnd = HandleFromWire(n.hwnd);
        bool ok = shell_ && own(n.hwnd) && device_->HasWindow(hwnd);
        if (ok) {
            ce::NotifyIconData icon;
            icon.hwnd = hwnd;
            icon.id = n.id;
            icon.callbackMessage = n.callbackMessage;
            if (n.hasPixels)
                icon.pixels.assign(std::begin(n.pixels), std::end(n.pixels));
            ok = shell_->NotifyIcon(c.id, static_cast<ce::NotifyIconAction>(n.action), icon);
        }
        Reply(c, Encode<Kind::Status>(f.sequence, StatusFields{ok ? 1 : 0, 0}));
        return true;
    }
    case Kind::DoneButton: {
        auto d = f.As<DoneButtonFields>();
        if (shell_ && own(d.hwnd) && own(d.topLevel))
            shell_->DoneButton(c.id, HandleFromWire(d.hwnd), HandleFromWire(d.topLevel), d.show != 0);
        return true;
    }
    case Kind::MenuBar: {
        auto mb = f.As<MenuBarFields>();
        if (!shell_ || !own(mb.menuBar))
            return true;
        if (!mb.show) {
            shell_->RemoveMenuBar(c.id, HandleFromWire(mb.menuBar));
            return true;
        }
        if (!own(mb.owner) || !own(mb.topLevel))
            return true;
        ce::MenuBarData bar;
        bar.menuBar = HandleFromWire(mb.menuBar);
        bar.owner = HandleFromWire(mb.owner);
        bar.topLevel = HandleFromWire(mb.topLevel);
        for (std::size_t i = 0; i < f.tailCount; ++i) {
            auto b = f.TailAt<MenuBarButtonRecord>(i);
            bar.buttons.push_back({b.command, b.enabled != 0, std::u16string(b.label.view())});
        }
        shell_->SetMenuBar(c.id, bar);
        return true;
    }
    case Kind::LowerInputPanel:
        if (shell_)
            shell_->LowerInputPanel();
        return true;
    case Kind::SetCapture: {
        HandleFields prev{WireHandle(device_->Capture())};
        device_->SetCapture(c.id, HandleFromWire(f.As<HwndFields>().hwnd));
        Reply(c, Encode<Kind::Handle>(f.sequence, prev));
        return true;
    }
    case Kind::ReleaseCapture:
        device_->ReleaseCapture(c.id);
        Reply(c, Encode<Kind::Status>(f.sequence, StatusFields{1, 0}));
        return true;
    case Kind::GetCapture:
        Reply(c, Encode<Kind::Handle>(f.sequence, HandleFields{WireHandle(device_->Capture())}));
        return true;
    default:
        return false;
    }
}

bool Server::HandleShared(Client& c, Message& m, bool& handled) {
    const Frame& f = m.frame;
    handled = true;
    switch (f.kind) {
    case Kind::FindWindow: {
        auto q = f.As<FindWindowFields>();
        std::optional<std::u16string> cls, title;
        if (q.hasClass)
            cls = std::u16string(q.className.view());
        if (q.hasTitle)
            title = std::u16string(q.title.view());
        Reply(c, Encode<Kind::Handle>(f.sequence,
                                      HandleFields{WireHandle(device_->FindWindow(cls, title))}));
        return true;
    }
    case Kind::GetWindowInfo: {
        WindowInfoFields r;
        if (auto info = device_->GetWindowInfo(HandleFromWire(f.As<HwndFields>().hwnd))) {
            r.exists = 1;
            r.window = RecordOf(*info, device_->Foreground());
        }
        Reply(c, Encode<Kind::WindowInfo>(f.sequence, r));
        return true;
    }
    case Kind::ListWindows: {
        std::vector<WindowRecord> list;
        for (const ce::WindowInfo& w : device_->ListWindows())
            list.push_back(RecordOf(w, device_->Foreground()));
        EncodedWindowList reply = EncodeWindowList(f.sequence, list);
        Reply(c, std::move(reply.bytes), reply.fd.get());
        return true;
    }
    case Kind::GetForeground:
        Reply(c, Encode<Kind::Handle>(f.sequence, HandleFields{WireHandle(device_->Foreground())}));
        return true;
    case Kind::SetForeground: {
        bool ok = device_->SetForeground(HandleFromWire(f.As<ForegroundFields>().hwnd));
        Reply(c, Encode<Kind::Status>(f.sequence, StatusFields{ok ? 1 : 0, 0}));
        return true;
    }
    case Kind::Post: {
        auto p = f.As<PostFields>();
        posting_ = true;
        bool ok = device_->Post(HandleFromWire(p.hwnd), p.message, static_cast<WPARAM>(p.wParam),
                                static_cast<LPARAM>(p.lParam));
        posting_ = false;
        Reply(c, Encode<Kind::Status>(f.sequence, StatusFields{ok ? 1 : 0, 0}));
        return true;
    }
    case Kind::SetClipboard: {
        std::u16string text = f.TailText();
        device_->SetClipboardText(text);
        if (presentation_)
            presentation_->ClipboardChanged(text);
        Reply(c, Encode<Kind::Status>(f.sequence, StatusFields{1, 0}));
        return true;
    }
    case Kind::GetClipboard: {
        auto text = device_->ClipboardText();
        std::u16string t = text.value_or(std::u16string{});
        if (t.size() > 60000)
            t.resize(60000);
        Reply(c, Encode<Kind::ClipboardText>(f.sequence, StatusFields{text ? 1 : 0, 0},
                                             std::span<const char16_t>(t)));
        return true;
    }
    default:
        handled = false;
        return true;
    }
}

bool Server::HandleAutomation(Client& c, Message& m) {
    const Frame& f = m.frame;
    const StatusFields ok{1, 0};
    switch (f.kind) {
    case Kind::Stylus: {
        auto s = f.As<StylusFields>();
        switch (s.action) {
        case StylusAction::Down:
            device_->StylusDown(s.x, s.y);
            break;
        case StylusAction::Move:
            device_->StylusMove(s.x, s.y);
            break;
        case StylusAction::Up:
            device_->StylusUp(s.x, s.y);
            break;
        }
        Reply(c, Encode<Kind::Status>(f.sequence, ok));
        return true;
    }
    case Kind::Key: {
        auto k = f.As<KeyFields>();
        if (k.action != KeyAction::Up)
            device_->Key(k.virtualKey, true);
        if (k.action != KeyAction::Up && k.character != 0) {
            char16_t ch = static_cast<char16_t>(k.character);
            device_->Type(std::u16string_view(&ch, 1));
        }
        if (k.action != KeyAction::Down)
            device_->Key(k.virtualKey, false);
        Reply(c, Encode<Kind::Status>(f.sequence, ok));
        return true;
    }
    case Kind::Type:
        device_->Type(f.TailText());
        Reply(c, Encode<Kind::Status>(f.sequence, ok));
        return true;
    case Kind::Screenshot: {
        auto req = f.As<ScreenshotRequestFields>();
        Compose();
        ScreenshotFields s;
        s.frame = frames_;
        std::optional<SharedSurface> shot;
        if (req.source == ScreenshotSource::Window) {
            std::vector<std::uint32_t> pixels;
            int w = 0, h = 0;
            if (presentation_ && presentation_->Capture(pixels, w, h) && ValidSurfaceSize(w, h) &&
                (shot = SharedSurface::Create(w, h)))
                std::memcpy(shot->view().pixels, pixels.data(), pixels.size() * 4);
        } else {
            // The screen goes straight into the memory the caller maps.
            const ce::PixelView screen = device_->Screen();
            if ((shot = SharedSurface::Create(screen.width, screen.height))) {
                const ce::PixelView to = shot->view();
                for (int y = 0; y < screen.height; ++y)
                    std::memcpy(to.row(y), screen.row(y), static_cast<std::size_t>(screen.width) * 4);
            }
        }
        if (shot) {
            s.ok = 1;
            s.width = shot->width();
            s.height = shot->height();
        }
        Reply(c, Encode<Kind::ScreenshotReply>(f.sequence, s), shot ? shot->fd() : -1);
        return true;
    }
    case Kind::ReadPixel: {
        auto pt = f.As<PointFields>();
        Compose();
        PixelFields px;
        px.frame = frames_;
        const SIZE size = device_->ScreenSize();
        if (pt.x < size.cx && pt.y < size.cy) {
            px.ok = 1;
            px.rgb = device_->Screen().row(pt.y)[pt.x] & 0x00FFFFFFu;
        }
        Reply(c, Encode<Kind::Pixel>(f.sequence, px));
        return true;
    }
    case Kind::Sip: {
        auto s = f.As<SipFields>();
        if (shell_)
            shell_->ShowSip(s.show != 0);
        Reply(c, Encode<Kind::Status>(f.sequence, StatusFields{shell_ ? 1 : 0, 0}));
        return true;
    }
    case Kind::Quit:
        Reply(c, Encode<Kind::Status>(f.sequence, ok));
        quit_ = true;
        return true;
    default:
        return false;
    }
}

void Server::Process(int timeoutMs) {
    epoll_event events[64];
    int n;
    do {
        n = ::epoll_wait(epoll_.get(), events, 64, timeoutMs);
    } while (n < 0 && errno == EINTR);
    for (int i = 0; i < n; ++i) {
        const int fd = events[i].data.fd;
        if (fd == listener_.get()) {
            Accept();
            continue;
        }
        if (auto extra = extraFds_.find(fd); extra != extraFds_.end()) {
            extra->second.second();
            continue;
        }
        auto it = clients_.find(fd);
        if (it == clients_.end())
            continue;
        Client& c = *it->second;
        if (events[i].events & EPOLLOUT)
            Flush(c);
        if (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR))
            Read(c);
        if (quit_)
            break;
    }
    for (auto [fd, serial] : closing_) {
        auto it = clients_.find(fd);
        if (it != clients_.end() && it->second->serial == serial)
            Close(fd, "it does not read what the device sends");
    }
    closing_.clear();
    if (shell_)
        shell_->Refresh();
    NotifyWindowChanges();
}

int Server::NextTimeoutMs() const {
    int ms = shell_ ? shell_->MsUntilNextMinute() : -1;
    // A window waiting for its first frame is shown at its deadline anyway.
    if (auto frame = device_->NextFirstFrameDeadlineMs()) {
        int f = static_cast<int>(std::min<std::uint64_t>(*frame, 60000));
        ms = ms < 0 ? f : std::min(ms, f);
    }
    return ms;
}

RECT Server::Compose() {
    // The bars first, so that the screen never shows a title or an icon of a
    // window that has gone.
    if (shell_)
        shell_->Refresh();
    RECT r = device_->Compose();
    if (!RectEmpty(r))
        ++frames_;
    return r;
}

// Automation waits for windows to come, change and go; it hears of it here
// instead of asking again and again.
void Server::NotifyWindowChanges() {
    bool anyAutomation = false;
    for (auto& [fd, c] : clients_)
        anyAutomation |= c->greeted && c->role == Role::Automation;
    if (!anyAutomation)
        return;
    const std::size_t sig = device_->WindowsDigest();
    if (sig == windowsSignature_)
        return;
    windowsSignature_ = sig;
    for (auto& [fd, c] : clients_) {
        if (c->greeted && c->role == Role::Automation) {
            c->pending.push_back(
                {Encode<Kind::WindowsChanged>(0, NoFields{}), {}, false, false, 0});
            Flush(*c);
        }
    }
}

} // namespace device
