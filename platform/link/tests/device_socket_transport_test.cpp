// The socket transport's pieces: descriptors across the socket, shared
// surfaces, the private socket directory and a connection that keeps events in
// order while it waits for a reply.
#include "platform/link/device_socket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace ce::wire;

// Two joined ends in one process, so a test can send on one and read on the other. SOCK_SEQPACKET
// keeps message borders. If the pair cannot be made, both ends stay unset.
struct SocketPair {
    UniqueFd a, b;
    SocketPair() {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) == 0) {
            a.reset(fds[0]);
            b.reset(fds[1]);
        }
    }
};

Bytes ValidPostBytes() {
    PostFields f;
    f.hwnd = 2;
    return Encode<Kind::Post>(1, f);
}

// Whether a thread of this process is asleep in poll(), not merely started or
// on its way there.
bool SleepsInPoll(pid_t tid) {
    // For a blocked thread the kernel puts the number of its system call first, or -1 when it is
    // blocked outside one. A thread that has ended has no such file, and the read fails as it does
    // for a running one.
    std::ifstream f("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long call = -1;
    if (!(f >> call)) // "running" while it runs
        return false;
#ifdef SYS_poll
    // Some architectures have no poll call of their own; there the C library's poll() goes through
    // ppoll.
    if (call == SYS_poll)
        return true;
#endif
    return call == SYS_ppoll;
}

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/ce-socket-test-XXXXXX";
        path = ::mkdtemp(tmpl);
    }
    // Takes the sockets, links and files inside with it. Tests declare their TempDir first, so
    // that it is destroyed last.
    ~TempDir() { std::filesystem::remove_all(path); }
};

TEST(DeviceSocketTransport, SurfacePassedOverTheSocketSharesItsPixels) {
    SocketPair p;
    auto surface = SharedSurface::Create(30, 20);
    ASSERT_TRUE(surface);
    SurfaceFields f;
    f.ok = 1;
    f.hasSurface = 1;
    f.width = 30;
    f.height = 20;
    ASSERT_TRUE(SendDatagram(p.a.get(), Encode<Kind::Surface>(5, f), surface->fd()));

    Received r = ReceiveDatagram(p.b.get(), Sender::Device, false);
    ASSERT_EQ(r.status, ReceiveStatus::Ok);
    ASSERT_TRUE(r.message.fd.valid());
    auto theirs = SharedSurface::Map(r.message.fd.release(), 30, 20);
    ASSERT_TRUE(theirs);
    // The last pixel of 30 by 20: writing it through one mapping and reading it through the other
    // shows that the memory is shared, not copied.
    theirs->view().row(19)[29] = 0x00123456;
    EXPECT_EQ(surface->view().row(19)[29], 0x00123456u);
    EXPECT_EQ(surface->view().row(0)[0], 0u) << "a new surface starts black";
}

TEST(DeviceSocketTransport, MappingRefusesMemoryThatDoesNotFitTheSize) {
    auto small = SharedSurface::Create(10, 10);
    ASSERT_TRUE(small);
    // Each Map gets a duplicate, so that small keeps its own descriptor whatever becomes of the
    // one passed. One column more than was made needs 440 bytes instead of 400.
    EXPECT_FALSE(SharedSurface::Map(::dup(small->fd()), 11, 10));
    EXPECT_FALSE(SharedSurface::Map(::dup(small->fd()), 10, 5000));
    EXPECT_TRUE(SharedSurface::Map(::dup(small->fd()), 10, 10));

    // Memory that could shrink under a mapping is refused too.
    int loose = ::memfd_create("loose", MFD_CLOEXEC);
    ASSERT_GE(loose, 0);
    // 400 bytes is exactly 10 * 10 * 4, so the size cannot be the reason for the refusal. Made
    // without MFD_ALLOW_SEALING, this memory cannot be sealed against shrinking.
    ASSERT_EQ(::ftruncate(loose, 400), 0);
    EXPECT_FALSE(SharedSurface::Map(loose, 10, 10));
}

TEST(DeviceSocketTransport, ExtraDescriptorsAreMalformedAndDoNotLeak) {
    SocketPair p;
    // Two descriptors with one datagram, sent by hand.
    Bytes b = Encode<Kind::Post>(1, [] {
        PostFields f;
        f.hwnd = 2;
        return f;
    }());
    int fds[2] = {::dup(0), ::dup(0)};
    iovec iov{b.data(), b.size()};
    // CMSG_SPACE counts the padding after the data and so sizes the buffer; CMSG_LEN below leaves
    // it out. The alignment is needed because the bytes are used as a cmsghdr.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof fds)] = {};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&msg);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof fds);
    std::memcpy(CMSG_DATA(c), fds, sizeof fds);
    // The queued message holds its own references to the open files, so both local copies can be
    // closed at once.
    ASSERT_GT(::sendmsg(p.a.get(), &msg, 0), 0);
    ::close(fds[0]);
    ::close(fds[1]);

    Received r = ReceiveDatagram(p.b.get(), Sender::Program, false);
    EXPECT_EQ(r.status, ReceiveStatus::Malformed);
    EXPECT_EQ(r.error, FrameError::UnexpectedFd);
}

TEST(DeviceSocketTransport, OversizedDatagramIsMalformed) {
    SocketPair p;
    // Room for the large datagram on both ends: otherwise the kernel could refuse the send, and
    // the receiver's own limit would not be reached.
    int big = 1 << 20;
    ::setsockopt(p.a.get(), SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    ::setsockopt(p.b.get(), SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    Bytes b(kMaxMessageBytes + 100, std::byte{0});
    ASSERT_TRUE(SendDatagram(p.a.get(), b));
    Received r = ReceiveDatagram(p.b.get(), Sender::Program, false);
    EXPECT_EQ(r.status, ReceiveStatus::Malformed);
}

TEST(DeviceSocketTransport, ClosedPeerReadsAsClosed) {
    SocketPair p;
    p.a.reset();
    EXPECT_EQ(ReceiveDatagram(p.b.get(), Sender::Device, false).status, ReceiveStatus::Closed);
    EXPECT_FALSE(SendDatagram(p.b.get(), ValidPostBytes()));
}

TEST(DeviceSocketPath, PrivateDirectoryRules) {
    TempDir tmp;
    const std::string fresh = (tmp.path / "fresh").string();
    // nullopt means that nothing is wrong. With true a missing directory is made; the last check
    // of this test passes false and gets a problem instead.
    EXPECT_EQ(CheckPrivateDirectory(fresh, true), std::nullopt);
    struct stat st {};
    ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const std::string open = (tmp.path / "open").string();
    // mkdir's mode is narrowed by the umask: under 077 this would be made 0700 and pass the check.
    // The chmod sets 0755 for certain.
    ASSERT_EQ(::mkdir(open.c_str(), 0755), 0);
    ::chmod(open.c_str(), 0755);
    auto problem = CheckPrivateDirectory(open, true);
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find("0700"), std::string::npos) << *problem;

    const std::string file = (tmp.path / "file").string();
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_TRUE(f);
    std::fclose(f);
    EXPECT_TRUE(CheckPrivateDirectory(file, true));

    // A link to a private directory is not the directory itself.
    const std::string link = (tmp.path / "link").string();
    ASSERT_EQ(::symlink(fresh.c_str(), link.c_str()), 0);
    // The directory behind the link passed the check above, so the link itself is what is refused.
    EXPECT_TRUE(CheckPrivateDirectory(link, true));

    EXPECT_TRUE(CheckPrivateDirectory((tmp.path / "missing").string(), false));
}

TEST(DeviceSocketPath, DirectoryOfAnotherUserIsRefused) {
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to give a directory away";
    TempDir tmp;
    const std::string theirs = (tmp.path / "theirs").string();
    // The mode is the accepted 0700, which leaves the owner as the one thing wrong.
    ASSERT_EQ(::mkdir(theirs.c_str(), 0700), 0);
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    auto problem = CheckPrivateDirectory(theirs, true);
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find("another user"), std::string::npos) << *problem;
}

// Puts an environment variable back when the test ends, also after a failed check. A variable that
// was not set is kept apart from an empty one: old stays nullopt and the destructor unsets it
// again.
struct EnvGuard {
    std::string name;
    std::optional<std::string> old;
    explicit EnvGuard(const char* n) : name(n) {
        if (const char* v = std::getenv(n))
            old = v;
    }
    ~EnvGuard() {
        if (old)
            ::setenv(name.c_str(), old->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
};

TEST(DeviceSocketPath, EnvironmentNamesTheSocket) {
    EnvGuard device("CE_DEVICE"), runtime("XDG_RUNTIME_DIR");
    ::setenv("CE_DEVICE", "/somewhere/dev.sock", 1);
    // CE_DEVICE is the whole path, while XDG_RUNTIME_DIR is only a base to which ce-device/socket
    // is added. With neither set, the user id in the /tmp path keeps users apart.
    EXPECT_EQ(SocketPath(), "/somewhere/dev.sock");
    ::unsetenv("CE_DEVICE");
    ::setenv("XDG_RUNTIME_DIR", "/run/user/77", 1);
    EXPECT_EQ(SocketPath(), "/run/user/77/ce-device/socket");
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(SocketPath(), "/tmp/ce-device-" + std::to_string(::getuid()) + "/socket");
}

// A device played by a thread: it answers hello, then for one request sends
// events first and the reply last.
class FakeDevice {
public:
    // Binds and listens before a server thread or client starts, so an early Connect waits in the
    // queue instead of being refused. The result is kept for ok(), as gtest's ASSERT macros cannot
    // be used in a constructor.
    explicit FakeDevice(std::string path) : path_(std::move(path)) {
        listener_.reset(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // addr starts zeroed and one byte is held back, so the path ends in a null.
        std::strncpy(addr.sun_path, path_.c_str(), sizeof addr.sun_path - 1);
        ok_ = ::bind(listener_.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
              ::listen(listener_.get(), 4) == 0;
    }
    bool ok() const { return ok_; }
    int listener() const { return listener_.get(); }

private:
    std::string path_;
    UniqueFd listener_;
    bool ok_ = false;
};

// Events go out with sequence 0, since they answer no request; replies repeat the sequence of
// theirs.
void SendEvent(int s, UINT message, std::uint64_t wParam) {
    EventFields e;
    e.hwnd = 0x10002;
    e.message = message;
    e.wParam = wParam;
    SendDatagram(s, Encode<Kind::Event>(0, e));
}

TEST(DeviceConnectionTest, EventsBeforeAReplyAreQueuedInOrder) {
    TempDir tmp;
    FakeDevice device((tmp.path / "s").string());
    ASSERT_TRUE(device.ok());
    std::thread server([&] {
        UniqueFd c(::accept(device.listener(), nullptr, nullptr));
        Received hello = ReceiveDatagram(c.get(), Sender::Program, false);
        ASSERT_EQ(hello.message.frame.kind, Kind::Hello);
        WelcomeFields w;
        w.connectionId = 3;
        std::u16string root = u"/root/of/device";
        SendDatagram(c.get(), Encode<Kind::Welcome>(hello.message.frame.sequence, w,
                                                    std::span<const char16_t>(root)));
        Received req = ReceiveDatagram(c.get(), Sender::Program, false);
        ASSERT_EQ(req.message.frame.kind, Kind::GetForeground);
        // These five reach the client while it waits for its reply, so Request must put them aside
        // for WaitForEvents.
        for (std::uint64_t i = 0; i < 5; ++i)
            SendEvent(c.get(), 0x0400, i);
        HandleFields h;
        h.hwnd = 0x30002;
        SendDatagram(c.get(), Encode<Kind::Handle>(req.message.frame.sequence, h));
        // Sent after the reply, this one must still come behind the five set aside.
        SendEvent(c.get(), 0x0400, 5);
        // A reply to nothing: the client must treat the device as broken.
        Received req2 = ReceiveDatagram(c.get(), Sender::Program, false);
        SendDatagram(c.get(), Encode<Kind::Handle>(req2.message.frame.sequence + 100, h));
        // Keeping the socket open until then makes the wrong sequence, not a lost connection, the
        // cause of the client's failure.
        ReceiveDatagram(c.get(), Sender::Program, false); // waits for the close
    });

    std::string error;
    auto conn = DeviceConnection::Connect((tmp.path / "s").string(), Role::Program, &error);
    ASSERT_TRUE(conn) << error;
    EXPECT_EQ(conn->connectionId(), 3u);
    EXPECT_EQ(conn->deviceRoot(), u"/root/of/device");

    auto reply = conn->Request<Kind::GetForeground>(NoFields{});
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->frame.As<HandleFields>().hwnd, 0x30002u);

    std::vector<std::uint64_t> seen;
    // Events may come in several batches, so they are gathered until all six are there.
    while (seen.size() < 6) {
        auto events = conn->WaitForEvents(2000);
        ASSERT_FALSE(events.empty());
        for (auto& e : events)
            seen.push_back(e.frame.As<EventFields>().wParam);
    }
    EXPECT_EQ(seen, (std::vector<std::uint64_t>{0, 1, 2, 3, 4, 5}));

    EXPECT_FALSE(conn->Request<Kind::GetForeground>(NoFields{}));
    EXPECT_FALSE(conn->alive());
    conn.reset();
    server.join();
}

TEST(DeviceConnectionTest, WakeEndsAWaitFromAnotherThread) {
    TempDir tmp;
    FakeDevice device((tmp.path / "s").string());
    ASSERT_TRUE(device.ok());
    std::thread server([&] {
        UniqueFd c(::accept(device.listener(), nullptr, nullptr));
        Received hello = ReceiveDatagram(c.get(), Sender::Program, false);
        SendDatagram(c.get(), Encode<Kind::Welcome>(hello.message.frame.sequence, WelcomeFields{}));
        ReceiveDatagram(c.get(), Sender::Program, false);
    });
    auto conn = DeviceConnection::Connect((tmp.path / "s").string(), Role::Program);
    ASSERT_TRUE(conn);
    // Zero until the waiter has published its kernel thread id, which is the id that /proc uses.
    std::atomic<pid_t> waiting{0};
    std::atomic<bool> returned{false};
    std::thread waiter([&] {
        waiting = static_cast<pid_t>(::syscall(SYS_gettid));
        // There is no time limit and this server sends no events, so Wake is what must end the
        // wait.
        conn->WaitForEvents(-1);
        returned = true;
    });
    // Only a waiter asleep in its wait says anything by not returning.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Looks about once a millisecond for at most ten seconds. The checks after it are EXPECTs:
    // leaving the test there would destroy joinable threads, which ends the process.
    while (!(waiting && SleepsInPoll(waiting)) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(waiting && SleepsInPoll(waiting)) << "the waiter never came to its wait";
    EXPECT_FALSE(returned);
    conn->Wake();
    waiter.join();
    EXPECT_TRUE(returned);
    // The server thread sits in a receive until this end closes, so the connection must go before
    // the join.
    conn.reset();
    server.join();
}

TEST(DeviceConnectionTest, NoDeviceIsAClearError) {
    TempDir tmp;
    std::string error;
    // The directory exists but holds no socket, as when no device is running.
    auto conn = DeviceConnection::Connect((tmp.path / "nobody").string(), Role::Program, &error);
    EXPECT_FALSE(conn);
    EXPECT_NE(error.find("no device at"), std::string::npos) << error;
}

} // namespace
