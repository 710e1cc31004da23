/*
 * Carries the device protocol over a Unix SOCK_SEQPACKET socket and offers the result to a program
 * as a DeviceLink. Incoming bytes pass from ReceiveDatagram through Parse into a Message, which
 * DeviceConnection either hands to the waiting request by sequence number or queues as an event.
 * SocketLink turns window calls into wire messages, bends their values to what the field checks
 * accept, and keeps the shared pixel mappings by window handle. Once the connection is marked dead
 * it stays dead, and SocketLink then makes up the closing events itself. Connecting may first
 * start a device process and wait for its ready byte.
 */
#include "platform/link/device_socket.h"

#include "platform/link/messages.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace ce::wire {

// Closes what it holds before taking the new descriptor, with a negative number standing for
// nothing held. The descriptor passed in must not be the one already held, since it would be
// closed and then kept.
void UniqueFd::reset(int fd) {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
}

// Makes a single sendmsg call and hands back its result with errno untouched, so the caller
// decides about retries. A negative passFd means no descriptor. The kernel gives the receiver a
// duplicate, so passFd still belongs to the caller afterwards.
ssize_t SendDatagramOnce(int socket, std::span<const std::byte> bytes, int passFd, int flags) {
    // iovec has no const form; sendmsg only reads through the pointer.
    iovec iov{const_cast<std::byte*>(bytes.data()), bytes.size()};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    if (passFd >= 0) {
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        cmsghdr* c = CMSG_FIRSTHDR(&msg);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        // CMSG_LEN leaves out the trailing padding that CMSG_SPACE counts. On 64-bit Linux one int
        // gives a length of 20 inside a control buffer of 24 bytes.
        c->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(c), &passFd, sizeof(int));
    }
    return ::sendmsg(socket, &msg, flags);
}

// A sequenced-packet send takes the whole datagram or nothing, so a retry sends the same bytes
// again from the start. roomTimeoutMs bounds each single wait for room, not the call as a whole,
// and a negative value waits without limit.
bool SendDatagram(int socket, std::span<const std::byte> bytes, int passFd, int roomTimeoutMs) {
    for (;;) {
        // Without MSG_NOSIGNAL, writing to a peer that has closed would raise SIGPIPE and by
        // default end the process; with it the call fails with EPIPE and this returns false.
        ssize_t n = SendDatagramOnce(socket, bytes, passFd, MSG_NOSIGNAL);
        if (n == static_cast<ssize_t>(bytes.size()))
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A full socket buffer: wait for room rather than lose the message.
            pollfd p{socket, POLLOUT, 0};
            int n;
            do {
                n = ::poll(&p, 1, roomTimeoutMs);
            } while (n < 0 && errno == EINTR);
            // Zero means the wait ran out. An error or hangup counts as failure even if poll
            // reports room at the same time.
            if (n <= 0 || (p.revents & (POLLERR | POLLHUP)))
                return false;
            continue;
        }
        return false;
    }
}

// The buffer is shared by the receives of one thread. That works because the overload below copies
// the message out before it returns, so a later receive cannot overwrite an earlier message.
Received ReceiveDatagram(int socket, Sender from, bool nonBlocking) {
    // Room for the largest message, left unwritten until one comes: most
    // messages are small, and the pages they never reach cost nothing.
    thread_local const auto buffer =
        std::make_unique_for_overwrite<std::byte[]>(kMaxMessageBytes + 1);
    return ReceiveDatagram(socket, from, nonBlocking, {buffer.get(), kMaxMessageBytes + 1});
}

// Reads one datagram and sorts the outcome: WouldBlock, Closed, Malformed with the reason in
// error, or Ok with a checked frame and at most one descriptor. The spare byte in the buffer lets
// a message of 262145 bytes show itself as longer than the 262144 allowed.
Received ReceiveDatagram(int socket, Sender from, bool nonBlocking, std::span<std::byte> buffer) {
    Received r;
    // A buffer that is too small is refused before the socket is touched, so the waiting datagram
    // stays unread.
    if (buffer.size() < kMaxMessageBytes + 1) {
        r.status = ReceiveStatus::Malformed;
        r.error = FrameError::BadSize;
        return r;
    }
    iovec iov{buffer.data(), kMaxMessageBytes + 1};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    // Room for a few descriptors, so that a peer sending too many is caught and
    // none of them leaks.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 8)] = {};
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    ssize_t n;
    do {
        // MSG_CMSG_CLOEXEC marks received descriptors close-on-exec as they arrive, leaving no gap
        // in which another thread's fork and exec could inherit them.
        n = ::recvmsg(socket, &msg, MSG_CMSG_CLOEXEC | (nonBlocking ? MSG_DONTWAIT : 0));
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        r.status = (errno == EAGAIN || errno == EWOULDBLOCK) ? ReceiveStatus::WouldBlock
                                                             : ReceiveStatus::Closed;
        return r;
    }

    // Descriptors get an owner before any check on the message, so the early returns below close
    // them too.
    std::vector<UniqueFd> fds;
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS) {
            // The payload length is the record length less its header. On 64-bit Linux two
            // descriptors give 24 - 16 = 8 bytes, hence a count of 2.
            std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (std::size_t i = 0; i < count; ++i) {
                int fd;
                std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
                fds.emplace_back(fd);
            }
        }
    }
    // On this socket type the peer's close reads as zero bytes. Zero bytes that bring descriptors
    // cannot be that, so they go on to Parse, which rejects them as shorter than a header.
    if (n == 0 && fds.empty()) {
        r.status = ReceiveStatus::Closed;
        return r;
    }
    // MSG_TRUNC reports bytes cut off and MSG_CTRUNC control data cut off. In either case part of
    // the message is gone, so what is left is not parsed.
    if ((msg.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) ||
        static_cast<std::size_t>(n) > kMaxMessageBytes) {
        r.status = ReceiveStatus::Malformed;
        r.error = FrameError::BadSize;
        return r;
    }
    // Parse works on the copy rather than on buffer, because the frame's spans point into the
    // bytes it was given and buffer is reused.
    r.message.data.assign(buffer.data(), buffer.data() + n);
    r.error = Parse(r.message.data, static_cast<int>(fds.size()), from, r.message.frame);
    if (r.error != FrameError::None) {
        r.status = ReceiveStatus::Malformed;
        return r;
    }
    // Parse has refused more than one descriptor, so the first is also the last.
    if (!fds.empty())
        r.message.fd = std::move(fds.front());
    r.status = ReceiveStatus::Ok;
    return r;
}

// ---- Window lists ----------------------------------------------------------

EncodedWindowList EncodeWindowList(std::uint32_t sequence, std::span<const WindowRecord> records) {
    // Picks the form by length. Up to 64 records travel in the tail, which at 832 bytes a record
    // is at most 53248 bytes; from 65 on they go into a memfd and the datagram carries just the
    // count.
    EncodedWindowList out;
    WindowListFields f;
    // WindowListFields::Valid refuses a count above kMaxListedWindows, which is 1048576, so a
    // longer list is cut here. The span is cut to match, keeping count and records in step.
    f.count = static_cast<std::uint32_t>(std::min<std::size_t>(records.size(), kMaxListedWindows));
    records = records.first(f.count);
    if (records.size() <= kInlineWindowRecords) {
        out.bytes = Encode<Kind::WindowList>(sequence, f, records);
        return out;
    }
    // The file is filled with write instead of through a mapping, because F_SEAL_WRITE, added
    // below, is refused while a writable shared mapping exists.
    UniqueFd fd(::memfd_create("ce-window-list", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    const std::size_t bytes = records.size_bytes();
    bool written = fd.valid();
    // A write may take part of the data, so the loop goes on from done. A result of zero or an
    // error other than EINTR clears written and ends it.
    for (std::size_t done = 0; written && done < bytes;) {
        ssize_t n =
            ::write(fd.get(), reinterpret_cast<const char*>(records.data()) + done, bytes - done);
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        if (written)
            done += static_cast<std::size_t>(n);
    }
    if (!written) {
        // No memory to spare: the reply says so by being empty.
        out.bytes = Encode<Kind::WindowList>(sequence, WindowListFields{});
        return out;
    }
    ::fcntl(fd.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
    // The size of the memfd has to be exactly count records, since DecodeWindowList compares the
    // two before it reads.
    f.inMemory = 1;
    out.bytes = Encode<Kind::WindowList>(sequence, f);
    out.fd = std::move(fd);
    return out;
}

// Accepts either form that EncodeWindowList produces and returns nullopt when fields, tail and
// descriptor disagree. An empty vector is a proper answer and differs from nullopt.
std::optional<std::vector<WindowRecord>> DecodeWindowList(const Message& reply) {
    if (reply.frame.kind != Kind::WindowList)
        return std::nullopt;
    const auto f = reply.frame.As<WindowListFields>();
    std::vector<WindowRecord> records;
    if (!f.inMemory) {
        // Parse bounds the count and the tail separately but does not compare them. This check
        // does, and so keeps TailAt below from reading past the tail.
        if (reply.frame.tailCount != f.count || reply.fd.valid())
            return std::nullopt;
        records.reserve(f.count);
        for (std::size_t i = 0; i < f.count; ++i)
            records.push_back(reply.frame.TailAt<WindowRecord>(i));
        return records;
    }
    if (!reply.fd.valid() || reply.frame.tailCount != 0)
        return std::nullopt;
    const std::size_t bytes = static_cast<std::size_t>(f.count) * sizeof(WindowRecord);
    struct stat st {};
    // The size must match to the byte, for example 65 records * 832 = 54080. Checking before the
    // resize means a large claimed count cannot cause a large allocation unless the file really is
    // that long.
    if (::fstat(reply.fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::uint64_t>(st.st_size) != bytes)
        return std::nullopt;
    records.resize(f.count);
    for (std::size_t done = 0; done < bytes;) {
        // The received descriptor shares its file offset with the sender's, which stands at the
        // end after writing. pread names its own offset; a plain read would find nothing there.
        ssize_t n = ::pread(reply.fd.get(), reinterpret_cast<char*>(records.data()) + done,
                            bytes - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::nullopt;
        done += static_cast<std::size_t>(n);
    }
    // Records in a memfd are not part of the datagram, so Parse has not seen them. They get the
    // same Valid check here, on the private copy.
    for (const WindowRecord& r : records)
        if (!r.Valid())
            return std::nullopt;
    return records;
}

// ---- Surfaces --------------------------------------------------------------

SharedSurface& SharedSurface::operator=(SharedSurface&& o) noexcept {
    // Assigning a surface to itself must do nothing, or the mapping would be released while still
    // in use. Otherwise the old mapping goes first and the source is left with a null pointer, so
    // that its destructor does not unmap what has moved here.
    if (this != &o) {
        if (memory_)
            ::munmap(memory_, bytes_);
        fd_ = std::move(o.fd_);
        memory_ = std::exchange(o.memory_, nullptr);
        bytes_ = std::exchange(o.bytes_, 0);
        width_ = std::exchange(o.width_, 0);
        height_ = std::exchange(o.height_, 0);
    }
    return *this;
}

SharedSurface::~SharedSurface() {
    if (memory_)
        ::munmap(memory_, bytes_);
}

// Makes a zeroed, shareable surface. A width or height of zero is allowed: the file stays empty,
// nothing is mapped, and view() then carries a null pointer.
std::optional<SharedSurface> SharedSurface::Create(int width, int height) {
    if (!ValidSurfaceSize(width, height))
        return std::nullopt;
    UniqueFd fd(::memfd_create("ce-surface", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!fd.valid())
        return std::nullopt;
    // Four bytes a pixel: 240 x 320 gives 307200, and the largest surface of 2048 x 2048 gives
    // 16777216.
    const std::size_t bytes = SurfaceBytes(width, height);
    if (bytes && ::ftruncate(fd.get(), static_cast<off_t>(bytes)) != 0)
        return std::nullopt;
    // The device relies on the size: it may not shrink under its mapping.
    ::fcntl(fd.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_SEAL);
    // The sealing has to come before this call, as Map refuses a non-empty surface without the
    // shrink seal. release passes ownership on, and Map closes the descriptor if it fails.
    return Map(fd.release(), width, height);
}

// Takes ownership of rawFd at once, on failure as well, so the caller must not close it. The size
// comes from outside and is checked against the real file before mapping.
std::optional<SharedSurface> SharedSurface::Map(int rawFd, int width, int height) {
    UniqueFd fd(rawFd);
    if (!fd.valid() || !ValidSurfaceSize(width, height))
        return std::nullopt;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    const std::size_t bytes = SurfaceBytes(width, height);
    // A file larger than needed is accepted. A smaller one is not, because touching mapped pages
    // beyond the end of the file raises SIGBUS.
    if (static_cast<std::uint64_t>(st.st_size) < bytes)
        return std::nullopt;
    SharedSurface s;
    if (bytes) {
        // A memfd that can still shrink could fault the mapping later; accept
        // only one sealed against shrinking.
        int seals = ::fcntl(fd.get(), F_GET_SEALS);
        if (seals < 0 || !(seals & F_SEAL_SHRINK))
            return std::nullopt;
        void* m = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
        if (m == MAP_FAILED)
            return std::nullopt;
        s.memory_ = m;
    }
    s.fd_ = std::move(fd);
    s.bytes_ = bytes;
    s.width_ = width;
    s.height_ = height;
    return s;
}

// The view borrows the mapping and does not keep it alive: it is void once the surface is
// destroyed or assigned over. Rows follow one another without padding, so the stride equals the
// width.
PixelView SharedSurface::view() const {
    return PixelView{static_cast<std::uint32_t*>(memory_), width_, height_, width_};
}

// ---- Finding the device ----------------------------------------------------

std::string DefaultSocketDirectory() {
    // An empty variable counts as unset. The fallback carries the user id, such as
    // /tmp/ce-device-1000, because /tmp is shared between users.
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg)
        return std::string(xdg) + "/ce-device";
    return "/tmp/ce-device-" + std::to_string(::getuid());
}

std::string SocketPath() {
    // CE_DEVICE gives the path of the socket itself, not of its directory, and is used as it
    // stands.
    if (const char* p = std::getenv("CE_DEVICE"); p && *p)
        return p;
    return DefaultSocketDirectory() + "/socket";
}

// Returns the text of the first problem found, or nullopt when the directory passes. With create
// set, one that already exists is no error, but it has to meet the same conditions as a new one.
std::optional<std::string> CheckPrivateDirectory(const std::string& dir, bool create) {
    if (create && ::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return "cannot create " + dir + ": " + std::strerror(errno);
    struct stat st {};
    // lstat does not follow a symbolic link, so a link in place of the directory fails the next
    // test even if it points to a proper directory.
    if (::lstat(dir.c_str(), &st) != 0)
        return "cannot read " + dir + ": " + std::strerror(errno);
    if (!S_ISDIR(st.st_mode))
        return dir + " is not a directory";
    if (st.st_uid != ::getuid())
        return dir + " belongs to another user";
    // Any permission bit for group or others is refused: 0700 & 077 is 0, while 0750 & 077 leaves
    // 050.
    if (st.st_mode & 077)
        return dir + " can be entered by other users (its mode must be 0700)";
    return std::nullopt;
}

std::optional<std::string> CheckDefaultSocketDirectory(bool create) {
    // With an explicit socket path the default directory is not used, so it is neither created nor
    // checked.
    if (const char* p = std::getenv("CE_DEVICE"); p && *p)
        return std::nullopt;
    return CheckPrivateDirectory(DefaultSocketDirectory(), create);
}

std::string ExecutableDirectory() {
    char buf[PATH_MAX];
    // readlink adds no terminating zero, so the string below is built from the returned length. An
    // executable at /opt/ce/bin/app gives /opt/ce/bin; a failure gives an empty string.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    std::string path(buf, static_cast<std::size_t>(n));
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string{} : path.substr(0, slash);
}

// Returns an unconnected, invalid descriptor on failure. error may be null, as it is when
// ConnectOrStart merely wants to know whether somebody listens.
UniqueFd ConnectSocket(const std::string& path, std::string* error) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The path needs room for its terminating zero. Linux gives sun_path 108 bytes, so 107
    // characters fit and 108 are refused before the copy.
    if (path.size() >= sizeof addr.sun_path) {
        if (error)
            *error = "device socket path too long: " + path;
        return {};
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    UniqueFd s(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    if (!s.valid()) {
        if (error)
            *error = std::string("socket: ") + std::strerror(errno);
        return {};
    }
    if (::connect(s.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (error)
            *error = "no device at " + path + ": " + std::strerror(errno);
        return {};
    }
    return s;
}

namespace {

// Starts ce-device from this executable's directory, detached from us so that
// it outlives the program that started it. The device writes a byte to the
// returned pipe once it listens; the pipe closes without one when it fails.
UniqueFd StartDevice(const std::string& socketPath, std::string* error) {
    const std::string exe = ExecutableDirectory() + "/ce-device";
    // Tested before the fork, while there is still a caller to tell: after it, a failed exec shows
    // itself just as a pipe that closes without a byte.
    if (::access(exe.c_str(), X_OK) != 0) {
        if (error)
            *error = "no device running and none to start: " + exe + " not found";
        return {};
    }
    int ready[2];
    // Both ends are close-on-exec, so neither original reaches the device. The child makes a
    // separate copy of the write end for it.
    if (::pipe2(ready, O_CLOEXEC) != 0) {
        if (error)
            *error = std::string("pipe: ") + std::strerror(errno);
        return {};
    }
    UniqueFd readEnd(ready[0]), writeEnd(ready[1]);
    pid_t child = ::fork();
    if (child < 0) {
        if (error)
            *error = std::string("fork: ") + std::strerror(errno);
        return {};
    }
    if (child == 0) {
        // Double fork: the device is nobody's zombie.
        ::setsid();
        // The middle process ends here and is collected by waitpid below. The grandchild carries
        // on in the session made by setsid, apart from the program's terminal signals.
        if (::fork() != 0)
            ::_exit(0);
        // The device outlives this program: it must not hold the program's
        // terminal or pipes open. What it has to say goes to a log beside its
        // socket.
        int null = ::open("/dev/null", O_RDWR);
        if (null >= 0)
            ::dup2(null, 0);
        // Keeps the path up to and including the last slash, so /run/x/socket gives
        // /run/x/ce-device.log. Without a slash, rfind's npos plus 1 wraps to 0 and the log lands
        // in the current directory.
        const std::string log = socketPath.substr(0, socketPath.rfind('/') + 1) + "ce-device.log";
        int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (out < 0)
            out = null;
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        // Only the write end goes over to the device.
        int fd = ::fcntl(writeEnd.get(), F_DUPFD, 3);
        // F_DUPFD returns a copy without the close-on-exec flag, which is what lets it survive
        // execv. Its lower bound of 3 keeps it clear of the standard streams.
        const std::string readyFd = std::to_string(fd);
        const char* argv[] = {exe.c_str(),  "--socket",      socketPath.c_str(),
                              "--ready-fd", readyFd.c_str(), nullptr};
        ::execv(exe.c_str(), const_cast<char* const*>(argv));
        ::_exit(127);
    }
    // The program has to drop its own write end: while it stayed open, the read end would not
    // report end of file when the device fails, and the wait would run to its full timeout.
    writeEnd.reset();
    // This wait is for the middle process, which exits right after its fork, and not for the
    // device.
    int status = 0;
    ::waitpid(child, &status, 0);
    return readEnd;
}

// Waits for the started device's byte; false when it ended without one or
// did not send it in time.
bool WaitUntilReady(int readyFd, std::chrono::milliseconds timeout) {
    // The deadline is fixed once, so interrupted polls do not stretch the wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{readyFd, POLLIN, 0};
        // A remaining time below zero must become 0, as poll takes a negative timeout to mean wait
        // without limit.
        int n = ::poll(&p, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        char byte = 0;
        ssize_t r = ::read(readyFd, &byte, 1);
        if (r < 0 && errno == EINTR)
            continue;
        // A read of zero is end of file: the last write end closed without the byte.
        return r == 1;
    }
}

} // namespace

DeviceConnection::~DeviceConnection() = default;

// Opens the socket and goes through the greeting, which has to be the first message. answerTimeout
// covers just the wait for the welcome; a longer-term rule for replies is set by role right after
// it. On failure the result is null.
std::unique_ptr<DeviceConnection>
DeviceConnection::Connect(const std::string& path, Role role, std::string* error,
                          std::chrono::milliseconds answerTimeout) {
    UniqueFd s = ConnectSocket(path, error);
    if (!s.valid())
        return nullptr;
    std::unique_ptr<DeviceConnection> c(new DeviceConnection());
    c->socket_ = std::move(s);
    // Wake writes to this and Pump polls it beside the socket. Being non-blocking, it cannot hold
    // up either of them.
    c->wake_ = UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    // Has to be set before the greeting, because AwaitReply does not wait at all on a connection
    // that is not alive.
    c->alive_ = true;
    HelloFields hello;
    hello.role = role;
    hello.pid = static_cast<std::int32_t>(::getpid());
    c->replyTimeout_ = answerTimeout;
    auto welcome = c->Request<Kind::Hello>(hello);
    // A program waits for a slow device as long as its socket is open: a
    // paused device is not a lost one, and a program that gave up on it would
    // end with what it holds unsaved. A tool driving the device gives up.
    if (role == Role::Program)
        c->replyTimeout_.reset();
    else
        c->replyTimeout_ = std::chrono::milliseconds(10000);
    if (!welcome) {
        if (error)
            *error = "the device at " + path + " did not answer";
        return nullptr;
    }
    auto w = welcome->frame.As<WelcomeFields>();
    c->connectionId_ = w.connectionId;
    c->deviceRoot_ = welcome->frame.TailText();
    c->screen_ = {w.screenWidth, w.screenHeight};
    return c;
}

// Tries the socket first, starts a device if nobody accepts a connection there, then keeps asking
// until the deadline. One deadline is shared by the steps, so time spent starting leaves less for
// the greeting.
std::unique_ptr<DeviceConnection>
DeviceConnection::ConnectOrStart(Role role, std::string* error,
                                 std::chrono::milliseconds startTimeout) {
    const std::string path = SocketPath();
    if (auto problem = CheckDefaultSocketDirectory(true)) {
        if (error)
            *error = *problem;
        return nullptr;
    }
    // Everything here, a device that takes the call and never answers included,
    // ends within the start timeout.
    const auto deadline = std::chrono::steady_clock::now() + startTimeout;
    // At least 1 ms, even past the deadline, so that an attempt already decided on gets a positive
    // timeout.
    auto left = [&] {
        return std::max(std::chrono::milliseconds(1),
                        std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now()));
    };
    std::string last;
    if (auto c = Connect(path, role, &last, left()))
        return c;
    // Somebody there who hung up or did not answer is a device that is busy:
    // starting another would not help, asking again may.
    if (!ConnectSocket(path).valid()) {
        // Reached when not even a bare connection succeeds. The probe's socket has been closed
        // again by now, so it does not linger as a silent client.
        UniqueFd ready = StartDevice(path, error);
        if (!ready.valid())
            return nullptr;
        if (!WaitUntilReady(ready.get(), left())) {
            // A device that ends without its byte may have lost the race to one
            // that another program started at the same moment: that one may
            // answer. Otherwise there is nothing to wait for.
            if (auto c = Connect(path, role, &last, left()))
                return c;
            if (error)
                *error =
                    "started ce-device but it did not say it was ready, and nothing answers at " +
                    path + " (" + last + ")";
            return nullptr;
        }
    }
    // A device that accepted but did not greet in time gets asked again after a short pause. last
    // holds the most recent reason and goes into the final message.
    while (std::chrono::steady_clock::now() < deadline) {
        if (auto c = Connect(path, role, &last, left()))
            return c;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (error)
        *error = "no device answered at " + path + " within " +
                 std::to_string(startTimeout.count()) + " ms (" + last + ")";
    return nullptr;
}

// Waits once, then drains the socket. True means the connection is still good, also after a
// timeout or a wake-up, so a caller in need of a reply has to look and call again. False means it
// is closed, broken or out of step, and the callers then clear alive_.
bool DeviceConnection::Pump(int timeoutMs, std::optional<Message>* reply, std::uint32_t sequence) {
    pollfd p[2] = {{socket_.get(), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
    int n;
    do {
        n = ::poll(p, 2, timeoutMs);
    } while (n < 0 && errno == EINTR);
    if (n <= 0)
        return true;
    // Reading sets the eventfd's counter back to zero, so several wakes before this point count as
    // one. Left unread, it would make the next poll return at once.
    if (p[1].revents & POLLIN) {
        std::uint64_t v;
        [[maybe_unused]] auto r = ::read(wake_.get(), &v, sizeof v);
    }
    // A hangup or error is passed to the receive below, which first yields messages still waiting
    // and then reports the close.
    if (!(p[0].revents & (POLLIN | POLLHUP | POLLERR)))
        return true;
    // Drain what is waiting without blocking again.
    for (;;) {
        Received r = ReceiveDatagram(socket_.get(), Sender::Device, true);
        if (r.status == ReceiveStatus::WouldBlock)
            return true;
        if (r.status != ReceiveStatus::Ok)
            return false;
        const Kind k = r.message.frame.kind;
        // Events can arrive ahead of a reply. They are put by in order for WaitForEvents instead
        // of being handled in the middle of a request.
        if (k == Kind::Event || k == Kind::WindowsChanged) {
            events_.push_back(std::move(r.message));
        } else if (reply && r.message.frame.sequence == sequence) {
            *reply = std::move(r.message);
            // Stops at the reply. Whatever stands behind it remains in the socket for the next
            // call.
            return true;
        } else {
            // A reply nobody asked for: the device and we disagree.
            return false;
        }
    }
}

// Pumps until the reply with this sequence arrives or the connection dies. One Pump is not enough,
// since an event or a wake-up ends it without a reply.
std::optional<Message> DeviceConnection::AwaitReply(std::uint32_t sequence, Kind replyKind) {
    // Past the reply timeout, when there is one, a device that does not answer
    // is taken for gone.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    if (replyTimeout_)
        deadline = std::chrono::steady_clock::now() + *replyTimeout_;
    std::optional<Message> reply;
    while (alive_ && !reply) {
        int wait = -1;
        if (deadline) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                *deadline - std::chrono::steady_clock::now());
            // Giving up also ends the connection: if the reply came late, a later Pump would find
            // it matching no request.
            if (left.count() <= 0) {
                alive_ = false;
                break;
            }
            wait = static_cast<int>(left.count());
        }
        if (!Pump(wait, &reply, sequence))
            alive_ = false;
    }
    // The sequence fits but the kind does not, so the two sides no longer agree on the
    // conversation and it ends here.
    if (reply && reply->frame.kind != replyKind) {
        alive_ = false;
        return std::nullopt;
    }
    return reply;
}

// Hands over events already queued without polling, and otherwise waits once. The queue is emptied
// even when that wait has just found the connection lost, so events read before the loss are still
// returned. An empty result means a timeout, a wake-up or a loss.
std::vector<Message> DeviceConnection::WaitForEvents(int timeoutMs) {
    std::lock_guard lock(mutex_);
    if (events_.empty() && alive_) {
        if (!Pump(timeoutMs, nullptr, 0))
            alive_ = false;
    }
    std::vector<Message> out;
    out.reserve(events_.size());
    while (!events_.empty()) {
        out.push_back(std::move(events_.front()));
        events_.pop_front();
    }
    return out;
}

// Makes a Pump that is waiting in poll return early, or the next one if none is waiting. It takes
// no lock, because WaitForEvents holds mutex_ throughout its wait.
void DeviceConnection::Wake() {
    std::uint64_t one = 1;
    [[maybe_unused]] auto r = ::write(wake_.get(), &one, sizeof one);
}

} // namespace ce::wire

// ---- The link --------------------------------------------------------------

namespace ce {

namespace {

using namespace wire;

LONG Clamp(LONG v) {
    return v < -kMaxCoordinate ? -kMaxCoordinate : (v > kMaxCoordinate ? kMaxCoordinate : v);
}
// A rectangle the device will accept: coordinates in range, never inverted,
// and no larger than a surface may be.
WireRect Sanitize(const RECT& r) {
    // The order matters. Clamping comes first, so the differences below cannot overflow. The size
    // cap comes last and merely pulls an edge inwards, so the result stays in range: left 100 and
    // right 5000 become 100 and 2148. An inverted rectangle becomes an empty one.
    WireRect w{Clamp(r.left), Clamp(r.top), Clamp(r.right), Clamp(r.bottom)};
    if (w.right < w.left)
        w.right = w.left;
    if (w.bottom < w.top)
        w.bottom = w.top;
    if (w.right - w.left > kMaxSurfaceSide)
        w.right = w.left + kMaxSurfaceSide;
    if (w.bottom - w.top > kMaxSurfaceSide)
        w.bottom = w.top + kMaxSurfaceSide;
    return w;
}

WindowInfo FromRecord(const WindowRecord& r) {
    WindowInfo info;
    info.hwnd = HandleFromWire(r.hwnd);
    info.rect = RectFromWire(r.rect);
    info.visible = r.visible != 0;
    info.topmost = r.topmost != 0;
    info.style = r.style;
    info.exStyle = r.exStyle;
    info.owner = HandleFromWire(r.owner);
    info.pid = r.pid;
    info.className = std::u16string(r.className.view());
    info.title = std::u16string(r.title.view());
    return info;
}

// Puts the window calls of a program on the wire. Request waits for the device's answer and Send
// does not. Pixel views returned from here point into the mappings in surfaces_, so they last
// until that window's surface is replaced or destroyed.
class SocketLink final : public DeviceLink {
public:
    explicit SocketLink(std::unique_ptr<DeviceConnection> c) : c_(std::move(c)) {}

    std::uint32_t ConnectionId() const override { return c_->connectionId(); }

    // Gives the window pixels to paint into even when the device refuses or is gone, as Adopt
    // falls back to private memory of the requested size. Class names beyond 128 units and titles
    // beyond 256 are cut.
    PixelView CreateTopLevel(HWND hwnd, const TopLevelAttributes& a) override {
        CreateTopLevelFields f;
        f.hwnd = WireHandle(hwnd);
        f.owner = WireHandle(PlainHandle(a.owner));
        f.rect = Sanitize(a.rect);
        f.style = a.style;
        f.exStyle = a.exStyle;
        f.className.assign(a.className);
        f.title.assign(a.title);
        auto reply = c_->Request<Kind::CreateTopLevel>(f);
        return Adopt(hwnd, reply, f.rect.width(), f.rect.height());
    }

    void DestroyTopLevel(HWND hwnd) override {
        c_->Send<Kind::DestroyTopLevel>(HwndFields{WireHandle(hwnd)});
        // Unmaps the pixels, so views of this window handed out before must no longer be used.
        surfaces_.erase(WireHandle(hwnd));
    }

    // Has three outcomes: without a reply it reports failure but returns the pixels the window
    // had; on a refusal it returns an empty result; on success it returns the new surface if one
    // came and the present one if not.
    Configured ConfigureTopLevel(HWND hwnd, const RECT& rect, HWND insertAfter,
                                 UINT flags) override {
        ConfigureFields f;
        f.hwnd = WireHandle(hwnd);
        f.insertAfter = WireHandle(insertAfter);
        f.rect = Sanitize(rect);
        // ConfigureFields::Valid refuses bits above the low 16, and breaking a field rule costs
        // the connection, so they are dropped here.
        f.flags = flags & 0xFFFFu;
        auto reply = c_->Request<Kind::ConfigureTopLevel>(f);
        if (!reply)
            return Lost(hwnd);
        auto s = reply->frame.As<SurfaceFields>();
        if (!s.ok)
            return {};
        if (s.hasSurface) {
            PixelView v = Adopt(hwnd, reply, s.width, s.height);
            return {true, v};
        }
        auto it = surfaces_.find(WireHandle(hwnd));
        return {true, it == surfaces_.end() ? PixelView{} : it->second.view()};
    }

    void SetTitle(HWND hwnd, std::u16string_view title) override {
        TitleFields f;
        f.hwnd = WireHandle(hwnd);
        f.title.assign(title);
        c_->Send<Kind::SetTitle>(f);
    }
    void SetExStyle(HWND hwnd, DWORD exStyle) override {
        ExStyleFields f;
        f.hwnd = WireHandle(hwnd);
        f.exStyle = exStyle;
        c_->Send<Kind::SetExStyle>(f);
    }
    void Damage(HWND hwnd, const RECT& r) override {
        DamageFields f;
        f.hwnd = WireHandle(hwnd);
        f.rect = Sanitize(r);
        // Sanitize turns an inverted rectangle into an empty one, and an empty one has nothing to
        // repaint, so no message is sent.
        if (f.rect.width() > 0 && f.rect.height() > 0)
            c_->Send<Kind::Damage>(f);
    }

    // assign would cut an overlong name, and the shortened one could match a different window,
    // hence the test before it. hasClass and hasTitle tell a criterion left out from one that is
    // an empty string.
    HWND FindWindow(const std::optional<std::u16string>& className,
                    const std::optional<std::u16string>& title) override {
        // A name longer than any the device can hold matches no window.
        if ((className && !ClassName::Fits(*className)) || (title && !WindowTitle::Fits(*title)))
            return nullptr;
        FindWindowFields f;
        f.hasClass = className.has_value();
        f.hasTitle = title.has_value();
        if (className)
            f.className.assign(*className);
        if (title)
            f.title.assign(*title);
        auto reply = c_->Request<Kind::FindWindow>(f);
        return reply ? HandleFromWire(reply->frame.As<HandleFields>().hwnd) : nullptr;
    }

    std::optional<WindowInfo> GetWindowInfo(HWND hwnd) override {
        auto reply = c_->Request<Kind::GetWindowInfo>(HwndFields{WireHandle(PlainHandle(hwnd))});
        if (!reply)
            return std::nullopt;
        auto f = reply->frame.As<WindowInfoFields>();
        if (!f.exists)
            return std::nullopt;
        return FromRecord(f.window);
    }

    // An empty list can mean no windows, a lost connection or a reply that failed its checks; the
    // caller cannot tell them apart.
    std::vector<WindowInfo> ListWindows() override {
        std::vector<WindowInfo> out;
        auto reply = c_->Request<Kind::ListWindows>(NoFields{});
        if (!reply)
            return out;
        if (auto records = DecodeWindowList(*reply))
            for (const WindowRecord& r : *records)
                out.push_back(FromRecord(r));
        return out;
    }

    HWND GetForeground() override {
        auto reply = c_->Request<Kind::GetForeground>(NoFields{});
        return reply ? HandleFromWire(reply->frame.As<HandleFields>().hwnd) : nullptr;
    }
    bool SetForeground(HWND hwnd) override {
        // The handle goes out without PlainHandle, unlike in the neighbouring calls, because
        // ForegroundFields gives its low bit a meaning: bring the owned windows along.
        auto reply = c_->Request<Kind::SetForeground>(ForegroundFields{WireHandle(hwnd)});
        return reply && reply->frame.As<StatusFields>().ok;
    }
    void SetCapture(HWND hwnd) override {
        // The result is not used, but the reply still has to be awaited: the table promises one,
        // and Pump treats a reply that nobody waits for as a broken connection.
        c_->Request<Kind::SetCapture>(HwndFields{WireHandle(PlainHandle(hwnd))});
    }
    void ReleaseCapture() override { c_->Request<Kind::ReleaseCapture>(NoFields{}); }
    HWND GetCapture() override {
        auto reply = c_->Request<Kind::GetCapture>(NoFields{});
        return reply ? HandleFromWire(reply->frame.As<HandleFields>().hwnd) : nullptr;
    }

    bool Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
        PostFields f;
        f.hwnd = WireHandle(hwnd);
        f.message = message;
        f.wParam = wParam;
        f.lParam = lParam;
        // PostFields::Valid refuses a zero window and the device disconnects a sender that breaks
        // the rules, so the call fails here without sending.
        if (f.hwnd == 0)
            return false;
        auto reply = c_->Request<Kind::Post>(f);
        return reply && reply->frame.As<StatusFields>().ok;
    }

    void SetClipboardText(std::u16string_view text) override {
        // The device keeps at most this much; the rest would not survive anyway.
        constexpr std::size_t limit = 60000;
        // The limit equals the longest tail the table allows for SetClipboard, counted in UTF-16
        // units. A longer one would be refused as TailTooLong.
        std::span<const char16_t> t(text.data(), text.size() < limit ? text.size() : limit);
        c_->Request<Kind::SetClipboard>(NoFields{}, t);
    }
    // nullopt means no reply or a status that is not ok; text of length zero with ok set comes
    // back as an empty string.
    std::optional<std::u16string> GetClipboardText() override {
        auto reply = c_->Request<Kind::GetClipboard>(NoFields{});
        if (!reply || !reply->frame.As<StatusFields>().ok)
            return std::nullopt;
        return reply->frame.TailText();
    }

    void Watch(HWND hwnd, bool watch) override {
        WatchFields f;
        f.hwnd = WireHandle(PlainHandle(hwnd));
        f.watch = watch ? 1 : 0;
        c_->Request<Kind::Watch>(f);
    }

    bool NotifyIcon(NotifyIconAction action, const NotifyIconData& icon) override {
        NotifyIconFields f;
        f.action = static_cast<std::uint32_t>(action);
        f.id = icon.id;
        f.hwnd = WireHandle(PlainHandle(icon.hwnd));
        f.callbackMessage = icon.callbackMessage;
        if (f.hwnd == 0)
            return false;
        // Pixels go along only when there are exactly 16 x 16 = 256 of them. With another number
        // the icon is sent with hasPixels at 0.
        if (icon.pixels.size() == std::size(f.pixels)) {
            f.hasPixels = 1;
            std::copy(icon.pixels.begin(), icon.pixels.end(), f.pixels);
        }
        auto reply = c_->Request<Kind::NotifyIcon>(f);
        return reply && reply->frame.As<StatusFields>().ok;
    }

    void DoneButton(HWND target, HWND topLevel, bool show) override {
        DoneButtonFields f;
        f.hwnd = WireHandle(PlainHandle(target));
        f.topLevel = WireHandle(PlainHandle(topLevel));
        f.show = show ? 1 : 0;
        // DoneButtonFields::Valid wants both handles, for hiding the button as well as for showing
        // it.
        if (f.hwnd != 0 && f.topLevel != 0)
            c_->Send<Kind::DoneButton>(f);
    }

    void SetMenuBar(const MenuBarData& bar) override {
        MenuBarFields f;
        f.menuBar = WireHandle(PlainHandle(bar.menuBar));
        f.owner = WireHandle(PlainHandle(bar.owner));
        f.topLevel = WireHandle(PlainHandle(bar.topLevel));
        f.show = 1;
        if (f.menuBar == 0 || f.owner == 0 || f.topLevel == 0)
            return;
        std::vector<MenuBarButtonRecord> buttons;
        for (const MenuBarButton& b : bar.buttons) {
            // Buttons beyond the limit are left out. The table allows 16 records in this tail, so
            // MaxMenuBarButtons must not exceed that.
            if (buttons.size() == MaxMenuBarButtons)
                break;
            MenuBarButtonRecord r;
            // The record check refuses commands above 0xFFFF, so the low 16 bits are kept: 0x12345
            // goes out as 0x2345.
            r.command = b.command & 0xFFFFu;
            r.enabled = b.enabled ? 1 : 0;
            r.label.assign(b.label);
            buttons.push_back(r);
        }
        c_->Send<Kind::MenuBar>(f, std::span<const MenuBarButtonRecord>(buttons));
    }
    // show stays 0, which is what makes this message a removal and lets owner and topLevel remain
    // zero in the field check.
    void RemoveMenuBar(HWND menuBar) override {
        MenuBarFields f;
        f.menuBar = WireHandle(PlainHandle(menuBar));
        if (f.menuBar != 0)
            c_->Send<Kind::MenuBar>(f);
    }
    void LowerInputPanel() override { c_->Send<Kind::LowerInputPanel>(NoFields{}); }
    void InputDone() override { c_->Send<Kind::InputDone>(NoFields{}); }
    // True means the name was free, false that it was taken, and nullopt that the name is too long
    // or no reply came. A long name is refused rather than cut, since two names that share their
    // first 260 units would otherwise become one.
    std::optional<bool> OpenNamedObject(std::u16string_view name) override {
        if (!ObjectName::Fits(name))
            return std::nullopt;
        NamedObjectFields f;
        f.name.assign(name);
        auto reply = c_->Request<Kind::OpenNamedObject>(f);
        if (!reply)
            return std::nullopt;
        return reply->frame.As<StatusFields>().ok != 0;
    }
    void CloseNamedObject(std::u16string_view name) override {
        if (!ObjectName::Fits(name))
            return;
        NamedObjectFields f;
        f.name.assign(name);
        c_->Send<Kind::CloseNamedObject>(f);
    }

    std::u16string DeviceRoot() override { return c_->deviceRoot(); }
    SIZE ScreenSize() override { return c_->screenSize(); }

    std::vector<Event> WaitForEvents(int timeoutMs) override {
        std::vector<Event> out;
        // After a loss, events come from AfterTheDevice instead, so a caller's ordinary event loop
        // also carries it through closing.
        if (!c_->alive())
            return AfterTheDevice(timeoutMs);
        for (Message& m : c_->WaitForEvents(timeoutMs)) {
            // WindowsChanged shares the queue with events but has no window message to pass on, so
            // it is dropped.
            if (m.frame.kind != Kind::Event)
                continue;
            auto e = m.frame.As<EventFields>();
            Event ev;
            ev.hwnd = HandleFromWire(e.hwnd);
            ev.message = e.message;
            ev.wParam = static_cast<WPARAM>(e.wParam);
            ev.lParam = static_cast<LPARAM>(e.lParam);
            ev.pos.hwnd = ev.hwnd;
            ev.pos.hwndInsertAfter = HandleFromWire(e.posInsertAfter);
            ev.pos.x = e.posX;
            ev.pos.y = e.posY;
            ev.pos.cx = e.posCx;
            ev.pos.cy = e.posCy;
            ev.pos.flags = e.posFlags;
            out.push_back(ev);
        }
        return out;
    }
    void Wake() override { c_->Wake(); }

private:
    // Takes the surface a reply brought. A window the device could not give a
    // surface still paints, into memory only this program sees.
    PixelView Adopt(HWND hwnd, std::optional<Message>& reply, int width, int height) {
        // The surface is mapped at the size the reply states, while the width and height passed in
        // serve the private fallback. release gives the descriptor to Map, which closes it if
        // mapping fails.
        std::optional<SharedSurface> s;
        if (reply) {
            auto f = reply->frame.As<SurfaceFields>();
            if (f.ok && f.hasSurface && reply->fd.valid())
                s = SharedSurface::Map(reply->fd.release(), f.width, f.height);
        }
        if (!s)
            s = SharedSurface::Create(width, height);
        // With neither a shared nor a private surface, the window's previous one is dropped too,
        // and the caller gets an empty view.
        if (!s) {
            surfaces_.erase(WireHandle(hwnd));
            return {};
        }
        PixelView v = s->view();
        // The view taken before the move stays good, because moving a surface hands over the same
        // mapping. Storing it unmaps the surface this window had until now.
        surfaces_[WireHandle(hwnd)] = std::move(*s);
        return v;
    }
    // A lost device is the handheld switched off under the program: it is
    // told as the device would have told it (WM_CLOSE, here with no window:
    // every window of its own), so that it saves what it holds, and quits
    // after the device's grace time whatever it does.
    std::vector<Event> AfterTheDevice(int timeoutMs) {
        using Clock = std::chrono::steady_clock;
        std::vector<Event> out;
        // The first call after the loss starts the grace period and returns WM_CLOSE at once,
        // without using timeoutMs.
        if (!closeDeadline_) {
            std::fprintf(stderr, "the device went away; this program closes\n");
            closeDeadline_ = Clock::now() + kCloseGrace;
            out.push_back(Event{nullptr, WM_CLOSE, 0, 0, {}});
            return out;
        }
        // From here on the call just passes time: a positive timeout sleeps, a negative one rests
        // until a signal, and zero returns immediately.
        if (toldQuit_) {
            // No device: nothing will ever come but the program's own timers.
            if (timeoutMs > 0)
                ::usleep(static_cast<useconds_t>(timeoutMs) * 1000u);
            else if (timeoutMs < 0)
                ::pause();
            return out;
        }
        const auto left = std::max<long long>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(*closeDeadline_ - Clock::now())
                   .count());
        // A wait that ends before the deadline returns empty. With 1200 ms left, a timeout of 500
        // sleeps 500 and returns nothing; with 200 left it sleeps 200 and goes on to WM_QUIT, as a
        // negative timeout does after the full remainder.
        if (timeoutMs >= 0 && timeoutMs < left) {
            ::usleep(static_cast<useconds_t>(timeoutMs) * 1000u);
            return out;
        }
        ::usleep(static_cast<useconds_t>(left) * 1000u);
        toldQuit_ = true;
        out.push_back(Event{nullptr, WM_QUIT, 0, 0, {}});
        return out;
    }

    // Reports failure but returns the last pixels, so the program can go on painting while it
    // closes.
    Configured Lost(HWND hwnd) {
        auto it = surfaces_.find(WireHandle(hwnd));
        return {false, it == surfaces_.end() ? PixelView{} : it->second.view()};
    }

    std::unique_ptr<DeviceConnection> c_;
    std::unordered_map<std::uint64_t, SharedSurface> surfaces_;
    // As long as a device gives its programs to close when switched off.
    static constexpr std::chrono::milliseconds kCloseGrace{3000};
    // Empty until the loss is first noticed in WaitForEvents; setting it marks that WM_CLOSE has
    // been given out.
    std::optional<std::chrono::steady_clock::time_point> closeDeadline_;
    bool toldQuit_ = false;
};

} // namespace

std::shared_ptr<DeviceLink> MakeSocketLink(std::unique_ptr<wire::DeviceConnection> connection) {
    if (!connection)
        return nullptr;
    return std::make_shared<SocketLink>(std::move(connection));
}

bool DeviceWanted() {
    // CE_DEVICE=none: run with no screen and start no device (tests of the
    // layer that want nothing but themselves).
    const char* d = std::getenv("CE_DEVICE");
    // Unset means a device is wanted. The test for null has to come first, as a string_view cannot
    // be built from a null pointer.
    return !(d && std::string_view(d) == "none");
}

// Returns null in two cases: silently when no device is wanted, and with a line on stderr when
// none could be reached or started. The caller must be ready to run without a link.
std::shared_ptr<DeviceLink> ConnectToDevice() {
    if (!DeviceWanted())
        return nullptr;
    std::string error;
    auto c = wire::DeviceConnection::ConnectOrStart(wire::Role::Program, &error);
    if (!c) {
        std::fprintf(stderr, "%s: cannot reach or start its device: %s\n",
                     program_invocation_short_name, error.c_str());
        return nullptr;
    }
    return MakeSocketLink(std::move(c));
}

} // namespace ce
