// Whole programs on a real ce-device: each test starts a headless device of its
// own (own socket, own folder), starts test programs in processes of their own
// and watches them through automation.
#include "common/testing/scratch_folder.h"
#include "common/testing/wait.h"
#include "device/automation/automation.h"
#include "device/automation/testing/ce_ctl.h"
#include "device/automation/testing/peers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using automation::Session;
using automation::TestDevice;
using automation::WindowState;

using peers::Program;

// Gives each test a device of its own and ends the programs started on it. Start is separate from
// SetUp so that derived fixtures can override SetUp and begin with other options. Tests start
// programs, then wait for windows, status texts or pixels through the automation session rather
// than sleeping.
class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override { Start({}); }
    // Returns void because ASSERT needs that. A fatal failure here during SetUp makes GoogleTest
    // skip the test's body.
    void Start(const automation::DeviceStartOptions& options) {
        std::string error;
        device_ = TestDevice::Start(options, &error);
        ASSERT_TRUE(device_) << error;
    }
    // The programs go before the device, so none of them is left to react to its loss. waitpid
    // reaps those that are this process's children; for a pid that is not, it fails at once
    // instead of blocking.
    void TearDown() override {
        for (pid_t p : children_) {
            ::kill(p, SIGKILL);
            ::waitpid(p, nullptr, 0);
        }
        device_.reset();
    }
    Session& s() { return device_->session(); }

    // The peer takes a position and a size, not two corners: {120, 40, 220, 140} becomes the
    // arguments 120 40 100 100. This returns before the window exists, so callers wait with Peer
    // or WaitStatus before they use it.
    pid_t StartPeer(const std::string& name, const std::string& other, RECT r,
                    const char* colour = "C8C8C8", bool watchSip = false) {
        std::vector<std::string> args = {name,
                                         other,
                                         std::to_string(r.left),
                                         std::to_string(r.top),
                                         std::to_string(r.right - r.left),
                                         std::to_string(r.bottom - r.top),
                                         colour};
        if (watchSip)
            args.push_back("--watch-sip");
        pid_t p = device_->Spawn(Program("ce-test-peer"), args);
        children_.push_back(p);
        return p;
    }
    // The status a test program shows in its hidden status window.
    bool WaitStatus(const std::string& text, std::chrono::milliseconds timeout = 5000ms) {
        // A program's status is the title of a window that is never shown, so waiting for a text
        // is waiting for a hidden window with that title. A later status replaces an earlier one;
        // a test that expects the same text twice must bring about another in between.
        return s().WaitWindow(peers::kStatusClass, automation::Widen(text), WindowState::Hidden,
                              timeout);
    }
    // Waits up to five seconds for the peer's main window to be visible; nullopt when the time
    // runs out. The entry is a snapshot, so its foreground flag and rectangle do not follow later
    // changes.
    std::optional<automation::WindowEntry> Peer(const std::string& name) {
        std::optional<automation::WindowEntry> w;
        if (!s().WaitWindow(peers::kPeerClass, automation::Widen(name), WindowState::Visible,
                            5000ms, &w))
            return std::nullopt;
        return w;
    }
    // Waits until the composed screen shows this colour at this point.
    bool WaitPixel(int x, int y, std::uint32_t rgb, std::chrono::milliseconds timeout = 5000ms) {
        return s().WaitPixel(x, y, rgb, timeout);
    }
    // Meant for failure messages: it reads the current title without waiting. The prefix includes
    // the colon and is compared only at position 0, so "A" finds "A: alive" but not the status of
    // a program named "AB".
    std::string StatusOf(const std::string& name) {
        const std::u16string prefix = automation::Widen(name + ": ");
        for (auto& w : s().Windows())
            if (w.className == peers::kStatusClass && w.title.rfind(prefix, 0) == 0)
                return automation::Narrow(w.title);
        return "(none)";
    }

    std::unique_ptr<TestDevice> device_;
    // Processes that TearDown kills and reaps. A test that reaps one itself must take it out of
    // here, since the system may give a freed pid to another process.
    std::vector<pid_t> children_;
};

TEST_F(EndToEnd, TwoProgramsFindEachOtherAndPostBothWays) {
    StartPeer("A", "B", {10, 40, 110, 140});
    StartPeer("B", "A", {120, 40, 220, 140});
    auto a = Peer("A");
    auto b = Peer("B");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->pid, b->pid);
    // The bits above the lowest 16 of a window handle carry the connection's id. Connection 3 with
    // window 2, for example, gives 0x30002.
    EXPECT_NE(a->hwnd >> 16, b->hwnd >> 16) << "each program has its own connection";

    // A finds B by class and title and posts it a ping; B finds A the same way
    // and answers.
    ASSERT_TRUE(s().Post(a->hwnd, peers::kFindAndPing, 0, 0));
    // The first status shows that the ping arrived, the second that the answer found its way back.
    // Each program counts its own pings, so the round started by B again reports ping 1, this time
    // at A.
    EXPECT_TRUE(WaitStatus("B: got ping 1, sent pong")) << StatusOf("B");
    EXPECT_TRUE(WaitStatus("A: got pong")) << StatusOf("A");

    // And the other way round.
    ASSERT_TRUE(s().Post(b->hwnd, peers::kFindAndPing, 0, 0));
    EXPECT_TRUE(WaitStatus("A: got ping 1, sent pong")) << StatusOf("A");
    EXPECT_TRUE(WaitStatus("B: got pong")) << StatusOf("B");
}

TEST_F(EndToEnd, ForegroundAgreesAcrossPrograms) {
    StartPeer("A", "B", {10, 40, 110, 140});
    ASSERT_TRUE(Peer("A"));
    // B starts only once A is visible; started together, either could be shown last, and the test
    // relies on B having the foreground first.
    StartPeer("B", "A", {120, 40, 220, 140});
    auto b = Peer("B");
    ASSERT_TRUE(b);
    auto a = Peer("A");
    ASSERT_TRUE(a);
    // B, shown last, is in front; it hands the foreground to A, then A back to
    // B. Each receiver's status is made fresh first, so that it can only tell
    // of the activation that follows.
    ASSERT_TRUE(s().Post(a->hwnd, peers::kAlive, 0, 0));
    ASSERT_TRUE(WaitStatus("A: alive"));
    ASSERT_TRUE(s().Post(b->hwnd, peers::kGiveForeground, 0, 0));
    EXPECT_TRUE(WaitStatus("B: gave foreground, agrees")) << StatusOf("B");
    EXPECT_TRUE(WaitStatus("A: active, foreground agrees")) << StatusOf("A");
    // Checks both peers: A must have the foreground and B must not. Looking only at A would miss
    // two windows that both claim it.
    for (auto& w : s().Windows()) {
        if (w.className == peers::kPeerClass) {
            EXPECT_EQ(w.foreground, w.title == u"A") << automation::Narrow(w.title);
        }
    }

    // B's last status was about giving the foreground away. Waiting for "alive" also proves that B
    // has worked through its earlier messages before A is told to hand over.
    ASSERT_TRUE(s().Post(b->hwnd, peers::kAlive, 0, 0));
    ASSERT_TRUE(WaitStatus("B: alive"));
    ASSERT_TRUE(s().Post(a->hwnd, peers::kGiveForeground, 0, 0));
    EXPECT_TRUE(WaitStatus("A: gave foreground, agrees")) << StatusOf("A");
    EXPECT_TRUE(WaitStatus("B: active, foreground agrees")) << StatusOf("B");
}

TEST_F(EndToEnd, KilledProgramLosesItsWindowsAtOnceWhileTheOtherGoesOn) {
    pid_t a = StartPeer("A", "B", {10, 40, 110, 140}, "FF0000");
    StartPeer("B", "A", {120, 40, 220, 140});
    ASSERT_TRUE(Peer("A"));
    auto b = Peer("B");
    ASSERT_TRUE(b);
    // The red has to be seen before the kill, otherwise its absence afterwards would prove
    // nothing.
    ASSERT_TRUE(WaitPixel(50, 80, 0x00FF0000u)) << "A never showed";

    // The killed process is not reaped here, so its pid stays reserved until TearDown, where
    // signalling it again does no harm.
    ASSERT_EQ(::kill(a, SIGKILL), 0);
    EXPECT_TRUE(s().WaitWindow(peers::kPeerClass, u"A", WindowState::Gone, 100ms))
        << "A's window still listed 100 ms after SIGKILL";
    for (auto& w : s().Windows())
        EXPECT_NE(w.pid, a) << automation::Narrow(w.className) << " of the killed program remains";
    // Its pixels are gone from the screen too.
    auto shot = s().Screenshot();
    ASSERT_TRUE(shot);
    EXPECT_NE(shot->At(50, 80), 0x00FF0000u);

    ASSERT_TRUE(s().Post(b->hwnd, peers::kAlive, 0, 0));
    EXPECT_TRUE(WaitStatus("B: alive")) << StatusOf("B");
    // B's search by class and title must now fail: the device has to forget the dead window for
    // lookups by programs too, not only in automation's list.
    ASSERT_TRUE(s().Post(b->hwnd, peers::kFindAndPing, 0, 0));
    EXPECT_TRUE(WaitStatus("B: no peer")) << StatusOf("B");
}

// ---- A client that breaks the protocol ------------------------------------------

ce::wire::Bytes Hello(ce::wire::Role role) {
    // The hello is frame 1 of a connection, so the frames that follow it in these tests are
    // numbered from 2.
    ce::wire::HelloFields h;
    h.role = role;
    return ce::wire::Encode<ce::wire::Kind::Hello>(1, h);
}

// Each returns the datagrams of one rogue connection; the last one is the bad one.
std::vector<ce::wire::Bytes> Rogue(int variant) {
    using namespace ce::wire;
    // Edits the header of an already encoded frame. The header is copied out and back with memcpy
    // because the byte vector holds no Header object to refer to; the frame itself comes in by
    // value, so the caller's stays as it was.
    auto withHeader = [](Bytes b, auto change) {
        Header h;
        std::memcpy(&h, b.data(), sizeof h);
        change(h, b);
        std::memcpy(b.data(), &h, sizeof h);
        return b;
    };
    PostFields post;
    post.hwnd = 0x10002;
    // The test makes 1000 attempts, so each of the eight variants is sent 125 times.
    switch (variant % 8) {
    case 0:
        return {Bytes(5, std::byte{0x7F})}; // not even a header
    case 1:
        return {Encode<Kind::Post>(1, post)}; // no hello first
    case 2:
        return {Hello(Role::Program),
                withHeader(Encode<Kind::Post>(2, post), [](Header& h, Bytes&) { h.kind = 999; })};
    case 3:
        // The header now states a size 8 larger than that of the frame it belongs to, while the
        // datagram keeps its real length.
        return {Hello(Role::Program),
                withHeader(Encode<Kind::Post>(2, post), [](Header& h, Bytes&) { h.size += 8; })};
    case 4: {
        CreateTopLevelFields f; // a surface that does not fit any handheld
        f.hwnd = 0x20002;
        f.rect = {0, 0, 20000, 20000};
        return {Hello(Role::Program), Encode<Kind::CreateTopLevel>(2, f)};
    }
    case 5: {
        // The frame itself is well formed; only the role given in the hello makes it forbidden.
        StylusFields f; // automation from a program
        return {Hello(Role::Program), Encode<Kind::Stylus>(2, f)};
    }
    case 6: {
        // 70000 does not fit in 16 bits, whose largest value is 65535. The hello gives the
        // automation role, so that the range is the only thing wrong.
        KeyFields k; // out of range
        k.virtualKey = 70000;
        return {Hello(Role::Automation), Encode<Kind::Key>(2, k)};
    }
    default: {
        // Claims 9999 characters without setting any text, so the device has to check the length
        // before it uses the title.
        TitleFields t;
        t.hwnd = 0x20002;
        t.title.length = 9999;
        return {Hello(Role::Program), Encode<Kind::SetTitle>(2, t)};
    }
    }
}

TEST_F(EndToEnd, RogueClientIsCutOffEveryTimeWhileAProgramIsServed) {
    StartPeer("B", "A", {120, 40, 220, 140});
    auto b = Peer("B");
    ASSERT_TRUE(b);
    for (int i = 0; i < 1000; ++i) {
        ce::wire::UniqueFd rogue = ce::wire::ConnectSocket(device_->socketPath());
        ASSERT_TRUE(rogue.valid()) << "the device stopped accepting at attempt " << i;
        // The device may hang up after the first datagram, so a failed send is expected and
        // ignored. MSG_NOSIGNAL keeps that failure from raising SIGPIPE, which would end the test
        // program.
        for (const ce::wire::Bytes& d : Rogue(i))
            ::send(rogue.get(), d.data(), d.size(), MSG_NOSIGNAL);
        // The device answers a hello, then hangs up: read until the end.
        bool closed = false;
        // Four reads leave room for the answer to the hello before the end of the connection; a
        // variant without a hello should end at the first. Both 0 (closed) and -1 (reset) count as
        // cut off, while a connection that stays silent for five seconds fails at the poll.
        for (int reads = 0; reads < 4 && !closed; ++reads) {
            pollfd p{rogue.get(), POLLIN, 0};
            ASSERT_EQ(::poll(&p, 1, 5000), 1) << "variant " << i % 8 << " left open";
            char buf[8192];
            closed = ::recv(rogue.get(), buf, sizeof buf, 0) <= 0;
        }
        EXPECT_TRUE(closed) << "variant " << i % 8;
        // Ten times in the run, at attempts 0, 100 and so on to 900, B has to prove that it is
        // still served. The colour differs each time: 0x0000FF at first, 0x000163 at attempt 100.
        if (i % 100 == 0) {
            ASSERT_TRUE(
                s().Post(b->hwnd, peers::kRepaint, 0x000000FF + static_cast<unsigned>(i), 0));
            ASSERT_TRUE(s().Post(b->hwnd, peers::kAlive, 0, 0));
            ASSERT_TRUE(WaitStatus("B: alive")) << "at attempt " << i << ": " << StatusOf("B");
            // Moves B's status away from "alive". Without this the next check would find the old
            // text still standing and pass without any answer from B.
            ASSERT_TRUE(s().Post(b->hwnd, peers::kPong, 0, 0));
            ASSERT_TRUE(WaitStatus("B: got pong")) << "at attempt " << i;
        }
    }
    EXPECT_TRUE(s().alive());
    EXPECT_TRUE(Peer("B"));
}

// ---- A program that does not read ---------------------------------------------------

TEST_F(EndToEnd, FloodToAProgramThatDoesNotReadIsBoundedAndKeepsOrder) {
    using namespace ce::wire;
    // A bare connection stands in for the slow program: nothing reads from it between the creation
    // of its window and the end of the flood.
    auto slow = DeviceConnection::Connect(device_->socketPath(), Role::Program);
    ASSERT_TRUE(slow);
    CreateTopLevelFields f;
    // The handle must carry this connection's id above its low 16 bits; the 2 is the number of the
    // window within the connection.
    f.hwnd = (static_cast<std::uint64_t>(slow->connectionId()) << 16) | 2;
    f.rect = {0, 30, 50, 80};
    f.className.assign(u"SLOW");
    ASSERT_TRUE(slow->Request<Kind::CreateTopLevel>(f));

    int accepted = 0, refused = 0;
    // Each post carries its number in wParam, which lets the drain below check the order. Nobody
    // reads meanwhile, so after the first refusal there is no room for another post, and one taken
    // later would leave a gap in the numbers.
    for (int i = 0; i < 6000; ++i) {
        if (s().Post(f.hwnd, 0x0400 + 7, static_cast<std::uint64_t>(i), 0)) {
            ++accepted;
            EXPECT_EQ(refused, 0) << "a post was taken after one was refused";
        } else {
            ++refused;
        }
    }
    RecordProperty("accepted", accepted);
    EXPECT_GE(accepted, 1024) << "the device keeps at least its queue's worth";
    EXPECT_GT(refused, 0) << "the flood was never bounded";
    // The device still answers everyone else meanwhile.
    EXPECT_FALSE(s().Windows().empty());

    // What was accepted arrives, all of it, in order.
    std::vector<std::uint64_t> got;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Other events may arrive between the flood's, so only the flood's message is collected. The
    // deadline keeps a lost post from making the loop endless; the size check after it then
    // reports the loss.
    while (static_cast<int>(got.size()) < accepted && std::chrono::steady_clock::now() < deadline)
        for (auto& m : slow->WaitForEvents(100))
            if (m.frame.kind == Kind::Event && m.frame.As<EventFields>().message == 0x0400 + 7)
                got.push_back(m.frame.As<EventFields>().wParam);
    ASSERT_EQ(static_cast<int>(got.size()), accepted);
    // Refusals came only after the last accepted post, so the accepted numbers are exactly 0 to
    // accepted - 1, and each must equal its index.
    for (std::size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], i);
    // Drained, it takes posts again.
    EXPECT_TRUE(s().Post(f.hwnd, 0x0400 + 7, 1, 0));
}

TEST_F(EndToEnd, ProgramThatNeverReadsItsRepliesIsCutOff) {
    using namespace ce::wire;
    // A plain socket instead of a DeviceConnection, so that nothing reads the replies on the
    // test's behalf.
    UniqueFd deaf = ce::wire::ConnectSocket(device_->socketPath());
    ASSERT_TRUE(deaf.valid());
    Bytes hello = Hello(Role::Program);
    ASSERT_TRUE(SendDatagram(deaf.get(), hello));
    bool cut = false;
    // Each request asks for a reply that is never read. The bound of 200000 ends the loop, with
    // cut still false, should the device never give up on this client.
    for (std::uint32_t i = 0; i < 200000 && !cut; ++i) {
        Bytes ask = Encode<Kind::GetForeground>(i + 2, NoFields{});
        // Never blocks for long: a device that stops reading us would show here.
        pollfd p{deaf.get(), POLLOUT, 0};
        ASSERT_EQ(::poll(&p, 1, 5000), 1) << "the device stopped reading at request " << i;
        // poll reports a hang-up or an error even though only POLLOUT was asked for. The cut can
        // also come between the poll and the send, so EPIPE and ECONNRESET from the send mean the
        // same.
        if (p.revents & (POLLHUP | POLLERR))
            cut = true;
        else if (::send(deaf.get(), ask.data(), ask.size(), MSG_NOSIGNAL) < 0)
            cut = errno == EPIPE || errno == ECONNRESET;
    }
    EXPECT_TRUE(cut) << "the device kept piling up replies for a program that reads none";
    EXPECT_FALSE(s().Windows().empty()) << "and everyone else is still served";
}

// ---- Pictures -------------------------------------------------------------------------

automation::Picture SceneReference() {
    automation::Picture p;
    p.width = 240;
    p.height = 320;
    p.pixels.assign(240 * 320, 0);
    // Paints in scene order, so later windows cover earlier ones as they do on the screen, and
    // clips each to 240 x 320. The second window starts at -20, so screen point (0, 100) is its
    // own point (20, 0): 20 / 10 + 0 / 10 is even, which gives 0x000040C0.
    for (std::size_t i = 0; i < peers::kScene.size(); ++i) {
        const RECT& r = peers::kScene[i].rect;
        for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, 320); ++y)
            for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, 240); ++x)
                p.pixels[static_cast<std::size_t>(y) * 240 + x] =
                    peers::ScenePixel(static_cast<int>(i), x - r.left, y - r.top);
    }
    return p;
}

void ExpectSamePicture(const automation::Picture& got, const automation::Picture& want,
                       const std::string& keep) {
    // The sizes come first because the loops below index both pictures by the size of the wanted
    // one. A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    // The count rises only for pixels that differ, and the position is noted while the count is
    // still 0. One report then covers the whole picture instead of one failure for each pixel.
    int differ = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < want.height; ++y)
        for (int x = 0; x < want.width; ++x)
            if (got.At(x, y) != want.At(x, y) && differ++ == 0) {
                firstX = x;
                firstY = y;
            }
    if (differ) {
        automation::SavePng(got, keep);
        ADD_FAILURE() << differ << " pixels differ, the first at (" << firstX << "," << firstY
                      << "): got " << std::hex << got.At(firstX, firstY) << " want "
                      << want.At(firstX, firstY) << "; the picture is in " << keep;
    }
}

TEST_F(EndToEnd, ScreenshotOfTheSceneMatchesItsReferencePixelForPixel) {
    children_.push_back(device_->Spawn(Program("ce-test-scene")));
    // The scene reports ready through its status window; a screenshot taken before that could miss
    // some of its windows.
    ASSERT_TRUE(WaitStatus("scene: ready"));
    auto shot = s().Screenshot();
    ASSERT_TRUE(shot);
    ExpectSamePicture(*shot, SceneReference(), "/tmp/ce-scene-failed.png");

    // The PNG written for a person holds the same pixels.
    const std::string png = device_->folder() + "/scene.png";
    ASSERT_TRUE(automation::SavePng(*shot, png));
    auto back = automation::LoadPng(png);
    ASSERT_TRUE(back);
    ExpectSamePicture(*back, SceneReference(), "/tmp/ce-scene-png-failed.png");
}

// The same fixture with a desktop window, which headless devices lack. SDL's dummy video driver
// lets the window exist without any display, so these tests also run where there is no desktop.
class EndToEndWindowed : public EndToEnd {
protected:
    void SetUp() override {
        automation::DeviceStartOptions o;
        o.headless = false;
        o.extraArgs = {"--scale", "3"};
        o.environment = {{"SDL_VIDEODRIVER", "dummy"}};
        Start(o);
    }
};

TEST_F(EndToEndWindowed, TheDesktopWindowShowsTheSameSceneEnlarged) {
    children_.push_back(device_->Spawn(Program("ce-test-scene")));
    ASSERT_TRUE(WaitStatus("scene: ready"));
    auto shown = s().WindowCapture();
    ASSERT_TRUE(shown) << "the device opened no desktop window";
    // The screen of 240 x 320 at scale 3 makes 720 x 960.
    ASSERT_EQ(shown->width, 720);
    ASSERT_EQ(shown->height, 960);
    const automation::Picture want = SceneReference();
    int differ = 0;
    // Integer division maps each block of 3 x 3 window pixels to one screen pixel: x from 240 to
    // 242 and y from 120 to 122 must all show the screen's (80, 40). Smoothing at the edges of a
    // block would be counted as a difference.
    for (int y = 0; y < shown->height; ++y)
        for (int x = 0; x < shown->width; ++x)
            differ += shown->At(x, y) != want.At(x / 3, y / 3);
    EXPECT_EQ(differ, 0)
        << "pixels of the desktop window that are not the screen's, enlarged three times";
}

// Puts a shortcut into the device's files before the device starts, so that the device itself, and
// not the test, launches the peer.
class EndToEndStartup : public EndToEnd {
protected:
    void SetUp() override {
        automation::DeviceStartOptions o;
        // The way the calculator writes its shortcut: a count, '#', the quoted
        // path with ".exe", no line end.
        o.rootFiles = {{"Windows/StartUp/Peer.lnk", "17#\"" + Program("ce-test-peer") + ".exe\""}};
        Start(o);
    }
};

TEST_F(EndToEndStartup, DeviceRunsTheShortcutsOfItsStartupFolder) {
    // The shortcut gives the peer no arguments, so the window is looked for by the title Startup
    // instead of a name chosen by the test.
    std::optional<automation::WindowEntry> w;
    ASSERT_TRUE(s().WaitWindow(peers::kPeerClass, u"Startup", WindowState::Visible, 5000ms, &w));
    EXPECT_NE(w->pid, device_->pid());
    // Started programs belong to nobody but the device; the test ends them.
    children_.push_back(w->pid);
}

TEST_F(EndToEnd, HeadlessDeviceHasNoDesktopWindowToShow) {
    EXPECT_FALSE(s().WindowCapture());
}

// ---- Input ---------------------------------------------------------------------------

TEST_F(EndToEnd, TapReachesTheProgramInItsOwnCoordinatesAndItsPixelsComeBack) {
    StartPeer("A", "B", {20, 60, 120, 160}, "102030");
    ASSERT_TRUE(Peer("A"));
    // Waits for the colour before taking the reference picture; a window can be listed as visible
    // before its pixels have reached the screen.
    ASSERT_TRUE(WaitPixel(70, 110, 0x00102030u));
    auto before = s().Screenshot();
    ASSERT_TRUE(before);
    ASSERT_TRUE(s().Tap(70, 110));
    // The window's corner is at (20, 60), so the tap at (70, 110) is its own point (50, 50). The
    // new colour is the old one with all its bits flipped: 10, 20, 30 become EF, DF, CF.
    EXPECT_TRUE(WaitStatus("A: tapped at 50,50")) << StatusOf("A");
    // The tap flipped the colour; the composed screen shows it.
    EXPECT_TRUE(WaitPixel(70, 110, 0x00EFDFCFu));
    auto after = s().Screenshot();
    ASSERT_TRUE(after);
    // x 10 lies left of the window, whose left edge is at 20.
    EXPECT_EQ(after->At(10, 110), before->At(10, 110)) << "outside the window nothing changed";
}

TEST_F(EndToEnd, WatchedInputPanelButtonTellsItsWatcherWhenShownAndHidden) {
    auto sip = s().Windows();
    auto it = std::find_if(sip.begin(), sip.end(),
                           [](auto& w) { return w.className == u"MS_SIPBUTTON"; });
    ASSERT_NE(it, sip.end()) << "the device has no input-panel button";
    EXPECT_TRUE(it->visible);
    EXPECT_EQ(it->rect.bottom, 320);
    EXPECT_GE(it->rect.top, 294);

    StartPeer("B", "A", {120, 40, 220, 140}, "C8C8C8", true);
    // The panel may only be switched once the peer is watching; a change made earlier would go by
    // unseen and the wait for "sip hidden" would fail.
    ASSERT_TRUE(WaitStatus("B: watching sip")) << StatusOf("B");
    ASSERT_TRUE(s().Sip(false));
    EXPECT_TRUE(WaitStatus("B: sip hidden")) << StatusOf("B");
    EXPECT_TRUE(s().WaitWindow(u"MS_SIPBUTTON", std::nullopt, WindowState::Hidden, 1000ms));
    ASSERT_TRUE(s().Sip(true));
    EXPECT_TRUE(WaitStatus("B: sip shown")) << StatusOf("B");
    EXPECT_TRUE(s().WaitWindow(u"MS_SIPBUTTON", std::nullopt, WindowState::Visible, 1000ms));
}

TEST_F(EndToEnd, InputPanelButtonOpensAKeyboardThatTypesIntoTheForegroundWindow) {
    StartPeer("A", "B", {20, 40, 120, 140});
    ASSERT_TRUE(Peer("A"));
    // This point lies on the input-panel button, in the bar between 294 and 320. The same tap at
    // the end of the test closes the panel again.
    ASSERT_TRUE(s().Tap(222, 307));
    std::optional<automation::WindowEntry> panel;
    ASSERT_TRUE(
        s().WaitWindow(u"DeviceInputPanel", std::nullopt, WindowState::Visible, 1000ms, &panel));
    EXPECT_EQ(panel->rect.bottom, 294) << "the panel sits on the menu bar";
    // Keys of 24 x 20 pixels: 7 is the seventh of the first row, '.' the
    // eighth of the last; a press slid off a key types nothing.
    ASSERT_TRUE(s().Tap(6 * 24 + 12, 214 + 10));
    // The eighth key of the last row has its centre at (180, 284).
    ASSERT_TRUE(s().Tap(7 * 24 + 12, 214 + 70));
    // Pressed on the 5 of the first row and released 20 pixels lower, on the second row. Had this
    // typed anything, the text would not be exactly 7.5 after the proper tap that follows.
    ASSERT_TRUE(s().Press(4 * 24 + 12, 214 + 10));
    ASSERT_TRUE(s().Release(4 * 24 + 12, 214 + 30));
    ASSERT_TRUE(s().Tap(4 * 24 + 12, 214 + 10));
    EXPECT_TRUE(WaitStatus("A: typed 7.5")) << StatusOf("A");
    for (auto& w : s().Windows()) {
        if (w.className == peers::kPeerClass) {
            EXPECT_TRUE(w.foreground) << "the panel never takes the foreground";
        }
    }
    ASSERT_TRUE(s().Tap(222, 307));
    EXPECT_TRUE(s().WaitWindow(u"DeviceInputPanel", std::nullopt, WindowState::Hidden, 1000ms));
}

TEST_F(EndToEnd, ClipboardIsSharedBetweenAutomationAndPrograms) {
    // The euro sign and the comma make sure that the text passes through whole, not only its plain
    // letters and digits.
    const std::u16string text = u"1 234,56 \u20ac";
    ASSERT_TRUE(s().SetClipboard(text));
    // A second connection in the role of a program, so the text has to cross the device in both
    // directions between two separate clients.
    auto program = ce::MakeSocketLink(
        ce::wire::DeviceConnection::Connect(device_->socketPath(), ce::wire::Role::Program));
    ASSERT_TRUE(program);
    EXPECT_EQ(program->GetClipboardText(), text);
    program->SetClipboardText(u"from the program");
    EXPECT_EQ(s().GetClipboard(), u"from the program");
}

// Processes whose command line names this text.
// The command line of a /proc entry, empty once the process is gone. Read with
// plain read(): a process that ends mid-read fails the read with ESRCH, which
// a stream buffer reports by throwing.
std::string CommandLineOf(const std::filesystem::path& entry) {
    // The kernel separates the arguments in cmdline with zero bytes. They are kept, because the
    // searches below rely on them to match two neighbouring arguments.
    std::string line;
    const int fd = ::open((entry / "cmdline").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return line;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        line.append(buffer, static_cast<std::size_t>(got));
    ::close(fd);
    return line;
}

int ProcessesNaming(const std::string& text) {
    int n = 0;
    std::error_code ec;
    // Entries of /proc that are not processes have no cmdline to open and give an empty line,
    // which does not match. If /proc itself cannot be read, the loop has nothing to visit and the
    // count is 0.
    for (const auto& e : std::filesystem::directory_iterator("/proc", ec))
        n += CommandLineOf(e.path()).find(text) != std::string::npos;
    return n;
}

// Whatever happens in the test, a device it made a program start does not
// outlive it (such a device is nobody's child, and would hold ctest's output).
struct StartedDeviceGuard {
    // The option, the zero byte after it and the path, as they stand in a command line. The length
    // of 9 is needed because a string made from the bare literal would stop at the zero byte.
    // Programs that learn the socket from their environment do not match, so only the device is
    // found.
    std::string named;
    explicit StartedDeviceGuard(const std::string& socket)
        : named(std::string("--socket\0", 9) + socket) {}
    ~StartedDeviceGuard() {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator("/proc", ec)) {
            if (CommandLineOf(e.path()).find(named) != std::string::npos)
                ::kill(std::atoi(e.path().filename().c_str()), SIGKILL);
        }
    }
};

// Ends a device that a program started (it is nobody's child here).
// A session with the device a program started at socket, once it is up
// (within five seconds); nullptr if it never came.
std::unique_ptr<Session> ConnectOnceUp(const std::string& socket) {
    std::unique_ptr<Session> own;
    // Tries to connect again and again until it works; the successful session is kept by the
    // assignment inside the condition.
    velmo_testing::WaitUntil([&] { return (own = Session::Connect(socket)) != nullptr; });
    return own;
}

void EndStartedDevice(Session& s, const std::string& socket) {
    s.Quit();
    const std::string named = std::string("--socket\0", 9) + socket;
    // The result of the wait is not used: the count is taken once more below, so that a failure
    // reports how many processes remain.
    velmo_testing::WaitUntil([&] { return ProcessesNaming(named) == 0; }, 2000ms);
    EXPECT_EQ(ProcessesNaming(named), 0) << "the device did not end on quit";
}

// A program that finds no device starts the one beside its executable, at the
// socket it was told of or at the default one under the runtime directory.
TEST_F(EndToEnd, ProgramStartedWithNoDeviceStartsTheOneBesideIt) {
    for (bool named : {true, false}) {
        const velmo_testing::ScratchFolder scratch("ce-autostart", velmo_testing::SocketBase);
        ASSERT_TRUE(scratch.made());
        const std::string folder = scratch.string();
        // Where the device is expected: the exact path given in CE_DEVICE, or ce-device/socket
        // under XDG_RUNTIME_DIR when that variable is unset.
        const std::string socket = named ? folder + "/socket" : folder + "/ce-device/socket";
        // Declared after the scratch folder and so destroyed before it: the device is killed while
        // its folder still stands, even when an ASSERT leaves the loop early.
        StartedDeviceGuard guard(socket);
        // Forked by hand instead of through device_->Spawn, because this program must not be
        // pointed at the fixture's device. The environment is changed only in the child, so the
        // test's own stays as it was.
        pid_t p = ::fork();
        if (p == 0) {
            if (named) {
                ::setenv("CE_DEVICE", socket.c_str(), 1);
            } else {
                ::unsetenv("CE_DEVICE");
                ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
            }
            ::unsetenv("DISPLAY");
            ::unsetenv("WAYLAND_DISPLAY");
            ::unsetenv("SDL_VIDEODRIVER");
            const std::string exe = Program("ce-test-peer");
            ::execl(exe.c_str(), exe.c_str(), "A", "B", "0", "30", "50", "50", nullptr);
            ::_exit(127);
        }
        children_.push_back(p);
        std::unique_ptr<Session> own = ConnectOnceUp(socket);
        ASSERT_TRUE(own) << "no device came up at " << socket;
        EXPECT_TRUE(own->WaitWindow(peers::kPeerClass, u"A", WindowState::Visible, 5000ms));
        // Only the default path has a folder of its own to check; with CE_DEVICE the socket lies
        // directly in the scratch folder. The mask 0777 removes the file type from the mode and
        // leaves the permissions.
        if (!named) {
            struct stat st {};
            ASSERT_EQ(::stat((folder + "/ce-device").c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0700u) << "the socket's folder is the user's alone";
        }
        EndStartedDevice(*own, socket);
    }
}

// ---- The notification area ----------------------------------------------------------

// Where the navigation bar shows this colour: the box around those pixels.
std::optional<RECT> FindInBar(const automation::Picture& p, std::uint32_t rgb) {
    // The box starts inside out, so that the first match sets all four sides, and a right side
    // still at -1 means no match. Right and bottom are exclusive: pixels 100 to 115 give left 100
    // and right 116, a width of 16.
    RECT box{240, 26, -1, -1};
    for (int y = 0; y < 26; ++y)
        for (int x = 0; x < 240; ++x)
            if (p.At(x, y) == rgb) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    if (box.right < 0)
        return std::nullopt;
    return box;
}

TEST_F(EndToEnd, NotificationIconShowsInTheBarAndTellsItsWindowOfTaps) {
    auto link = ce::MakeSocketLink(
        ce::wire::DeviceConnection::Connect(device_->socketPath(), ce::wire::Role::Program));
    ASSERT_TRUE(link);
    // A program makes up its own handles from its connection's id and a number; the device learns
    // of this one with CreateTopLevel below.
    HWND hwnd = ce::MakeWindowHandle(link->ConnectionId(), 1);
    ce::TopLevelAttributes a;
    a.className = u"VELMO_RESIDENT";
    a.rect = {188, 298, 204, 314};
    a.exStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
    ASSERT_FALSE(link->CreateTopLevel(hwnd, a).empty());

    ce::NotifyIconData icon;
    icon.hwnd = hwnd;
    icon.id = 5156;
    icon.callbackMessage = 1025;
    // Icon pixels have their opacity in the top byte, which the screen's do not: the opaque red
    // 0xFFFF0000 appears in the screenshot as 0x00FF0000.
    icon.pixels.assign(16 * 16, 0xFFFF0000u);
    // One clear corner does not shrink the box found below, since the rest of its row and column
    // are still red.
    icon.pixels[0] = 0; // a transparent corner
    ASSERT_TRUE(link->NotifyIcon(ce::NotifyIconAction::Add, icon));
    EXPECT_FALSE(link->NotifyIcon(ce::NotifyIconAction::Add, icon)) << "the same icon twice";

    auto shot = s().Screenshot();
    ASSERT_TRUE(shot);
    auto box = FindInBar(*shot, 0x00FF0000u);
    ASSERT_TRUE(box) << "no icon in the navigation bar";
    EXPECT_EQ(box->right - box->left, 16);
    EXPECT_EQ(box->bottom - box->top, 16);
    EXPECT_NE(shot->At(box->left, box->top), 0x00FF0000u) << "the transparent pixel shows the bar";

    ASSERT_TRUE(s().Tap((box->left + box->right) / 2, (box->top + box->bottom) / 2));
    std::vector<ce::Event> got;
    // Waits at most 50 times 100 ms. The press and the release may come in separate batches, and
    // events other than the icon's callback are passed over.
    for (int i = 0; i < 50 && got.size() < 2; ++i)
        for (const ce::Event& e : link->WaitForEvents(100))
            if (e.message == 1025)
                got.push_back(e);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].hwnd, hwnd);
    // The callback carries the icon's id in wParam and the mouse message in lParam, so one window
    // can tell several icons apart.
    EXPECT_EQ(got[0].wParam, WPARAM{5156});
    EXPECT_EQ(got[0].lParam, LPARAM{WM_LBUTTONDOWN});
    EXPECT_EQ(got[1].lParam, LPARAM{WM_LBUTTONUP});

    // A new picture, then away with it.
    icon.pixels.assign(16 * 16, 0xFF00FF00u);
    ASSERT_TRUE(link->NotifyIcon(ce::NotifyIconAction::Modify, icon));
    shot = s().Screenshot();
    EXPECT_FALSE(FindInBar(*shot, 0x00FF0000u));
    EXPECT_TRUE(FindInBar(*shot, 0x0000FF00u));
    ASSERT_TRUE(link->NotifyIcon(ce::NotifyIconAction::Delete, icon));
    EXPECT_FALSE(link->NotifyIcon(ce::NotifyIconAction::Delete, icon));
    EXPECT_FALSE(FindInBar(*s().Screenshot(), 0x0000FF00u));

    // Another program's window cannot own an icon; a window's icons go with it.
    ce::NotifyIconData foreign = icon;
    foreign.hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(s().Windows().back().hwnd));
    EXPECT_FALSE(link->NotifyIcon(ce::NotifyIconAction::Add, foreign));
    // The icon was deleted above, so it can be added again; it is then left in place to see
    // whether destroying its window removes it.
    ASSERT_TRUE(link->NotifyIcon(ce::NotifyIconAction::Add, icon));
    EXPECT_TRUE(FindInBar(*s().Screenshot(), 0x0000FF00u));
    link->DestroyTopLevel(hwnd);
    EXPECT_TRUE(s().WaitWindow(u"VELMO_RESIDENT", std::nullopt, WindowState::Gone, 1000ms));
    EXPECT_FALSE(FindInBar(*s().Screenshot(), 0x0000FF00u));
}

// Filters by the owning window, so icons of other programs do not disturb the count.
std::vector<automation::ShellPart> IconsOf(Session& s, std::uint64_t hwnd) {
    std::vector<automation::ShellPart> out;
    for (const auto& p : s.ShellParts())
        if (p.kind == automation::ShellPartKind::NotifyIcon && p.hwnd == hwnd)
            out.push_back(p);
    return out;
}

TEST_F(EndToEnd, AProgramsNotificationIconAnswersTapsAndGoesWhenTheProgramIsKilled) {
    std::vector<std::string> args = {"I",   "none", "20",     "60",
                                     "100", "100",  "C8C8C8", "--notify-icon"};
    const pid_t p = device_->Spawn(Program("ce-test-peer"), args);
    children_.push_back(p);
    auto window = Peer("I");
    ASSERT_TRUE(window);
    // The program adds its icon once its window is up; its status may tell of
    // the activation after that, so the bar is what is watched.
    std::vector<automation::ShellPart> icons;
    // The condition stores each answer in icons, so after the wait the list is the one that ended
    // it, or an empty one if the time ran out.
    velmo_testing::WaitUntil([&] { return !(icons = IconsOf(s(), window->hwnd)).empty(); });
    ASSERT_EQ(icons.size(), 1u) << "the icon is in the notification area; " << StatusOf("I");
    EXPECT_EQ(icons[0].id, peers::kIconId);
    EXPECT_LE(icons[0].rect.bottom, 26) << "on the navigation bar";

    const RECT& r = icons[0].rect;
    ASSERT_TRUE(s().Tap((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    // The peer lists each callback as id and message: 513 is WM_LBUTTONDOWN and 514 is
    // WM_LBUTTONUP.
    EXPECT_TRUE(WaitStatus("I: icon 77:513 77:514 ")) << StatusOf("I");

    ::kill(p, SIGKILL);
    ::waitpid(p, nullptr, 0);
    // The program has been reaped just above, so its pid is free for reuse and TearDown must not
    // signal it.
    children_.pop_back();
    ASSERT_TRUE(s().WaitWindow(peers::kPeerClass, u"I", WindowState::Gone, 5000ms));
    EXPECT_TRUE(IconsOf(s(), window->hwnd).empty()) << "the icon went with its program";
}

// Waits for a message to reach the program on this link.
std::optional<ce::Event> Await(ce::DeviceLink& link, UINT message) {
    // Gives up after 50 waits of 100 ms. Events before the match, and those behind it in the same
    // batch, are dropped, so messages have to be awaited one at a time, each before the action
    // that causes the next.
    for (int i = 0; i < 50; ++i)
        for (const ce::Event& e : link.WaitForEvents(100))
            if (e.message == message)
                return e;
    return std::nullopt;
}

std::vector<automation::ShellPart> PartsOf(Session& s, automation::ShellPartKind kind) {
    std::vector<automation::ShellPart> out;
    for (const auto& p : s.ShellParts())
        if (p.kind == kind)
            out.push_back(p);
    return out;
}

TEST_F(EndToEnd, TheOkAndTheMenuBarOfTheForegroundWindowAnswerTapsWithItsCommands) {
    auto link = ce::MakeSocketLink(
        ce::wire::DeviceConnection::Connect(device_->socketPath(), ce::wire::Role::Program));
    auto stranger = ce::MakeSocketLink(
        ce::wire::DeviceConnection::Connect(device_->socketPath(), ce::wire::Role::Program));
    ASSERT_TRUE(link && stranger);
    HWND dialog = ce::MakeWindowHandle(link->ConnectionId(), 1);
    // The page is never announced with CreateTopLevel. The device only passes its handle back,
    // which is why the calls below name the dialog as well.
    HWND page = ce::MakeWindowHandle(link->ConnectionId(), 2); // a child, known only to its program
    ce::TopLevelAttributes a;
    a.className = u"Dialog";
    a.title = u"Velmo";
    a.rect = {0, 26, 240, 294};
    a.style = WS_POPUP | WS_VISIBLE;
    ASSERT_FALSE(link->CreateTopLevel(dialog, a).empty());
    ASSERT_TRUE(link->SetForeground(dialog));

    // Another program cannot put up an ok or a menu bar for this window.
    stranger->DoneButton(dialog, dialog, true);
    stranger->SetMenuBar({dialog, dialog, dialog, {{40009, true, u"Not mine"}}});
    // These go without an answer; a question on the same link comes back only
    // after the device has handled them.
    stranger->GetForeground();
    EXPECT_TRUE(PartsOf(s(), automation::ShellPartKind::DoneButton).empty());
    EXPECT_TRUE(PartsOf(s(), automation::ShellPartKind::MenuBarButton).empty());

    // The page is the window to be told and the dialog the one in front. The checks below see both
    // roles: the parts show while the dialog has the foreground, and the commands arrive for the
    // page.
    link->DoneButton(page, dialog, true);
    link->SetMenuBar({page, page, dialog, {{40001, true, u"New"}, {40002, false, u"Off"}}});
    link->GetForeground();
    auto ok = PartsOf(s(), automation::ShellPartKind::DoneButton);
    ASSERT_EQ(ok.size(), 1u);
    EXPECT_EQ(ok[0].hwnd, ce::wire::WireHandle(page));
    // The ok lies within the navigation bar, the top 26 rows; the menu-bar buttons lie at 294 or
    // lower.
    EXPECT_LT(ok[0].rect.bottom, 27);
    auto buttons = PartsOf(s(), automation::ShellPartKind::MenuBarButton);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].label, u"New");
    EXPECT_EQ(buttons[0].id, 40001u);
    EXPECT_FALSE(buttons[1].enabled);
    EXPECT_GE(buttons[0].rect.top, 294);

    auto centre = [](const RECT& r) {
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    };
    ASSERT_TRUE(s().Tap(centre(ok[0].rect).x, centre(ok[0].rect).y));
    auto idok = Await(*link, WM_COMMAND);
    ASSERT_TRUE(idok);
    EXPECT_EQ(idok->hwnd, page);
    EXPECT_EQ(idok->wParam, WPARAM{IDOK});
    // The ok's WM_COMMAND has been taken by now, so the next one can only come from this tap.
    ASSERT_TRUE(s().Tap(centre(buttons[0].rect).x, centre(buttons[0].rect).y));
    auto command = Await(*link, WM_COMMAND);
    ASSERT_TRUE(command);
    EXPECT_EQ(command->hwnd, page);
    // The command's id is in the low word of wParam; only that half is compared.
    EXPECT_EQ(LOWORD(command->wParam), 40001);

    // Gone once taken away.
    link->RemoveMenuBar(page);
    link->DoneButton(page, dialog, false);
    link->GetForeground();
    EXPECT_TRUE(PartsOf(s(), automation::ShellPartKind::DoneButton).empty());
    EXPECT_TRUE(PartsOf(s(), automation::ShellPartKind::MenuBarButton).empty());
}

TEST_F(EndToEnd, AFastDragStaysWithTheWindowThatGotThePress) {
    StartPeer("A", "B", {20, 60, 120, 160});
    StartPeer("B", "A", {120, 60, 220, 160});
    ASSERT_TRUE(Peer("A"));
    ASSERT_TRUE(Peer("B"));
    // Down on A and at once over B and up there: no program has asked for
    // the stylus, and no time passes for one to. A hears the up, in its own
    // coordinates (B would have told of a tap at 50,50).
    ASSERT_TRUE(s().Press(70, 110));
    ASSERT_TRUE(s().Move(170, 110));
    ASSERT_TRUE(s().Release(170, 110));
    EXPECT_TRUE(WaitStatus("A: tapped at 150,50")) << StatusOf("A");
}

TEST_F(EndToEnd, TwoProgramsStartedTogetherWithNoDeviceShareTheOneThatStarts) {
    const velmo_testing::ScratchFolder scratch("ce-autostart", velmo_testing::SocketBase);
    ASSERT_TRUE(scratch.made());
    const std::string folder = scratch.string();
    const std::string socket = folder + "/socket";
    StartedDeviceGuard guard(socket);
    // Neither program waits for the other, so both may find no device and each start one. Only one
    // device can serve the socket, and both programs have to end up on it.
    for (const char* name : {"A", "B"}) {
        pid_t p = ::fork();
        if (p == 0) {
            ::setenv("CE_DEVICE", socket.c_str(), 1);
            ::unsetenv("DISPLAY");
            ::unsetenv("WAYLAND_DISPLAY");
            ::unsetenv("SDL_VIDEODRIVER");
            const std::string exe = Program("ce-test-peer");
            ::execl(exe.c_str(), exe.c_str(), name, "none", "0", "30", "50", "50", nullptr);
            ::_exit(127);
        }
        children_.push_back(p);
    }
    std::unique_ptr<Session> own = ConnectOnceUp(socket);
    ASSERT_TRUE(own);
    EXPECT_TRUE(own->WaitWindow(peers::kPeerClass, u"A", WindowState::Visible, 5000ms));
    EXPECT_TRUE(own->WaitWindow(peers::kPeerClass, u"B", WindowState::Visible, 5000ms));
    // A device that lost the race may still be on its way out; none may stay.
    const std::string named = std::string("--socket\0", 9) + socket;
    // Waits for the count to fall to one or less, then asks for exactly one: 2 would mean that the
    // loser stayed, 0 that the shared device has gone as well.
    velmo_testing::WaitUntil([&] { return ProcessesNaming(named) <= 1; }, 2000ms);
    EXPECT_EQ(ProcessesNaming(named), 1) << "one device, not two";
    EndStartedDevice(*own, socket);
}

// ---- ce-ctl, as a person types it ----------------------------------------------------

using CtlRun = velmo_testing::CommandRun;
using peers::Ctl;

TEST_F(EndToEnd, CeCtlDrivesTheDeviceFromTheCommandLine) {
    StartPeer("A", "B", {20, 60, 120, 160}, "102030");
    const std::string& sock = device_->socketPath();
    CtlRun wait = Ctl(sock, "wait-window CE_TEST_PEER A --visible --timeout 5000");
    EXPECT_EQ(wait.status, 0);
    EXPECT_NE(wait.out.find("\"class\":\"CE_TEST_PEER\",\"title\":\"A\""), std::string::npos)
        << wait.out;

    CtlRun list = Ctl(sock, "windows");
    EXPECT_EQ(list.status, 0);
    // ce-ctl prints one line for each window, so the number of line ends must equal the number of
    // windows automation sees, hidden ones included.
    int lines = 0;
    for (char c : list.out)
        lines += c == '\n';
    EXPECT_EQ(lines, static_cast<int>(s().Windows().size())) << list.out;
    EXPECT_NE(list.out.find("\"rect\":[20,60,120,160],\"visible\":true"), std::string::npos)
        << list.out;

    EXPECT_EQ(Ctl(sock, "tap 70 110").status, 0);
    EXPECT_TRUE(WaitStatus("A: tapped at 50,50"));
    // The quotes keep the two words together as one argument; the line end in the answer below is
    // added by ce-ctl and is not part of the clipboard.
    EXPECT_EQ(Ctl(sock, "clipboard set 'twelve 12'").status, 0);
    EXPECT_EQ(Ctl(sock, "clipboard get").out, "twelve 12\n");

    const std::string png = device_->folder() + "/ctl.png";
    EXPECT_EQ(Ctl(sock, "screenshot " + png).status, 0);
    auto pic = automation::LoadPng(png);
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->width, 240);
    EXPECT_EQ(pic->height, 320);

    // The exit status tells the outcomes apart: 0 for success, 1 when the wait runs out or no
    // device answers, 2 for a wrong command line. Waiting for a window to be gone succeeds when it
    // never existed.
    EXPECT_EQ(Ctl(sock, "wait-window NO_SUCH_CLASS --visible --timeout 50").status, 1);
    EXPECT_EQ(Ctl(sock, "wait-window NO_SUCH_CLASS --gone --timeout 50").status, 0);
    EXPECT_EQ(Ctl(sock, "tap 1").status, 2) << "a usage mistake";
    EXPECT_EQ(Ctl(device_->folder() + "/nobody", "windows").status, 1) << "no device there";
    // Switched off: the peer is asked to close, and ce-ctl answers once the
    // device has ended.
    EXPECT_EQ(Ctl(sock, "quit").status, 0);
    EXPECT_EQ(device_->WaitExit(2000ms), 0);
}

TEST_F(EndToEnd, CeCtlQuitNowEndsTheDeviceWithoutWaitingForItsPrograms) {
    // A program that will not close keeps a switched-off device for the whole
    // grace time (3 s); --now ends it at once.
    children_.push_back(device_->Spawn(
        Program("ce-test-peer"), {"A", "B", "20", "60", "100", "100", "102030", "--ignore-close"}));
    // The peer has to be up before the quit; a device without programs would end quickly even
    // without --now.
    ASSERT_TRUE(s().WaitWindow(peers::kPeerClass, u"A", WindowState::Visible, 5000ms));
    EXPECT_EQ(Ctl(device_->socketPath(), "quit --now").status, 0);
    // One second is well below the grace time of three, so a device that waited for the stubborn
    // peer would miss this limit.
    EXPECT_EQ(device_->WaitExit(1000ms), 0) << "still running: quit --now waited for the program";
}

TEST_F(EndToEnd, CeCtlListsWhatTheShellsBarsOffer) {
    auto link = ce::MakeSocketLink(
        ce::wire::DeviceConnection::Connect(device_->socketPath(), ce::wire::Role::Program));
    ASSERT_TRUE(link);
    HWND dialog = ce::MakeWindowHandle(link->ConnectionId(), 1);
    ce::TopLevelAttributes a;
    a.className = u"Dialog";
    a.rect = {0, 26, 240, 294};
    a.style = WS_POPUP | WS_VISIBLE;
    ASSERT_FALSE(link->CreateTopLevel(dialog, a).empty());
    ASSERT_TRUE(link->SetForeground(dialog));
    // The label is a single space, to see that ce-ctl prints it as it is and neither trims it nor
    // leaves it out.
    link->SetMenuBar({dialog, dialog, dialog, {{40001, true, u" "}}});
    link->DoneButton(dialog, dialog, true);
    link->GetForeground(); // the device has handled both

    CtlRun shell = Ctl(device_->socketPath(), "shell");
    EXPECT_EQ(shell.status, 0);
    // The ok is listed with id 1, the value of IDOK, which is also what a tap on it sends.
    EXPECT_NE(shell.out.find("{\"kind\":\"ok\",\"id\":1,"), std::string::npos) << shell.out;
    EXPECT_NE(shell.out.find("{\"kind\":\"menu-bar-button\",\"id\":40001,"), std::string::npos)
        << shell.out;
    EXPECT_NE(shell.out.find("\"label\":\" \"}"), std::string::npos) << shell.out;
}

} // namespace
