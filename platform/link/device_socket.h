#pragma once
// The program's end of the device socket: datagrams with file descriptors,
// window surfaces in shared memory, finding (or starting) the device, and a
// connection that matches replies to requests while it queues the events that
// arrive in between.

#include "platform/link/device_protocol.h"
#include "platform/link/surface.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace ce::wire {

// A file descriptor that closes itself.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& o) noexcept {
        if (this != &o)
            reset(std::exchange(o.fd_, -1));
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

// One received datagram, checked. `frame` views into `data`.
struct Message {
    std::vector<std::byte> data;
    UniqueFd fd;
    Frame frame;
};

enum class ReceiveStatus { Ok, WouldBlock, Closed, Malformed };
struct Received {
    ReceiveStatus status = ReceiveStatus::Closed;
    FrameError error = FrameError::None; // when Malformed
    Message message;
};

// Window handles and rectangles as the datagrams carry them.
inline std::uint64_t WireHandle(HWND h) {
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(h));
}
inline HWND HandleFromWire(std::uint64_t h) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(h));
}
inline RECT RectFromWire(const WireRect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

// Sends one datagram, with at most one descriptor. False when the peer is gone,
// or its socket had no room for roomTimeoutMs (negative: waits for room as long
// as the peer is there).
bool SendDatagram(int socket, std::span<const std::byte> bytes, int passFd = -1,
                  int roomTimeoutMs = 5000);
// One sendmsg of that datagram with these flags, for a caller that handles a
// full socket itself: what sendmsg returned (errno says why when negative).
ssize_t SendDatagramOnce(int socket, std::span<const std::byte> bytes, int passFd, int flags);
// Receives one datagram and checks it against the table as coming from `from`.
// A datagram cut short, more than one descriptor or a failed check is Malformed.
// The buffer is one of this thread's own.
Received ReceiveDatagram(int socket, Sender from, bool nonBlocking);
// Into a buffer of the caller's, of at least kMaxMessageBytes + 1 bytes: a
// thread's first receive into its own buffer registers the buffer's release
// with the dynamic loader, which waits while another thread loads a library.
Received ReceiveDatagram(int socket, Sender from, bool nonBlocking, std::span<std::byte> buffer);

// A window list reply: the records in the datagram when they fit, else in a
// sealed memfd that goes along (see WindowListFields).
struct EncodedWindowList {
    Bytes bytes;
    UniqueFd fd;
};
EncodedWindowList EncodeWindowList(std::uint32_t sequence, std::span<const WindowRecord> records);
// The records of a received WindowList, each checked; empty when the reply and
// its memory disagree or a record is out of range.
std::optional<std::vector<WindowRecord>> DecodeWindowList(const Message& reply);

// A window surface in shared memory: XRGB rows of `width` pixels.
class SharedSurface {
public:
    SharedSurface() = default;
    SharedSurface(SharedSurface&& o) noexcept { *this = std::move(o); }
    SharedSurface& operator=(SharedSurface&& o) noexcept;
    SharedSurface(const SharedSurface&) = delete;
    SharedSurface& operator=(const SharedSurface&) = delete;
    ~SharedSurface();

    // A new zero-filled surface with its own memfd.
    static std::optional<SharedSurface> Create(int width, int height);
    // Maps a received memfd; empty when the memory is smaller than the size says
    // or the size is out of range.
    static std::optional<SharedSurface> Map(int fd, int width, int height);

    PixelView view() const;
    int fd() const { return fd_.get(); }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    UniqueFd fd_;
    void* memory_ = nullptr;
    std::size_t bytes_ = 0;
    int width_ = 0;
    int height_ = 0;
};

// ---- Finding the device ----------------------------------------------------

// The directory for the default socket: $XDG_RUNTIME_DIR/ce-device, or
// /tmp/ce-device-<uid> when the runtime directory is not set.
std::string DefaultSocketDirectory();
// $CE_DEVICE, else <DefaultSocketDirectory()>/socket. (CE_DEVICE=none tells
// ConnectToDevice that the program is to run with no device at all.)
std::string SocketPath();
// Makes sure `dir` exists as a directory of this user's that no one else can
// enter (creating it with mode 0700 when `create`). An error text otherwise.
std::optional<std::string> CheckPrivateDirectory(const std::string& dir, bool create);
// When the socket is the default one (no $CE_DEVICE), CheckPrivateDirectory of
// its directory: programs and tools refuse a folder that others could enter.
std::optional<std::string> CheckDefaultSocketDirectory(bool create);
// The directory of the running executable (from /proc/self/exe).
std::string ExecutableDirectory();
// A socket connected to `path` on which nothing has been said yet; invalid, with
// `error` set, when no one listens there or the path does not fit.
UniqueFd ConnectSocket(const std::string& path, std::string* error = nullptr);

// ---- The connection --------------------------------------------------------

class DeviceConnection {
public:
    ~DeviceConnection();
    DeviceConnection(const DeviceConnection&) = delete;
    DeviceConnection& operator=(const DeviceConnection&) = delete;

    // Connects to the socket at `path` and says hello. Empty with `error` set
    // when there is no device there or it does not answer.
    static std::unique_ptr<DeviceConnection>
    Connect(const std::string& path, Role role, std::string* error = nullptr,
            std::chrono::milliseconds answerTimeout = std::chrono::milliseconds(10000));
    // Connects to the device at SocketPath(); when nobody listens there, starts
    // the ce-device that sits beside this executable (never one from PATH) and
    // waits for its socket, at most `startTimeout`.
    static std::unique_ptr<DeviceConnection>
    ConnectOrStart(Role role, std::string* error = nullptr,
                   std::chrono::milliseconds startTimeout = std::chrono::milliseconds(5000));

    std::uint32_t connectionId() const { return connectionId_; }
    const std::u16string& deviceRoot() const { return deviceRoot_; }
    SIZE screenSize() const { return screen_; }
    // False once the device closed the connection (or broke the protocol).
    bool alive() const { return alive_; }

    // Sends a request and waits for its reply; the events that arrive first are
    // queued. Empty when the device is gone or answers out of turn.
    template <Kind K>
    std::optional<Message> Request(const typename KindTraits<K>::Fields& fields,
                                   std::span<const typename KindTraits<K>::Tail> tail = {},
                                   int passFd = -1) {
        static_assert(KindTraits<K>::replyKind != Kind::None, "this kind has no reply");
        std::lock_guard lock(mutex_);
        const std::uint32_t seq = ++sequence_;
        if (!alive_ ||
            !SendDatagram(socket_.get(), Encode<K>(seq, fields, tail), passFd, RoomTimeoutMs())) {
            alive_ = false;
            return std::nullopt;
        }
        return AwaitReply(seq, KindTraits<K>::replyKind);
    }
    // Sends a message that has no reply.
    template <Kind K>
    bool Send(const typename KindTraits<K>::Fields& fields,
              std::span<const typename KindTraits<K>::Tail> tail = {}) {
        static_assert(KindTraits<K>::replyKind == Kind::None);
        std::lock_guard lock(mutex_);
        if (!alive_ || !SendDatagram(socket_.get(), Encode<K>(++sequence_, fields, tail), -1,
                                     RoomTimeoutMs())) {
            alive_ = false;
            return false;
        }
        return true;
    }

    // Waits at most `timeoutMs` (negative: forever) for events and returns all
    // that are queued, in the order they came. Returns early on Wake().
    std::vector<Message> WaitForEvents(int timeoutMs);
    void Wake();
    // The socket, for a caller that polls it together with other descriptors.
    int socket() const { return socket_.get(); }

private:
    DeviceConnection() = default;
    std::optional<Message> AwaitReply(std::uint32_t sequence, Kind replyKind);
    // A device that reads nothing is as slow as one that answers nothing.
    int RoomTimeoutMs() const { return replyTimeout_ ? 5000 : -1; }
    // Reads what is waiting (blocking at most timeoutMs); false when gone.
    bool Pump(int timeoutMs, std::optional<Message>* reply, std::uint32_t sequence);

    std::mutex mutex_;
    UniqueFd socket_;
    UniqueFd wake_;
    std::uint32_t sequence_ = 0;
    std::uint32_t connectionId_ = 0;
    std::u16string deviceRoot_;
    SIZE screen_{kScreenWidth, kScreenHeight};
    // A device that stops answering is taken for gone after this long; with
    // none, a reply is awaited as long as the socket is open.
    std::optional<std::chrono::milliseconds> replyTimeout_{std::chrono::milliseconds(10000)};
    bool alive_ = false;
    std::deque<Message> events_;
};

} // namespace ce::wire

#include "platform/link/device_link.h"

namespace ce {

// A DeviceLink over a connection to ce-device (see ConnectToDevice for the
// usual way to get one). When the device goes away the program is told as a
// device switched off tells it: WM_CLOSE (with no window: all of its own),
// then WM_QUIT once the device's grace time is over; from then on it runs
// with no screen.
std::shared_ptr<DeviceLink> MakeSocketLink(std::unique_ptr<wire::DeviceConnection> connection);

} // namespace ce
