#include "device/server/server.h"

#include "platform/link/messages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <malloc.h>
#include <set>
#include <sys/epoll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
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
        std::size_t cost = 0; // bytes held while it waits
    };

    Server* server = nullptr;
    std::uint64_t serial = 0;
    UniqueFd socket;
    bool greeted = false;
    std::chrono::steady_clock::time_point helloDeadline;
    Role role = Role::Program;
    std::uint32_t id = 0; // the device connection of a program
    int pid = 0;
    std::deque<Pending> pending;
    std::size_t pendingPosted = 0;
    std::size_t pendingBytes = 0;
    std::size_t pendingFds = 0;
    std::size_t peakBytes = 0;
    bool cutOff = false; // over its budget: nothing more is read or queued

    // Whether one more of this cost fits the budget.
    bool Fits(std::size_t cost, bool withFd) const {
        const EventQueueLimits& limits = server->config_.limits;
        return pendingBytes + cost <= limits.queuedBytes &&
               (!withFd || pendingFds < limits.queuedDescriptors);
    }
    void Push(Pending p) {
        p.cost += p.bytes.size();
        pendingBytes += p.cost;
        peakBytes = std::max(peakBytes, pendingBytes);
        pendingFds += p.fd.valid() ? 1 : 0;
        pendingPosted += p.posted ? 1 : 0;
        pending.push_back(std::move(p));
    }
    void Forget(const Pending& p) {
        pendingBytes -= p.cost;
        pendingFds -= p.fd.valid() ? 1 : 0;
        pendingPosted -= p.posted ? 1 : 0;
    }
    void PopFront() {
        Forget(pending.front());
        pending.pop_front();
    }
    void PopBack() {
        Forget(pending.back());
        pending.pop_back();
    }
    void Clear() {
        pending.clear();
        pendingPosted = pendingBytes = pendingFds = 0;
    }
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
        if (cutOff)
            return false;
        if (move && !pending.empty() && pending.back().move &&
            pending.back().target == WireHandle(e.hwnd)) {
            PopBack();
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
        if (!Fits(p.bytes.size(), false)) {
            // Refused, as a full queue refuses; the connection is over its
            // budget and goes once this batch is done.
            server->CutOff(*this);
            return false;
        }
        Push(std::move(p));
        server->Flush(*this);
        return true;
    }
};

Server::Server(ServerConfig config) : config_(std::move(config)) {
    epoll_.reset(::epoll_create1(EPOLL_CLOEXEC));
    spare_.reset(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    helloTimer_.reset(::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK));
    if (helloTimer_.valid()) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = helloTimer_.get();
        ::epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, helloTimer_.get(), &ev);
    }
    DeviceOptions options;
    options.root = config_.root;
    options.firstFrameWaitMs = config_.firstFrameWaitMs;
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
        if (fd < 0 && (errno == EMFILE || errno == ENFILE)) {
            if (!spare_.valid()) {
                // Nothing to refuse the caller with: stop listening until a
                // descriptor comes free, rather than be woken for it again and again.
                PauseListening();
                return;
            }
            // Out of descriptors (which accept says whether or not anyone
            // waits): take a caller off the queue with the one kept for this and
            // hang up on it, then keep the freed one again.
            spare_.reset();
            const int refused = ::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC);
            if (refused >= 0)
                ::close(refused);
            spare_.reset(::open("/dev/null", O_RDONLY | O_CLOEXEC));
            if (refused < 0)
                return; // nobody was waiting
            std::fprintf(stderr, "ce-device: out of file descriptors, a connection was refused\n");
            continue;
        }
        if (fd < 0)
            return;
        ucred cred{};
        socklen_t len = sizeof cred;
        const int pid = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 ? cred.pid : 0;
        if (!MakeRoomFor(pid)) {
            ::close(fd);
            continue;
        }
        auto c = std::make_unique<Client>();
        c->server = this;
        c->serial = nextSerial_++;
        c->socket.reset(fd);
        c->pid = pid;
        c->helloDeadline = std::chrono::steady_clock::now() + config_.helloTimeout;
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = fd;
        ::epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, fd, &ev);
        clients_[fd] = std::move(c);
        ArmHelloTimer();
    }
}

bool Server::MakeRoomFor(int pid) {
    if (pid > 0) {
        std::size_t ofPid = 0;
        for (const auto& [fd, c] : clients_)
            ofPid += c->pid == pid;
        if (ofPid >= config_.connectionsPerProcess) {
            std::fprintf(stderr, "ce-device: pid %d has %zu connections already, one more was refused\n",
                         pid, ofPid);
            return false;
        }
    }
    if (clients_.size() < config_.maxConnections)
        return true;
    // Full: a connection that has not even said hello gives way to the newcomer.
    Client* oldest = nullptr;
    for (const auto& [fd, c] : clients_)
        if (!c->greeted && (!oldest || c->helloDeadline < oldest->helloDeadline))
            oldest = c.get();
    if (!oldest) {
        std::fprintf(stderr, "ce-device: %zu connections already, one more was refused\n",
                     clients_.size());
        return false;
    }
    Close(oldest->socket.get(), "it said nothing, and a newcomer needed its place");
    return true;
}

void Server::ArmHelloTimer() {
    if (!helloTimer_.valid())
        return;
    std::optional<std::chrono::steady_clock::time_point> next;
    for (const auto& [fd, c] : clients_)
        if (!c->greeted && (!next || c->helloDeadline < *next))
            next = c->helloDeadline;
    itimerspec due{};
    if (next) {
        auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(*next - std::chrono::steady_clock::now());
        if (wait.count() < 1)
            wait = std::chrono::nanoseconds(1); // zero would disarm it
        due.it_value.tv_sec = static_cast<time_t>(wait.count() / 1000000000);
        due.it_value.tv_nsec = static_cast<long>(wait.count() % 1000000000);
    }
    ::timerfd_settime(helloTimer_.get(), 0, &due, nullptr);
}

void Server::CloseSilent() {
    std::uint64_t expirations;
    [[maybe_unused]] auto r = ::read(helloTimer_.get(), &expirations, sizeof expirations);
    const auto now = std::chrono::steady_clock::now();
    std::vector<int> silent;
    for (const auto& [fd, c] : clients_)
        if (!c->greeted && c->helloDeadline <= now)
            silent.push_back(fd);
    for (int fd : silent)
        Close(fd, "it said nothing for too long");
    ArmHelloTimer();
}

void Server::PauseListening() {
    if (listening_) {
        listening_ = false;
        epoll_event ev{};
        ev.data.fd = listener_.get();
        ::epoll_ctl(epoll_.get(), EPOLL_CTL_MOD, listener_.get(), &ev);
    }
}

void Server::RegainSpare() {
    if (!spare_.valid())
        spare_.reset(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (spare_.valid() && !listening_ && listener_.valid()) {
        listening_ = true;
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = listener_.get();
        ::epoll_ctl(epoll_.get(), EPOLL_CTL_MOD, listener_.get(), &ev);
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
    const bool heldMuch = c.peakBytes > (1u << 20);
    clients_.erase(it);
    // What a connection that let much pile up held goes back to the system,
    // not only to the allocator.
    if (heldMuch)
        ::malloc_trim(0);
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
                CutOff(c);
            return;
        }
        if (n < 0 && errno == EMSGSIZE) {
            // A datagram this socket cannot carry is a fault of that one
            // message, never a sign that the peer has gone.
            std::fprintf(stderr, "ce-device: a %zu-byte message to pid %d was too large to send\n",
                         p.bytes.size(), c.pid);
        } else if (n < 0) {
            // The peer is gone; the read side will see it and close.
            c.Clear();
            return;
        }
        c.PopFront();
    }
    if (!c.writable) {
        c.writable = true;
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = c.socket.get();
        ::epoll_ctl(epoll_.get(), EPOLL_CTL_MOD, c.socket.get(), &ev);
    }
}

void Server::Reply(Client& c, Bytes bytes, int fd, std::size_t memory) {
    if (c.cutOff)
        return;
    if (!c.Fits(bytes.size() + memory, fd >= 0)) {
        CutOff(c);
        return;
    }
    Client::Pending p;
    p.bytes = std::move(bytes);
    p.cost = memory;
    if (fd >= 0)
        p.fd.reset(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    c.Push(std::move(p));
    Flush(c);
}

void Server::CutOff(Client& c) {
    if (c.cutOff)
        return;
    c.cutOff = true;
    closing_.emplace_back(c.socket.get(), c.serial);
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
        if (quit_ || c.cutOff)
            return;
    }
}

bool Server::Handle(Client& c, Message& m) {
    const Frame& f = m.frame;
    if (!c.greeted) {
        if (f.kind != Kind::Hello)
            return false;
        auto hello = f.As<HelloFields>();
        if (hello.role == Role::Automation && !config_.automation) {
            std::fprintf(stderr, "ce-device: automation is off; pid %d was refused\n", c.pid);
            return false;
        }
        c.greeted = true;
        // Its deadline is over: a device with no one left to wait for must
        // not wake for it.
        ArmHelloTimer();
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
    case Kind::InputDone:
        device_->InputDone(c.id);
        return true;
    case Kind::OpenNamedObject: {
        const bool free = device_->OpenNamedObject(c.id, f.As<NamedObjectFields>().name.view());
        Reply(c, Encode<Kind::Status>(f.sequence, StatusFields{free ? 1 : 0, 0}));
        return true;
    }
    case Kind::CloseNamedObject:
        device_->CloseNamedObject(c.id, f.As<NamedObjectFields>().name.view());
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
        const std::size_t memory = reply.fd.valid() ? list.size() * sizeof(WindowRecord) : 0;
        Reply(c, std::move(reply.bytes), reply.fd.get(), memory);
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
        if (presentation_)
            presentation_->ReadDesktopClipboard();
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
        Reply(c, Encode<Kind::ScreenshotReply>(f.sequence, s), shot ? shot->fd() : -1,
              shot ? SurfaceBytes(shot->width(), shot->height()) : 0);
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
    case Kind::ShellParts: {
        std::vector<ShellPartRecord> parts;
        if (shell_) {
            shell_->Refresh();
            for (const Shell::Part& p : shell_->Parts()) {
                ShellPartRecord r;
                r.kind = p.kind;
                r.id = p.id;
                r.hwnd = WireHandle(p.hwnd);
                r.rect = ToWire(p.rect);
                r.enabled = p.enabled ? 1 : 0;
                r.label.assign(p.label);
                if (parts.size() < 128)
                    parts.push_back(r);
            }
        }
        Reply(c, Encode<Kind::ShellPartList>(f.sequence, NoFields{},
                                             std::span<const ShellPartRecord>(parts)));
        return true;
    }
    case Kind::Quit:
        Reply(c, Encode<Kind::Status>(f.sequence, ok));
        quit_ = true;
        return true;
    case Kind::SwitchOff:
        Reply(c, Encode<Kind::Status>(f.sequence, ok));
        Shutdown();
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
        if (fd == helloTimer_.get()) {
            CloseSilent();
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
            Close(fd, "it does not read what the device sends (over its budget)");
    }
    closing_.clear();
    // Descriptors may have come free in this batch (a connection or a window
    // gone): the spare first, then the callers waiting.
    if (!spare_.valid() || !listening_)
        RegainSpare();
    if (shell_)
        shell_->Refresh();
    NotifyWindowChanges();
}

int Server::NextTimeoutMs() const {
    int ms = shell_ ? shell_->MsUntilNextMinute() : -1;
    auto sooner = [&ms](int other) { ms = ms < 0 ? other : std::min(ms, other); };
    // A window waiting for its first frame is shown at its deadline anyway.
    if (auto frame = device_->NextFirstFrameDeadlineMs())
        sooner(static_cast<int>(std::min<std::uint64_t>(*frame, 60000)));
    // Input held for a program's answer goes on at its deadline without it.
    if (auto held = device_->NextHeldInputDeadlineMs())
        sooner(static_cast<int>(std::min<std::uint64_t>(*held, 60000)));
    if (shutdownDeadline_) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              *shutdownDeadline_ - std::chrono::steady_clock::now())
                              .count();
        sooner(static_cast<int>(std::clamp<long long>(left + 1, 0, 60000)));
    }
    return ms;
}

bool Server::QuitRequested() const {
    if (quit_)
        return true;
    if (!shutdownDeadline_)
        return false;
    if (std::chrono::steady_clock::now() >= *shutdownDeadline_)
        return true;
    for (const auto& [fd, c] : clients_)
        if (c->greeted && c->role == Role::Program)
            return false;
    return true;
}

void Server::Shutdown() {
    if (shutdownDeadline_) {
        quit_ = true;
        return;
    }
    shutdownDeadline_ = std::chrono::steady_clock::now() + config_.shutdownGrace;
    std::set<std::uint32_t> programs;
    for (const auto& [fd, c] : clients_)
        if (c->greeted && c->role == Role::Program && c->id != 0)
            programs.insert(c->id);
    // As a program closing itself would: the windows on top (its dialogs) first.
    std::fprintf(stderr, "ce-device: shutting down, asking %zu programs to close\n", programs.size());
    for (const ce::WindowInfo& w : device_->ListWindows()) {
        if (!programs.count(ce::ConnectionOf(w.hwnd)))
            continue;
        posting_ = true;
        device_->Post(w.hwnd, WM_CLOSE, 0, 0);
        posting_ = false;
    }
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
        if (c->greeted && c->role == Role::Automation)
            Reply(*c, Encode<Kind::WindowsChanged>(0, NoFields{}));
    }
}

} // namespace device
