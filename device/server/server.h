#pragma once
// The device's socket side: it listens for programs and automation, checks
// every message before it acts on it, feeds the device core, and sends each
// connection its replies and events in order. One thread; the caller's loop
// waits on PollFd() and calls Process().
//
// A connection that breaks the protocol is closed on the spot; its windows go
// with it and the screen is recomposed. A program that does not read its events
// is bounded (see EventQueueLimits): what it was already sent stays in order,
// new posted messages are refused to their sender, and device input beyond the
// hard limit is dropped.

#include "device/core/device.h"
#include "device/server/shell.h"
#include "platform/link/device_socket.h"

#include <array>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace device {

struct EventQueueLimits {
    // Posted messages from other programs waiting at the device for one program.
    std::size_t posted = 1024;
    // Everything waiting for one program (input, activation, replies): beyond
    // this, device input is dropped.
    std::size_t total = 4096;
    // A connection that lets this much pile up without reading is cut off.
    std::size_t cutOff = 16384;
    // So is one whose waiting replies and events come to more than this many
    // bytes (memory made for a reply, a screenshot or a long window list,
    // counted in), or more than this many descriptors.
    std::size_t queuedBytes = 16u << 20;
    std::size_t queuedDescriptors = 64;
};

struct ServerConfig {
    std::u16string root;
    EventQueueLimits limits;
    // Shared memory one program may hold in window surfaces, and its windows.
    std::size_t surfaceBytesPerProgram = 64u << 20;
    std::size_t windowsPerProgram = 512;
    std::size_t maxConnections = 256;
    // Connections of one process, well below the total so that no one program
    // can take them all.
    std::size_t connectionsPerProcess = 32;
    // A connection that has not said who it is by then is closed; one that
    // would pass the total makes room by closing the oldest such connection.
    std::chrono::milliseconds helloTimeout{1000};
    // How long a shutdown waits for the programs to end by themselves.
    std::chrono::milliseconds shutdownGrace{3000};
    bool shell = true;      // the navigation bar, menu bar and input-panel button
    bool automation = true; // false: a hello in the automation role is refused
    // How long a shown window waits for its program's first frame.
    std::uint64_t firstFrameWaitMs = 250;
};

// What the server needs from whoever shows the screen.
class Presentation {
public:
    virtual ~Presentation() = default;
    virtual void ClipboardChanged(std::u16string_view text) = 0;
    // A program is about to read the clipboard: bring in the desktop's text if
    // it changed, whether or not the desktop said so.
    virtual void ReadDesktopClipboard() {}
    // The pixels shown in the desktop window, when there is one.
    virtual bool Capture(std::vector<std::uint32_t>& pixels, int& width, int& height) = 0;
};

class Server {
public:
    explicit Server(ServerConfig config);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds the socket. Refuses a path where a device already runs (it holds
    // <path>.lock); a stale socket file of a device that died is replaced.
    std::optional<std::string> Listen(const std::string& path);

    int PollFd() const { return epoll_.get(); }
    // Another descriptor for the loop to watch (the server owns it from now on).
    void AddFd(int fd, std::function<void()> onReadable);
    // Handles what is ready, waiting at most timeoutMs for something to be.
    void Process(int timeoutMs);
    // Milliseconds until the shell's clock needs a redraw.
    int NextTimeoutMs() const;
    // Composes what changed; the changed area, empty when nothing did.
    RECT Compose();

    // Whether the loop should end: a quit, or a shutdown whose programs have
    // all gone or whose grace time is over.
    bool QuitRequested() const;
    // Ends the loop at once (automation's quit).
    void RequestQuit() { quit_ = true; }
    // The handheld switched off (the desktop window closed, SIGINT, SIGTERM):
    // every program's top-level windows are posted WM_CLOSE so that the
    // programs can save what they hold and end; the device quits once they
    // have, or after the grace time whatever they do. Asked again, it quits at once.
    void Shutdown();
    bool ShuttingDown() const { return shutdownDeadline_.has_value(); }

    Device& device() { return *device_; }
    Shell* shell() { return shell_.get(); }
    void SetPresentation(Presentation* p) { presentation_ = p; }
    // The desktop's clipboard changed (from the presenter).
    void DesktopClipboard(std::u16string_view text) { device_->SetClipboardText(text); }

    std::size_t ConnectionCount() const { return clients_.size(); }

private:
    struct Client;
    friend struct Client;

    void Accept();
    void PauseListening();
    bool MakeRoomFor(int pid);
    void ArmHelloTimer();
    void CloseSilent();
    void RegainSpare();
    void Read(Client& c);
    void Flush(Client& c);
    void Close(int fd, const char* why);

    // What became of a message: done, or refused with the reason, which
    // closes the connection and is logged once, as a framing fault is.
    struct Outcome {
        const char* refusal = nullptr;
        static Outcome Done() { return {}; }
        static Outcome Refused(const char* why) { return {why}; }
    };
    Outcome Handle(Client& c, const ce::wire::Frame& f);
    Outcome Greet(Client& c, const ce::wire::Frame& f);
    // One handler a kind of request, by kind (the table is in server.cpp).
    using Handler = void (Server::*)(Client& c, const ce::wire::Frame& f);
    static const std::array<Handler, ce::wire::kKinds.size()> kHandlers;
    // A program's top-level windows, its shell parts and its named objects.
    void OnCreateTopLevel(Client& c, const ce::wire::Frame& f);
    void OnDestroyTopLevel(Client& c, const ce::wire::Frame& f);
    void OnConfigureTopLevel(Client& c, const ce::wire::Frame& f);
    void OnSetTitle(Client& c, const ce::wire::Frame& f);
    void OnSetExStyle(Client& c, const ce::wire::Frame& f);
    void OnDamage(Client& c, const ce::wire::Frame& f);
    void OnWatch(Client& c, const ce::wire::Frame& f);
    void OnNotifyIcon(Client& c, const ce::wire::Frame& f);
    void OnDoneButton(Client& c, const ce::wire::Frame& f);
    void OnMenuBar(Client& c, const ce::wire::Frame& f);
    void OnLowerInputPanel(Client& c, const ce::wire::Frame& f);
    void OnInputDone(Client& c, const ce::wire::Frame& f);
    void OnOpenNamedObject(Client& c, const ce::wire::Frame& f);
    void OnCloseNamedObject(Client& c, const ce::wire::Frame& f);
    void OnSetCapture(Client& c, const ce::wire::Frame& f);
    void OnReleaseCapture(Client& c, const ce::wire::Frame& f);
    void OnGetCapture(Client& c, const ce::wire::Frame& f);
    // Questions and messages any connection may send.
    void OnFindWindow(Client& c, const ce::wire::Frame& f);
    void OnGetWindowInfo(Client& c, const ce::wire::Frame& f);
    void OnGetForeground(Client& c, const ce::wire::Frame& f);
    void OnSetForeground(Client& c, const ce::wire::Frame& f);
    void OnListWindows(Client& c, const ce::wire::Frame& f);
    void OnPost(Client& c, const ce::wire::Frame& f);
    void OnSetClipboard(Client& c, const ce::wire::Frame& f);
    void OnGetClipboard(Client& c, const ce::wire::Frame& f);
    // Automation's hands and eyes.
    void OnStylus(Client& c, const ce::wire::Frame& f);
    void OnKey(Client& c, const ce::wire::Frame& f);
    void OnType(Client& c, const ce::wire::Frame& f);
    void OnScreenshot(Client& c, const ce::wire::Frame& f);
    void OnReadPixel(Client& c, const ce::wire::Frame& f);
    void OnSip(Client& c, const ce::wire::Frame& f);
    void OnShellParts(Client& c, const ce::wire::Frame& f);
    void OnQuit(Client& c, const ce::wire::Frame& f);
    void OnSwitchOff(Client& c, const ce::wire::Frame& f);

    std::optional<ce::wire::SharedSurface> Shoot(ce::wire::ScreenshotSource source);
    // Queues a reply; `memory` is what its descriptor holds that was made for
    // it alone. Past the connection's budget the connection is cut off instead.
    void Reply(Client& c, std::vector<std::byte> bytes, int fd = -1, std::size_t memory = 0);
    void CutOff(Client& c);
    // The answer to a create or configure, with the memory made for the
    // window when there is new memory (`fd`, -1 for none).
    void SendSurfaceReply(Client& c, std::uint32_t seq, bool ok, const ce::PixelView& surface,
                          int fd);
    void NotifyWindowChanges();
    std::unique_ptr<SurfaceBuffer> Allocate(int width, int height);

    ServerConfig config_;
    ce::wire::UniqueFd epoll_;
    ce::wire::UniqueFd listener_;
    ce::wire::UniqueFd lock_;       // <socket>.lock, held while the device runs
    ce::wire::UniqueFd spare_;      // given up to refuse a caller when out of descriptors
    ce::wire::UniqueFd helloTimer_; // fires when the oldest silent connection's time is up
    std::string socketPath_;
    std::unique_ptr<Device> device_;
    std::unique_ptr<Shell> shell_;
    std::unordered_map<int, std::unique_ptr<Client>> clients_;
    // Connections to cut off once the batch is done, by descriptor and serial
    // (a descriptor may be reused by a newer connection meanwhile).
    std::vector<std::pair<int, std::uint64_t>> closing_;
    std::uint64_t nextSerial_ = 1;
    std::unordered_map<int, std::pair<ce::wire::UniqueFd, std::function<void()>>> extraFds_;
    Presentation* presentation_ = nullptr;
    bool quit_ = false;
    bool listening_ = true;
    std::optional<std::chrono::steady_clock::time_point> shutdownDeadline_;
    bool posting_ = false;
    std::uint64_t frames_ = 0;
    std::size_t windowsSignature_ = 0;
    // What programs send arrives here (the loop's own buffer, not the thread's:
    // see ReceiveDatagram); unwritten pages cost nothing.
    std::unique_ptr<std::byte[]> received_ =
        std::make_unique_for_overwrite<std::byte[]>(ce::wire::kMaxMessageBytes + 1);
};

} // namespace device
