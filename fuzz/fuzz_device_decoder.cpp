// The device's message decoder on any bytes at all, as they would arrive on
// its socket from a program, from automation, or (for a program) from the
// device. A datagram the checks accept must be exactly what its kind says:
// its size, its tail, every field in range, and it must come out of the
// socket the same; nothing may fault on the way.

#include "platform/link/device_socket.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <span>
#include <sys/socket.h>
#include <type_traits>
#include <unistd.h>

// Undefined behaviour is a finding, not a warning.
extern "C" const char* __ubsan_default_options() {
    return "halt_on_error=1:print_stacktrace=1";
}

namespace {

using namespace ce::wire;

void Require(bool ok) {
    if (!ok)
        std::abort();
}

// Reads the fields and the tail as the kind says they are.
template <typename Fields, typename Tail> void UseAs(const Frame& f) {
    Require(f.As<Fields>().Valid());
    if constexpr (std::is_same_v<Tail, char16_t>) {
        Require(f.TailText().size() == f.tailCount);
    } else if constexpr (!std::is_same_v<Tail, NoTail>) {
        for (std::size_t i = 0; i < f.tailCount; ++i)
            Require(f.TailAt<Tail>(i).Valid());
    }
}

// What a receiver does with an accepted message.
void Use(const Frame& f, const Message& m) {
    const KindInfo* info = InfoOf(f.kind);
    Require(info != nullptr);
    Require(f.fields.size() == FieldBytes(*info));
    Require(f.tail.size() == f.tailCount * info->tailElementBytes);
    Require(f.tailCount <= info->maxTail);
    switch (f.kind) {
#define CE_FUZZ_USE(kind, sender, Fields, Tail, maxTail, fd, reply)                                \
    case Kind::kind:                                                                               \
        UseAs<Fields, Tail>(f);                                                                    \
        break;
        CE_DEVICE_MESSAGES(CE_FUZZ_USE)
#undef CE_FUZZ_USE
    default:
        std::abort();
    }
    if (f.kind == Kind::WindowList)
        (void)DecodeWindowList(m); // a list in memory comes with a descriptor only
}

// The same bytes through a socket pair, with `fds` descriptors alongside.
void ThroughSocket(std::span<const std::byte> bytes, Sender from, int fds, FrameError parsed) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
        return;
    UniqueFd a(pair[0]), b(pair[1]);
    UniqueFd passed;
    if (fds > 0)
        passed.reset(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    bool sent = true;
    if (fds <= 1) {
        sent = SendDatagramOnce(a.get(), bytes, passed.get(), MSG_NOSIGNAL | MSG_DONTWAIT) ==
               static_cast<ssize_t>(bytes.size());
    } else {
        // Two descriptors in one message: always refused.
        iovec iov{const_cast<std::byte*>(bytes.data()), bytes.size()};
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))] = {};
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        cmsghdr* c = CMSG_FIRSTHDR(&msg);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(2 * sizeof(int));
        const int two[2] = {passed.get(), passed.get()};
        std::memcpy(CMSG_DATA(c), two, sizeof two);
        sent = ::sendmsg(a.get(), &msg, MSG_NOSIGNAL | MSG_DONTWAIT) ==
               static_cast<ssize_t>(bytes.size());
    }
    if (!sent)
        return;
    Received r = ReceiveDatagram(b.get(), from, true);
    if (bytes.empty()) {
        // An empty datagram with nothing alongside reads as the peer gone.
        Require(r.status == ReceiveStatus::Closed || r.status == ReceiveStatus::Malformed);
        return;
    }
    // The socket and the bare decoder agree on whether the message is sound.
    Require((r.status == ReceiveStatus::Ok) == (parsed == FrameError::None));
    if (r.status == ReceiveStatus::Ok) {
        Require(r.message.data.size() == bytes.size());
        Require(std::memcmp(r.message.data.data(), bytes.data(), bytes.size()) == 0);
        Require(r.message.fd.valid() == (fds == 1));
        Use(r.message.frame, r.message);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > kMaxMessageBytes + 1)
        return 0;
    // The first byte says who sent it and how many descriptors came along.
    const Sender senders[] = {Sender::Program, Sender::Automation, Sender::Device};
    const Sender from = senders[(data[0] & 3) % 3];
    const int fds = (data[0] >> 2) % 3;
    std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data + 1), size - 1);

    Frame f;
    const FrameError e = Parse(bytes, fds, from, f);
    Require(!Describe(e).empty());
    if (e == FrameError::None) {
        Header h;
        Require(bytes.size() >= sizeof h);
        std::memcpy(&h, bytes.data(), sizeof h);
        Require(h.size == bytes.size() && h.reserved == 0 && h.reserved2 == 0);
        Require(h.sequence == f.sequence && static_cast<Kind>(h.kind) == f.kind);
        const KindInfo* info = InfoOf(f.kind);
        Require(info && detail::SenderAllowed(info->sender, from));
        Require(fds <= 1 && (fds == 1 || info->fd != FdRule::Required) &&
                (fds == 0 || info->fd != FdRule::None));
        Message m;
        m.frame = f;
        Use(f, m);
    }
    ThroughSocket(bytes, from, fds, e);
    return 0;
}
