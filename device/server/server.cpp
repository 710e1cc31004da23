/*
 * Serves the device to other processes over a local socket: one epoll loop accepts connections,
 * reads their requests, passes them to the device or its shell and queues the answers. Process
 * runs one round: Accept or Read, then Handle and a handler from the table, then Reply and Flush.
 * Events travel the other way, from the device through a client's Deliver into the same queue. A
 * connection must say hello before anything else, and its queue, windows and surface memory are
 * held to limits. One that goes over its queue budget is marked and closed at the end of the
 * round, because callers further up still use it.
 */
#include "device/server/server.h"

#include "platform/link/messages.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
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
    // Takes over the shared memory, which therefore lives as long as the device keeps this
    // surface; SharedFd is what lets the program map the same pixels.
    explicit MemfdSurface(SharedSurface s) : s_(std::move(s)) {}
    ce::PixelView View() override { return s_.view(); }
    int SharedFd() const override { return s_.fd(); }

private:
    SharedSurface s_;
};

// The foreground window is passed in because a WindowInfo does not say whether it is the one; the
// caller asks the device for it and the record carries the result as a flag.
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

// A window handle carries the number of the connection that made it, so ownership is decided from
// the handle alone, without asking whether the window exists. Handlers that need the window to
// exist check HasWindow as well.
bool Owns(std::uint32_t connection, std::uint64_t hwnd) {
    return ce::ConnectionOf(HandleFromWire(hwnd)) == connection;
}

// The strings are copied out of the message fields, so the attributes do not depend on the
// message. The pid comes from the connection and not from the request.
ce::TopLevelAttributes AttributesOf(const CreateTopLevelFields& a, int pid) {
    ce::TopLevelAttributes attrs;
    attrs.className = std::u16string(a.className.view());
    attrs.title = std::u16string(a.title.view());
    attrs.rect = RectFromWire(a.rect);
    attrs.style = a.style;
    attrs.exStyle = a.exStyle;
    attrs.owner = HandleFromWire(a.owner);
    attrs.pid = pid;
    return attrs;
}

// Every kind a connection may send after its hello has a handler, and no
// other kind has one: the handlers and the protocol table stay together.
constexpr bool HandlesEveryRequest(const std::array<bool, kKinds.size()>& handled) {
    // Starts at 1, so slot 0 is not compared with the protocol table; Handle refuses kind 0 as
    // long as its slot holds no handler.
    for (std::size_t i = 1; i < kKinds.size(); ++i) {
        const bool request = kKinds[i].sender != Sender::Device && Kind(i) != Kind::Hello;
        if (request != handled[i])
            return false;
    }
    return true;
}
// Not constexpr: the handler table, made as the device compiles, stops the
// build by calling it when it is wrong (a kind twice, one left out, one extra).
void HandlersDoNotMatchTheProtocolTable() {}

} // namespace

// One connection with its outgoing queue. The device holds a program's Client as its event sink
// from Greet until Close, so Close has to disconnect it from the device before it is destroyed.
struct Server::Client final : ConnectionSink {
    // One datagram that has not been sent yet, with the descriptor that travels with it, if there
    // is one.
    struct Pending {
        Bytes bytes;
        UniqueFd fd;
        bool posted = false;
        bool move = false; // a stylus move, which a later one may replace
        // The window a move is meant for: a newer move replaces a waiting one when both name the
        // same window.
        std::uint64_t target = 0;
        std::size_t cost = 0; // bytes held while it waits
    };

    Server* server = nullptr;
    // Tells this connection from a later one that was given the same descriptor number, since the
    // system reuses those numbers after a close.
    std::uint64_t serial = 0;
    UniqueFd socket;
    bool greeted = false;
    // By when the hello must have come. It has no meaning once greeted is set.
    std::chrono::steady_clock::time_point helloDeadline;
    Role role = Role::Program;
    // Stays 0 for automation and for a program the device could not number; Close then has nothing
    // to disconnect.
    std::uint32_t id = 0; // the device connection of a program
    int pid = 0;
    std::deque<Pending> pending;
    // The three running totals below describe what is in pending, so entries must come and go
    // through Push, PopFront, PopBack and Clear. Changing the deque directly would leave the
    // budget wrong for the rest of the connection.
    std::size_t pendingPosted = 0;
    std::size_t pendingBytes = 0;
    std::size_t pendingFds = 0;
    // The most that ever waited here; it is not lowered when the queue empties. Close uses it to
    // decide whether memory should go back to the system.
    std::size_t peakBytes = 0;
    bool cutOff = false; // over its budget: nothing more is read or queued

    // Whether one more of this cost fits the budget.
    bool Fits(std::size_t cost, bool withFd) const {
        const EventQueueLimits& limits = server->config_.limits;
        // Filling the byte budget exactly is allowed: with a limit of 1000 and 900 bytes waiting,
        // a cost of 100 fits and 101 does not. Descriptors are counted separately, because a small
        // message can still hold one open.
        return pendingBytes + cost <= limits.queuedBytes &&
               (!withFd || pendingFds < limits.queuedDescriptors);
    }
    // Adds the datagram's own size to a cost that may already hold the shared memory behind its
    // descriptor. A reply of 40 bytes with 1000 bytes of memory arrives with cost 1000 and is
    // counted as 1040.
    void Push(Pending p) {
        p.cost += p.bytes.size();
        pendingBytes += p.cost;
        peakBytes = std::max(peakBytes, pendingBytes);
        pendingFds += p.fd.valid() ? 1 : 0;
        pendingPosted += p.posted ? 1 : 0;
        pending.push_back(std::move(p));
    }
    // The exact reverse of what Push counted. It has to run while the entry still holds its
    // descriptor, or pendingFds would not go down.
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
    // False while the socket's buffer is full and epoll also watches for room to write. Flush
    // changes it together with the epoll registration, so the two must agree.
    bool writable = true;
    // Bytes of surface memory by window, keyed by the handle as the wire carries it.
    // totalSurfaceBytes is their sum, and both must change together.
    std::unordered_map<std::uint64_t, std::size_t> surfaceBytes;
    std::size_t totalSurfaceBytes = 0;

    // Called by the device to hand this connection an event; false means it was not queued. Events
    // posted on behalf of others have a limit of their own, so a flood of posts is refused while
    // the device's own input can still get in.
    bool Deliver(const ce::Event& e) override {
        const EventQueueLimits& limits = server->config_.limits;
        const bool posted = server->posting_;
        if (posted && pendingPosted >= limits.posted)
            return false;
        // A move that has not left yet is replaced by a newer one to the same window.
        const bool move = e.message == WM_MOUSEMOVE && !posted;
        if (cutOff)
            return false;
        // Only the last entry may be replaced, which keeps moves and clicks in order. With a move
        // waiting at the back, a second move to that window takes its place; with a move and then
        // a click waiting, the new move is queued behind the click. Because a replacement does not
        // lengthen the queue, it is let in even when the queue is full.
        if (move && !pending.empty() && pending.back().move &&
            pending.back().target == WireHandle(e.hwnd)) {
            PopBack();
        } else if (pending.size() >= limits.total && !posted) {
            return false;
        }
        // The sequence number 0 in the datagram marks it as no answer to a request; replies carry
        // the number of the request they answer.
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
        // Tries to send at once, so that an event waits in the queue only when the socket is full
        // or older messages are ahead of it.
        server->Flush(*this);
        return true;
    }
};

// The order matters: epoll must exist before the timer is registered with it, and the device
// before the shell that is built on it. The allocator keeps a pointer to this server, so the
// server must stay where it was made.
Server::Server(ServerConfig config) : config_(std::move(config)) {
    epoll_.reset(::epoll_create1(EPOLL_CLOEXEC));
    // A descriptor held in reserve. Accept gives it up when the process has none left, so that it
    // can still take a waiting caller off the queue and hang up.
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

// The shell works on the device and so goes before it. The socket file is removed only if Listen
// got far enough to record its path, so a server that failed to start leaves another device's
// socket alone.
Server::~Server() {
    clients_.clear();
    shell_.reset();
    // The lock file stays: taking it away could let two later devices each
    // lock a different file.
    if (listener_.valid() && !socketPath_.empty())
        ::unlink(socketPath_.c_str());
}

// Negative sizes become 0 before shared memory is asked for. A surface from the fallback has no
// descriptor to share, so the program is told of its window without being given pixels to map.
std::unique_ptr<SurfaceBuffer> Server::Allocate(int width, int height) {
    auto s = SharedSurface::Create(std::max(width, 0), std::max(height, 0));
    if (!s) {
        // Out of shared memory: the window still exists, with memory of its own.
        return AllocateHeapSurface(width, height);
    }
    return std::make_unique<MemfdSurface>(std::move(*s));
}

// Returns the reason for a failure, or nothing when the device listens. The steps depend on their
// order: the lock is taken first, then a stale socket file is looked for and removed, and only
// then is the new socket bound.
std::optional<std::string> Server::Listen(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The path needs room for its closing zero byte too, hence >= and the copy of size + 1 bytes:
    // a field of 108 bytes takes a path of at most 107.
    if (path.size() >= sizeof addr.sun_path)
        return "socket path too long: " + path;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);

    // Two devices started at once for the same socket (two programs that both
    // found none) must not both take it: the lock decides.
    const std::string lockPath = path + ".lock";
    lock_.reset(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!lock_.valid())
        return "cannot open " + lockPath + ": " + std::strerror(errno);
    // Does not wait for the lock: if another device holds it, the call fails at once. The lock
    // lasts as long as lock_ stays open, and the kernel drops it when the process ends, however it
    // ends.
    if (::flock(lock_.get(), LOCK_EX | LOCK_NB) != 0) {
        lock_.reset();
        return "a device is already running at " + path;
    }
    struct stat st {};
    // lstat looks at the name itself and does not follow a symbolic link, so a link counts as
    // something that is not a socket and is left in place.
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
    // The socket file gets its permissions from the umask as bind creates it, so this one is open
    // to the device's own user alone from its first moment. The umask belongs to the whole process
    // and is put back straight after; umask does not touch errno, so the message below still
    // reports bind's error.
    const mode_t old = ::umask(0077);
    int bound = ::bind(listener_.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::umask(old);
    if (bound != 0)
        return "cannot listen at " + path + ": " + std::strerror(errno);
    if (::listen(listener_.get(), 64) != 0)
        return std::string("listen: ") + std::strerror(errno);
    // Recorded only now that listening works, because the destructor deletes whatever this names.
    socketPath_ = path;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = listener_.get();
    ::epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, listener_.get(), &ev);
    return std::nullopt;
}

// Takes ownership of the descriptor and calls onReadable from Process while it has something to
// read. The callback must consume what is there, or epoll reports it again in the next round. A
// negative descriptor is ignored.
void Server::AddFd(int fd, std::function<void()> onReadable) {
    if (fd < 0)
        return;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    ::epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, fd, &ev);
    extraFds_[fd] = {UniqueFd(fd), std::move(onReadable)};
}

// Takes every waiting caller, until accept reports that nobody is left. Any error other than a
// shortage of descriptors also ends the round; epoll goes on reporting the listener while callers
// wait, so none is forgotten.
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
        // The kernel names the process at the other end. If it cannot, the pid is 0, the limit per
        // process is not applied, and Greet takes the number the hello gives.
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

// Decides whether a newcomer may stay, and may close another connection to make room. The limit
// per process comes first, so a process that is already at its limit cannot push out somebody
// else's waiting connection.
bool Server::MakeRoomFor(int pid) {
    if (pid > 0) {
        std::size_t ofPid = 0;
        for (const auto& [fd, c] : clients_)
            ofPid += c->pid == pid;
        if (ofPid >= config_.connectionsPerProcess) {
            std::fprintf(stderr,
                         "ce-device: pid %d has %zu connections already, one more was refused\n",
                         pid, ofPid);
            return false;
        }
    }
    if (clients_.size() < config_.maxConnections)
        return true;
    // Full: a connection that has not even said hello gives way to the newcomer.
    Client* oldest = nullptr;
    // All deadlines are set with the same timeout, so the earliest one belongs to the connection
    // that has been silent longest.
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

// One timer serves all the silent connections and is set to the earliest deadline. It must be set
// again whenever a connection arrives, says hello or runs out of time. With nobody silent the time
// stays zero, which switches the timer off.
void Server::ArmHelloTimer() {
    if (!helloTimer_.valid())
        return;
    std::optional<std::chrono::steady_clock::time_point> next;
    for (const auto& [fd, c] : clients_)
        if (!c->greeted && (!next || c->helloDeadline < *next))
            next = c->helloDeadline;
    itimerspec due{};
    if (next) {
        auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(
            *next - std::chrono::steady_clock::now());
        if (wait.count() < 1)
            wait = std::chrono::nanoseconds(1); // zero would disarm it
        // The wait is split into whole seconds and the rest: 2500000000 nanoseconds become 2
        // seconds and 500000000 nanoseconds.
        due.it_value.tv_sec = static_cast<time_t>(wait.count() / 1000000000);
        due.it_value.tv_nsec = static_cast<long>(wait.count() % 1000000000);
    }
    ::timerfd_settime(helloTimer_.get(), 0, &due, nullptr);
}

void Server::CloseSilent() {
    std::uint64_t expirations;
    // Reading the count makes the timer unreadable again; otherwise epoll would wake the device
    // for it in every round. The count itself is not needed, because the deadlines are compared
    // with the clock.
    [[maybe_unused]] auto r = ::read(helloTimer_.get(), &expirations, sizeof expirations);
    const auto now = std::chrono::steady_clock::now();
    // The descriptors are collected first because Close removes entries from clients_, which must
    // not happen while the map is being walked.
    std::vector<int> silent;
    for (const auto& [fd, c] : clients_)
        if (!c->greeted && c->helloDeadline <= now)
            silent.push_back(fd);
    for (int fd : silent)
        Close(fd, "it said nothing for too long");
    ArmHelloTimer();
}

// Leaves the listener registered but asks for no events, so callers stay in the kernel's queue.
// RegainSpare asks for them again, and those who waited are then reported in the next round.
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

// Ends a connection and destroys its Client, so a caller must not touch its reference afterwards.
// An unknown descriptor is ignored. A null reason means an ordinary goodbye and prints nothing.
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
    // Read before the erase, which destroys c. The mark is 1 MiB, that is 1048576 bytes.
    const bool heldMuch = c.peakBytes > (1u << 20);
    clients_.erase(it);
    // What a connection that let much pile up held goes back to the system,
    // not only to the allocator.
    if (heldMuch)
        ::malloc_trim(0);
}

// Sends from the front until the queue is empty or the socket takes no more. It never destroys the
// client: on trouble it empties the queue or marks the connection, so Deliver and Reply can call
// it in the middle of other work.
void Server::Flush(Client& c) {
    while (!c.pending.empty()) {
        Client::Pending& p = c.pending.front();
        ssize_t n =
            SendDatagramOnce(c.socket.get(), p.bytes, p.fd.get(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The registration is changed only on the step from writable to full, not at each
            // further attempt. Process calls Flush again once epoll reports room.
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
        // Reached after a successful send and also for a message that was too large, which is
        // dropped so that those behind it can go out.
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

// Queues an answer and tries to send it at once. The memory argument is what a descriptor keeps
// alive beyond the datagram itself, so that a peer that does not read cannot pile up large shared
// blocks at the price of small messages.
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
    // The queue gets a descriptor of its own, because the message may wait longer than the caller
    // keeps the original open. The caller goes on owning the one it passed.
    if (fd >= 0)
        p.fd.reset(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    c.Push(std::move(p));
    Flush(c);
}

// Only marks the connection; Process closes it after the batch. Closing here would destroy a
// Client that Deliver, Flush or a handler is still using. The serial is noted so that a newcomer
// with the same descriptor number is not closed in its place.
void Server::CutOff(Client& c) {
    if (c.cutOff)
        return;
    c.cutOff = true;
    closing_.emplace_back(c.socket.get(), c.serial);
}

// Close destroys c, so each path that closes returns at once. Whatever is left after 64 messages
// stays in the socket, and epoll reports it again in the next round.
void Server::Read(Client& c) {
    const int fd = c.socket.get();
    // A bounded batch per wake-up, so one busy program cannot starve the rest.
    for (int i = 0; i < 64; ++i) {
        // What may be sent depends on the role, which is unknown until the hello has been handled;
        // until then every connection is checked as a program.
        const Sender from =
            !c.greeted ? Sender::Program
                       : (c.role == Role::Automation ? Sender::Automation : Sender::Program);
        Received r =
            ReceiveDatagram(fd, from, true, {received_.get(), ce::wire::kMaxMessageBytes + 1});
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
        if (const Outcome o = Handle(c, r.message.frame); o.refusal) {
            Close(fd, o.refusal);
            return;
        }
        if (quit_ || c.cutOff)
            return;
    }
}

// A refusal makes Read close the connection. A request that is merely unsuccessful is answered, or
// ignored, by its handler and leaves the connection open.
Server::Outcome Server::Handle(Client& c, const Frame& f) {
    if (!c.greeted)
        return f.kind == Kind::Hello ? Greet(c, f) : Outcome::Refused("it did not say hello first");
    if (f.kind == Kind::Hello)
        return Outcome::Refused("it said hello twice");
    const auto kind = static_cast<std::size_t>(f.kind);
    // Kinds that have no handler, such as those only the device sends, have an empty slot in the
    // table; calling through one would be undefined.
    if (kind >= kHandlers.size() || !kHandlers[kind])
        return Outcome::Refused("message out of place");
    (this->*kHandlers[kind])(c, f);
    return Outcome::Done();
}

// The role is checked before greeted is set, so a refused automation client never counts as one.
// Automation keeps connection number 0 and therefore owns no windows by number.
Server::Outcome Server::Greet(Client& c, const Frame& f) {
    auto hello = f.As<HelloFields>();
    if (hello.role == Role::Automation && !config_.automation)
        return Outcome::Refused("automation is off");
    c.greeted = true;
    // Its deadline is over: a device with no one left to wait for must
    // not wake for it.
    ArmHelloTimer();
    c.role = hello.role;
    if (c.pid == 0)
        c.pid = hello.pid;
    // The device gets a pointer to this Client and may deliver events to it from here on. Number 0
    // means that none was free; Close then sees id 0 and skips the disconnect.
    if (c.role == Role::Program && (c.id = device_->Connect(&c, c.pid)) == 0)
        return Outcome::Refused("no connection number is free");
    WelcomeFields w;
    w.connectionId = c.id;
    w.screenWidth = device_->ScreenSize().cx;
    w.screenHeight = device_->ScreenSize().cy;
    const std::u16string& root = device_->Root();
    std::span<const char16_t> tail(root.data(), std::min<std::size_t>(root.size(), 4096));
    Reply(c, Encode<Kind::Welcome>(f.sequence, w, tail));
    return Outcome::Done();
}

// What the device does with each kind of request. Who may send which kind is
// the protocol table's to say, and every frame has been checked against it
// before it comes here.
constexpr std::array<Server::Handler, kKinds.size()> Server::kHandlers = [] {
    std::array<Handler, kKinds.size()> h{};
    std::array<bool, kKinds.size()> handled{};
    auto on = [&](Kind k, Handler handler) {
        const auto i = static_cast<std::size_t>(k);
        if (handled[i])
            HandlersDoNotMatchTheProtocolTable();
        h[i] = handler;
        handled[i] = true;
    };
    on(Kind::CreateTopLevel, &Server::OnCreateTopLevel);
    on(Kind::DestroyTopLevel, &Server::OnDestroyTopLevel);
    on(Kind::ConfigureTopLevel, &Server::OnConfigureTopLevel);
    on(Kind::SetTitle, &Server::OnSetTitle);
    on(Kind::SetExStyle, &Server::OnSetExStyle);
    on(Kind::Damage, &Server::OnDamage);
    on(Kind::Watch, &Server::OnWatch);
    on(Kind::NotifyIcon, &Server::OnNotifyIcon);
    on(Kind::DoneButton, &Server::OnDoneButton);
    on(Kind::MenuBar, &Server::OnMenuBar);
    on(Kind::LowerInputPanel, &Server::OnLowerInputPanel);
    on(Kind::InputDone, &Server::OnInputDone);
    on(Kind::OpenNamedObject, &Server::OnOpenNamedObject);
    on(Kind::CloseNamedObject, &Server::OnCloseNamedObject);
    on(Kind::FindWindow, &Server::OnFindWindow);
    on(Kind::GetWindowInfo, &Server::OnGetWindowInfo);
    on(Kind::GetForeground, &Server::OnGetForeground);
    on(Kind::SetForeground, &Server::OnSetForeground);
    on(Kind::ListWindows, &Server::OnListWindows);
    on(Kind::SetCapture, &Server::OnSetCapture);
    on(Kind::ReleaseCapture, &Server::OnReleaseCapture);
    on(Kind::GetCapture, &Server::OnGetCapture);
    on(Kind::Post, &Server::OnPost);
    on(Kind::SetClipboard, &Server::OnSetClipboard);
    on(Kind::GetClipboard, &Server::OnGetClipboard);
    on(Kind::Stylus, &Server::OnStylus);
    on(Kind::Key, &Server::OnKey);
    on(Kind::Type, &Server::OnType);
    on(Kind::Screenshot, &Server::OnScreenshot);
    on(Kind::ReadPixel, &Server::OnReadPixel);
    on(Kind::Sip, &Server::OnSip);
    on(Kind::ShellParts, &Server::OnShellParts);
    on(Kind::Quit, &Server::OnQuit);
    on(Kind::SwitchOff, &Server::OnSwitchOff);
    if (!HandlesEveryRequest(handled))
        HandlersDoNotMatchTheProtocolTable();
    return h;
}();

// Answers both create and configure. A request can succeed without a descriptor, for instance when
// a window was only moved; the program then hears ok and no surface, and no size is filled in.
void Server::SendSurfaceReply(Client& c, std::uint32_t seq, bool ok, const ce::PixelView& surface,
                              int fd) {
    SurfaceFields s;
    s.ok = ok;
    if (!ok)
        fd = -1;
    if (fd >= 0) {
        s.hasSurface = 1;
        s.width = surface.width;
        s.height = surface.height;
    }
    Reply(c, Encode<Kind::Surface>(seq, s), fd);
}

void Server::OnCreateTopLevel(Client& c, const Frame& f) {
    auto a = f.As<CreateTopLevelFields>();
    const std::size_t bytes = SurfaceBytes(a.rect.width(), a.rect.height());
    const HWND hwnd = HandleFromWire(a.hwnd);
    // The program picks the handle itself, so it must carry the program's own number and not be in
    // use. The memory is checked before anything is made: with 90 of 100 held, a surface of 20 is
    // refused and one of 10 is accepted.
    bool ok = Owns(c.id, a.hwnd) && c.surfaceBytes.size() < config_.windowsPerProgram &&
              c.totalSurfaceBytes + bytes <= config_.surfaceBytesPerProgram &&
              !device_->HasWindow(hwnd);
    CreatedSurface made;
    if (ok) {
        made = device_->CreateTopLevel(c.id, hwnd, AttributesOf(a, c.pid));
        // The device is asked again whether the window exists, and the budget is charged only if
        // it does.
        ok = device_->HasWindow(hwnd);
    }
    if (ok) {
        c.surfaceBytes[a.hwnd] = bytes;
        c.totalSurfaceBytes += bytes;
    }
    SendSurfaceReply(c, f.sequence, ok, made, made.madeFd);
}

void Server::OnDestroyTopLevel(Client& c, const Frame& f) {
    auto h = f.As<HwndFields>();
    device_->DestroyTopLevel(c.id, HandleFromWire(h.hwnd));
    // The budget holds only this connection's windows, so naming somebody else's window, or one
    // already gone, gives nothing back.
    if (auto it = c.surfaceBytes.find(h.hwnd); it != c.surfaceBytes.end()) {
        c.totalSurfaceBytes -= it->second;
        c.surfaceBytes.erase(it);
    }
}

void Server::OnConfigureTopLevel(Client& c, const Frame& f) {
    auto cf = f.As<ConfigureFields>();
    const HWND hwnd = HandleFromWire(cf.hwnd);
    UINT flags = cf.flags;
    // Only a window's own program can give it a new size: only it would
    // learn of the new surface.
    if (!Owns(c.id, cf.hwnd))
        flags |= SWP_NOSIZE;
    bool ok = device_->HasWindow(hwnd);
    const std::size_t newBytes = SurfaceBytes(cf.rect.width(), cf.rect.height());
    auto budget = c.surfaceBytes.find(cf.hwnd);
    // The window's old surface is taken off before the new one is added. With 90 held in all, 30
    // of it by this window, a new surface of 50 gives 90 - 30 + 50 = 110 and is refused under a
    // limit of 100. Another program's window is not in this budget and cannot change size here
    // anyway.
    if (ok && !(flags & SWP_NOSIZE) && budget != c.surfaceBytes.end() &&
        c.totalSurfaceBytes - budget->second + newBytes > config_.surfaceBytesPerProgram)
        ok = false;
    ConfiguredSurface made;
    if (ok) {
        const HWND after = HandleFromWire(cf.insertAfter);
        made = device_->ConfigureTopLevel(c.id, hwnd, RectFromWire(cf.rect), after, flags);
        ok = made.ok;
    }
    // Charged only when a new surface was really made and shared; a move or a change of order
    // leaves the figures as they were.
    if (ok && made.madeFd >= 0 && budget != c.surfaceBytes.end()) {
        c.totalSurfaceBytes = c.totalSurfaceBytes - budget->second + newBytes;
        budget->second = newBytes;
    }
    SendSurfaceReply(c, f.sequence, ok, made.surface, made.madeFd);
}

// Like the other requests that send no reply, one for a window the program does not own is dropped
// without a word.
void Server::OnSetTitle(Client& c, const Frame& f) {
    auto t = f.As<TitleFields>();
    if (Owns(c.id, t.hwnd))
        device_->SetTitle(HandleFromWire(t.hwnd), t.title.view());
}

void Server::OnSetExStyle(Client& c, const Frame& f) {
    auto e = f.As<ExStyleFields>();
    if (Owns(c.id, e.hwnd))
        device_->SetExStyle(HandleFromWire(e.hwnd), e.exStyle);
}

void Server::OnDamage(Client& c, const Frame& f) {
    auto d = f.As<DamageFields>();
    if (Owns(c.id, d.hwnd))
        device_->Damage(HandleFromWire(d.hwnd), RectFromWire(d.rect));
}

void Server::OnWatch(Client& c, const Frame& f) {
    auto w = f.As<WatchFields>();
    device_->Watch(c.id, HandleFromWire(w.hwnd), w.watch != 0);
    Reply(c, Encode<Kind::Status>(f.sequence, StatusFields{1, 0}));
}

void Server::OnNotifyIcon(Client& c, const Frame& f) {
    auto n = f.As<NotifyIconFields>();
    HWND hwnd = HandleFromWire(n.hwnd);
    bool ok = shell_ && Owns(c.id, n.hwnd) && device_->HasWindow(hwnd);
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
}

void Server::OnDoneButton(Client& c, const Frame& f) {
    auto d = f.As<DoneButtonFields>();
    if (shell_ && Owns(c.id, d.hwnd) && Owns(c.id, d.topLevel))
        shell_->DoneButton(c.id, HandleFromWire(d.hwnd), HandleFromWire(d.topLevel), d.show != 0);
}

void Server::OnMenuBar(Client& c, const Frame& f) {
    auto mb = f.As<MenuBarFields>();
    if (!shell_ || !Owns(c.id, mb.menuBar))
        return;
    // Removing a bar needs only the bar's own handle, so it is handled before the owner and the
    // top-level window are checked.
    if (!mb.show) {
        shell_->RemoveMenuBar(c.id, HandleFromWire(mb.menuBar));
        return;
    }
    if (!Owns(c.id, mb.owner) || !Owns(c.id, mb.topLevel))
        return;
    ce::MenuBarData bar;
    bar.menuBar = HandleFromWire(mb.menuBar);
    bar.owner = HandleFromWire(mb.owner);
    bar.topLevel = HandleFromWire(mb.topLevel);
    for (std::size_t i = 0; i < f.tailCount; ++i) {
        auto b = f.TailAt<MenuBarButtonRecord>(i);
        bar.buttons.push_back({b.command, b.enabled != 0, std::u16string(b.label.view())});
    }
    shell_->SetMenuBar(c.id, bar);
}

void Server::OnLowerInputPanel(Client&, const Frame&) {
    if (shell_)
        shell_->LowerInputPanel();
}

void Server::OnInputDone(Client& c, const Frame&) {
    device_->InputDone(c.id);
}

void Server::OnOpenNamedObject(Client& c, const Frame& f) {
    const bool free = device_->OpenNamedObject(c.id, f.As<NamedObjectFields>().name.view());
    Reply(c, Encode<Kind::Status>(f.sequence, StatusFields{free ? 1 : 0, 0}));
}

void Server::OnCloseNamedObject(Client& c, const Frame& f) {
    device_->CloseNamedObject(c.id, f.As<NamedObjectFields>().name.view());
}

void Server::OnSetCapture(Client& c, const Frame& f) {
    // The previous holder must be read before the new one is set, because it is what the caller
    // gets back.
    HandleFields prev{WireHandle(device_->Capture())};
    device_->SetCapture(c.id, HandleFromWire(f.As<HwndFields>().hwnd));
    Reply(c, Encode<Kind::Handle>(f.sequence, prev));
}

void Server::OnReleaseCapture(Client& c, const Frame& f) {
    device_->ReleaseCapture(c.id);
    Reply(c, Encode<Kind::Status>(f.sequence, StatusFields{1, 0}));
}

void Server::OnGetCapture(Client& c, const Frame& f) {
    Reply(c, Encode<Kind::Handle>(f.sequence, HandleFields{WireHandle(device_->Capture())}));
}

void Server::OnFindWindow(Client& c, const Frame& f) {
    auto q = f.As<FindWindowFields>();
    // A class or title that was not given stays unset, which the device can tell apart from an
    // empty one that was.
    std::optional<std::u16string> cls, title;
    if (q.hasClass)
        cls = std::u16string(q.className.view());
    if (q.hasTitle)
        title = std::u16string(q.title.view());
    Reply(c, Encode<Kind::Handle>(f.sequence,
                                  HandleFields{WireHandle(device_->FindWindow(cls, title))}));
}

void Server::OnGetWindowInfo(Client& c, const Frame& f) {
    WindowInfoFields r;
    if (auto info = device_->GetWindowInfo(HandleFromWire(f.As<HwndFields>().hwnd))) {
        r.exists = 1;
        r.window = RecordOf(*info, device_->Foreground());
    }
    Reply(c, Encode<Kind::WindowInfo>(f.sequence, r));
}

void Server::OnGetForeground(Client& c, const Frame& f) {
    Reply(c, Encode<Kind::Handle>(f.sequence, HandleFields{WireHandle(device_->Foreground())}));
}

void Server::OnSetForeground(Client& c, const Frame& f) {
    bool ok = device_->SetForeground(HandleFromWire(f.As<ForegroundFields>().hwnd));
    Reply(c, Encode<Kind::Status>(f.sequence, StatusFields{ok ? 1 : 0, 0}));
}

void Server::OnListWindows(Client& c, const Frame& f) {
    std::vector<WindowRecord> list;
    for (const ce::WindowInfo& w : device_->ListWindows())
        list.push_back(RecordOf(w, device_->Foreground()));
    EncodedWindowList reply = EncodeWindowList(f.sequence, list);
    // When the list travels behind a descriptor, its records count against the budget too,
    // although the datagram itself stays small.
    const std::size_t memory = reply.fd.valid() ? list.size() * sizeof(WindowRecord) : 0;
    Reply(c, std::move(reply.bytes), reply.fd.get(), memory);
}

void Server::OnPost(Client& c, const Frame& f) {
    auto p = f.As<PostFields>();
    // Deliver runs inside this call and reads the flag to know that the event counts against the
    // limit for posts. It must be cleared right after, or the device's own events would be counted
    // as posts as well.
    posting_ = true;
    bool ok = device_->Post(HandleFromWire(p.hwnd), p.message, static_cast<WPARAM>(p.wParam),
                            static_cast<LPARAM>(p.lParam));
    posting_ = false;
    Reply(c, Encode<Kind::Status>(f.sequence, StatusFields{ok ? 1 : 0, 0}));
}

void Server::OnSetClipboard(Client& c, const Frame& f) {
    std::u16string text = f.TailText();
    device_->SetClipboardText(text);
    if (presentation_)
        presentation_->ClipboardChanged(text);
    Reply(c, Encode<Kind::Status>(f.sequence, StatusFields{1, 0}));
}

void Server::OnGetClipboard(Client& c, const Frame& f) {
    // A newer text on the desktop must reach the device before the device is asked. Without a
    // window there is no desktop clipboard to read.
    if (presentation_)
        presentation_->ReadDesktopClipboard();
    auto text = device_->ClipboardText();
    std::u16string t = text.value_or(std::u16string{});
    // Keeps the answer to at most 60000 UTF-16 units, which is 120000 bytes; a longer text loses
    // its end. The status says whether there was a text at all, so an empty one can be told from
    // none.
    if (t.size() > 60000)
        t.resize(60000);
    Reply(c, Encode<Kind::ClipboardText>(f.sequence, StatusFields{text ? 1 : 0, 0},
                                         std::span<const char16_t>(t)));
}

void Server::OnStylus(Client& c, const Frame& f) {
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
    Reply(c, Encode<Kind::Status>(f.sequence, StatusFields{1, 0}));
}

// Down presses and types the character, Up only releases, and any other action does all three in
// the order of a real keystroke: press, character, release.
void Server::OnKey(Client& c, const Frame& f) {
    auto k = f.As<KeyFields>();
    if (k.action != KeyAction::Up)
        device_->Key(k.virtualKey, true);
    if (k.action != KeyAction::Up && k.character != 0) {
        char16_t ch = static_cast<char16_t>(k.character);
        device_->Type(std::u16string_view(&ch, 1));
    }
    if (k.action != KeyAction::Down)
        device_->Key(k.virtualKey, false);
    Reply(c, Encode<Kind::Status>(f.sequence, StatusFields{1, 0}));
}

void Server::OnType(Client& c, const Frame& f) {
    device_->Type(f.TailText());
    Reply(c, Encode<Kind::Status>(f.sequence, StatusFields{1, 0}));
}

void Server::OnScreenshot(Client& c, const Frame& f) {
    auto req = f.As<ScreenshotRequestFields>();
    // Brings the screen up to date first, so that the picture includes what programs have drawn so
    // far and the frame number belongs to it.
    Compose();
    ScreenshotFields s;
    s.frame = frames_;
    std::optional<SharedSurface> shot = Shoot(req.source);
    if (shot) {
        s.ok = 1;
        s.width = shot->width();
        s.height = shot->height();
    }
    // Reply duplicates the descriptor, so the shot can go at the end of this method. Its pixels
    // count against the caller's budget while the answer waits.
    Reply(c, Encode<Kind::ScreenshotReply>(f.sequence, s), shot ? shot->fd() : -1,
          shot ? SurfaceBytes(shot->width(), shot->height()) : 0);
}

// The screen, or the desktop window as it shows it, in memory of its own for
// the caller to map; empty when there is none to be had.
std::optional<SharedSurface> Server::Shoot(ScreenshotSource source) {
    std::optional<SharedSurface> shot;
    if (source == ScreenshotSource::Window) {
        std::vector<std::uint32_t> pixels;
        int w = 0, h = 0;
        // The assignment stands last in the condition, so memory is made only for a picture that
        // was captured and has a valid size; if any step fails, shot stays empty.
        if (presentation_ && presentation_->Capture(pixels, w, h) && ValidSurfaceSize(w, h) &&
            (shot = SharedSurface::Create(w, h)))
            std::memcpy(shot->view().pixels, pixels.data(), pixels.size() * 4);
        return shot;
    }
    // The screen goes straight into the memory the caller maps.
    const ce::PixelView screen = device_->Screen();
    if ((shot = SharedSurface::Create(screen.width, screen.height))) {
        const ce::PixelView to = shot->view();
        // Copied row by row, so the two pictures need not have the same distance between their
        // rows.
        for (int y = 0; y < screen.height; ++y)
            std::memcpy(to.row(y), screen.row(y), static_cast<std::size_t>(screen.width) * 4);
    }
    return shot;
}

void Server::OnReadPixel(Client& c, const Frame& f) {
    auto pt = f.As<PointFields>();
    Compose();
    PixelFields px;
    px.frame = frames_;
    const SIZE size = device_->ScreenSize();
    if (pt.x < size.cx && pt.y < size.cy) {
        px.ok = 1;
        // The top byte is cut off so that the answer holds colour alone: 0xFF123456 becomes
        // 0x123456.
        px.rgb = device_->Screen().row(pt.y)[pt.x] & 0x00FFFFFFu;
    }
    Reply(c, Encode<Kind::Pixel>(f.sequence, px));
}

void Server::OnSip(Client& c, const Frame& f) {
    auto s = f.As<SipFields>();
    if (shell_)
        shell_->ShowSip(s.show != 0);
    Reply(c, Encode<Kind::Status>(f.sequence, StatusFields{shell_ ? 1 : 0, 0}));
}

void Server::OnShellParts(Client& c, const Frame& f) {
    std::vector<ShellPartRecord> parts;
    if (shell_) {
        // Brings the bars up to date first, so that the list does not name parts of a window that
        // has gone.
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
}

void Server::OnQuit(Client& c, const Frame& f) {
    // The answer goes before quit_ is set: Reply tries to send at once, while afterwards Process
    // leaves its loop and the server may not run again.
    Reply(c, Encode<Kind::Status>(f.sequence, StatusFields{1, 0}));
    quit_ = true;
}

void Server::OnSwitchOff(Client& c, const Frame& f) {
    Reply(c, Encode<Kind::Status>(f.sequence, StatusFields{1, 0}));
    Shutdown();
}

// One round of work: waits up to timeoutMs (0 does not wait, a negative value waits without limit)
// and handles up to 64 ready descriptors. Work that could disturb the batch, such as closing
// connections over their budget, waits until the batch is done.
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
        // An earlier event in this batch may have closed the connection, so each one is looked up
        // again and a missing one is skipped.
        if (it == clients_.end())
            continue;
        Client& c = *it->second;
        // Writing comes before reading, because Read may close the connection and destroy c.
        // Hang-ups and errors go to Read as well, which finds out that the peer has gone.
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

// How long the caller may sleep, in milliseconds, with -1 for no limit. Each source can only
// shorten it: from -1, a deadline in 250 gives 250, and one in 100 then gives 100. The cap of
// 60000 merely causes an early wake-up, after which the time is worked out again.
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
        // The remaining time was cut down to whole milliseconds, so one is added: with 0.4 ms left
        // the sleep is 1 and not 0, which would keep the loop spinning until the deadline. A
        // deadline already past gives 0.
        sooner(static_cast<int>(std::clamp<long long>(left + 1, 0, 60000)));
    }
    return ms;
}

// During a shutdown the device ends as soon as the last greeted program has gone, or at the
// deadline if some stay. Automation connections and silent ones do not hold it up.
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
    // A second request does not wait for the programs any more and ends the device at once.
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
    std::fprintf(stderr, "ce-device: shutting down, asking %zu programs to close\n",
                 programs.size());
    // Windows whose connection is not a greeted program are passed over. WM_CLOSE is only posted,
    // so a program may still take its time or decline; the deadline limits how long that can last.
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
    // The frame number grows only when something was drawn, so two answers with the same number
    // show the same screen. The changed area goes back to the caller.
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
    // Leaves before the digest is worked out, so it costs nothing without automation. The
    // signature then stays as it was, and a client that connects later may be told of a change
    // from before its time.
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
