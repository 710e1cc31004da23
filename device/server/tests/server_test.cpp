// ce-device's own pieces: its command line, its socket, its desktop keys, and
// the shell it draws.
#include "common/testing/environment.h"
#include "common/testing/scratch_folder.h"
#include "device/server/options.h"
#include "device/server/presenter.h"
#include "device/server/server.h"
#include "device/server/shell_text.h"
#include "device/server/startup.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace device;

// The sockets the tests make need a short path.
struct TempDir {
    velmo_testing::ScratchFolder folder{"ce-server-test", velmo_testing::SocketBase};
    // This refers into `folder`, which therefore has to be declared first.
    const std::filesystem::path& path = folder.path();
};

// A device without its shell that refuses automation, on a socket of its own.
struct WithoutAutomation {
    static ServerConfig Config() {
        ServerConfig config;
        config.shell = false;
        config.automation = false;
        return config;
    }
    // The order of these members matters: the path is made from the folder, and on the way out the
    // server ends before the folder it has its socket in. The server does not listen until a test
    // calls Listen.
    TempDir tmp;
    std::string path = (tmp.path / "s").string();
    Server server{Config()};
};

std::vector<std::string> Words(std::initializer_list<const char*> w) {
    return {w.begin(), w.end()};
}

// Values are given both as the next word and after '=', in one command line, so that the two forms
// are seen to mix. The 0 for a missing --scale cannot be mistaken for one typed, because "--scale
// 0" is refused.
TEST(ServerArgs, OptionsParse) {
    auto p = ParseServerArgs(Words({"--headless", "--scale", "3", "--root=/r", "--socket", "/s"}));
    ASSERT_TRUE(p.args) << p.error;
    EXPECT_TRUE(p.args->headless);
    EXPECT_EQ(p.args->scale, 3);
    EXPECT_EQ(p.args->root, "/r");
    EXPECT_EQ(p.args->socket, "/s");
    EXPECT_EQ(ParseServerArgs({}).args->scale, 0) << "no --scale: fit the desktop";
    EXPECT_TRUE(ParseServerArgs(Words({"--help"})).args->help);
    EXPECT_TRUE(ParseServerArgs({}).args->automation);
    EXPECT_FALSE(ParseServerArgs(Words({"--no-automation"})).args->automation);
}

TEST(ServerArgs, HelpSaysWhoMayAutomateAndWhatSwitchingOffDoes) {
    // Only these words are looked for, so the text around them may be rewritten freely; a failure
    // prints the word that is gone.
    const std::string usage = ServerUsage();
    for (const char* words :
         {"--no-automation", "Who may automate", "WM_CLOSE", "SIGTERM", "settings file"})
        EXPECT_NE(usage.find(words), std::string::npos) << words;
}

TEST(ServerSocket, WithAutomationOffOnlyProgramsAreGreeted) {
    using namespace ce::wire;
    WithoutAutomation device;
    ASSERT_EQ(device.server.Listen(device.path), std::nullopt);
    Server& server = device.server;
    const std::string& path = device.path;
    struct Case {
        Role role;
        bool greeted;
    };
    // The refused role comes first, so the second case also shows that the server goes on greeting
    // programs after turning a connection away.
    for (const Case& c : {Case{Role::Automation, false}, Case{Role::Program, true}}) {
        UniqueFd client = ConnectSocket(path);
        // The server gets a turn to take the connection before the hello is sent, and another one
        // afterwards to answer it.
        server.Process(0);
        HelloFields hello;
        hello.role = c.role;
        ASSERT_TRUE(SendDatagram(client.get(), Encode<Kind::Hello>(1, hello)));
        server.Process(100);
        Received r = ReceiveDatagram(client.get(), Sender::Device, true);
        // Anything but a Welcome that arrives whole counts as not greeted, be it a closed
        // connection or another kind of message.
        EXPECT_EQ(r.status == ReceiveStatus::Ok && r.message.frame.kind == Kind::Welcome, c.greeted)
            << static_cast<int>(c.role);
    }
}

TEST(ServerArgs, MistakesAreRefused) {
    // In turn: a value left out, one below the range, one that is no number, one above the range,
    // two more without a value, and an option that does not exist. Each has to leave `args` empty
    // and give a message.
    for (auto args : {Words({"--scale"}), Words({"--scale", "0"}), Words({"--scale", "x2"}),
                      Words({"--scale", "99"}), Words({"--root"}), Words({"--socket="}),
                      Words({"--fullscreen"})}) {
        auto p = ParseServerArgs(args);
        EXPECT_FALSE(p.args) << args.front();
        EXPECT_FALSE(p.error.empty());
    }
}

// The variables are taken away one at a time to reach each fallback: CE_DEVICE_ROOT is used as it
// stands, XDG_DATA_HOME gets "/ce-device" added, and without both the root is under .local/share.
// The last check looks for a part of the path only, since what precedes it depends on who runs the
// test.
TEST(ServerArgs, DefaultRootFollowsTheEnvironment) {
    velmo_testing::EnvironmentGuard environment{"CE_DEVICE_ROOT", "XDG_DATA_HOME"};
    ::setenv("CE_DEVICE_ROOT", "/dev-root", 1);
    ::setenv("XDG_DATA_HOME", "/data", 1);
    EXPECT_EQ(DefaultDeviceRoot(), "/dev-root");
    ::unsetenv("CE_DEVICE_ROOT");
    EXPECT_EQ(DefaultDeviceRoot(), "/data/ce-device");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_NE(DefaultDeviceRoot().find("/.local/share/ce-device"), std::string::npos);
}

// Listen returns nothing on success and the reason on failure. One path is tried while a device
// listens there, after that device has ended, and with a dead socket file left behind; a second
// path holds an ordinary file.
TEST(ServerSocket, RefusesARunningDeviceAndReplacesAStaleSocket) {
    TempDir tmp;
    const std::string path = (tmp.path / "s").string();
    ServerConfig config;
    config.shell = false;
    {
        Server first(config);
        ASSERT_EQ(first.Listen(path), std::nullopt);
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        // The mask 077 covers every permission of the group and of others, so a single bit set for
        // either fails the test.
        EXPECT_EQ(st.st_mode & 077, 0u) << "only the user may connect";

        Server second(config);
        auto refused = second.Listen(path);
        ASSERT_TRUE(refused);
        EXPECT_NE(refused->find("already running"), std::string::npos) << *refused;
    }
    // Both servers are gone here, as they lived in the block above. The path must be free again
    // before the bind below, which would fail on an existing file.
    EXPECT_NE(::access(path.c_str(), F_OK), 0)
        << "a device that ends takes its socket file with it";

    // A socket file nobody listens on (a device that was killed) is taken over.
    int s = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The structure starts zeroed and the copy stops one byte short of the end, so the path stays
    // terminated.
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(s);
    // The bind made the file and closing the descriptor did not remove it, so the path exists with
    // nobody behind it.
    Server third(config);
    EXPECT_EQ(third.Listen(path), std::nullopt);

    // And a path that is something else is left alone.
    const std::string file = (tmp.path / "file").string();
    std::FILE* f = std::fopen(file.c_str(), "w");
    std::fclose(f);
    Server fourth(config);
    // A value here is the refusal. The next line makes sure that the file was not deleted on the
    // way.
    EXPECT_TRUE(fourth.Listen(file));
    EXPECT_EQ(::access(file.c_str(), F_OK), 0);
}

// Letters, digits and the full stop give a virtual key with character 0; in this table only
// Return, Enter, Backspace and Escape carry a character as well. SDL's letter codes are lower case
// while the virtual keys are upper case. Caps Lock has to give neither.
TEST(DesktopKeys, KeysMapToTheHandheldsVirtualKeys) {
    struct Case {
        int sdl;
        unsigned vk;
        char16_t ch;
    };
    const Case cases[] = {
        {SDLK_a, 'A', 0},
        {SDLK_z, 'Z', 0},
        {SDLK_0, '0', 0},
        {SDLK_RETURN, 0x0D, u'\r'},
        {SDLK_KP_ENTER, 0x0D, u'\r'},
        {SDLK_BACKSPACE, 0x08, u'\b'},
        {SDLK_ESCAPE, 0x1B, 0x1B},
        {SDLK_LEFT, 0x25, 0},
        {SDLK_DELETE, 0x2E, 0},
        {SDLK_F1, 0x70, 0},
        {SDLK_KP_5, 0x65, 0},
        {SDLK_PERIOD, 0xBE, 0},
        {SDLK_CAPSLOCK, 0, 0},
    };
    for (const Case& c : cases) {
        KeyMapping k = MapDesktopKey(c.sdl);
        EXPECT_EQ(k.virtualKey, c.vk) << SDL_GetKeyName(c.sdl);
        EXPECT_EQ(k.character, c.ch) << SDL_GetKeyName(c.sdl);
    }
}

// A program connection played by hand, in-process with the server.
class ServerWithShell : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = (tmp_.path / "s").string();
        // The tests use server_->shell() and the shell's windows, so they rely on a default
        // configuration having the shell on.
        server_ = std::make_unique<Server>(ServerConfig{});
        ASSERT_EQ(server_->Listen(path_), std::nullopt);
    }
    // Declared before the server so that it is destroyed after it: the socket's folder is still
    // there while the server shuts down.
    TempDir tmp_;
    std::string path_;
    std::unique_ptr<Server> server_;
};

TEST_F(ServerWithShell, ShellHasItsBarsAndTheInputPanelButton) {
    Device& d = server_->device();
    HWND sip = d.FindWindow(std::u16string(u"MS_SIPBUTTON"), std::nullopt);
    ASSERT_NE(sip, nullptr);
    auto info = d.GetWindowInfo(sip);
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->visible);
    // Right and bottom are exclusive bounds, so 240 and 320 put the button in the very corner of
    // the screen.
    EXPECT_EQ(info->rect.right, 240);
    EXPECT_EQ(info->rect.bottom, 320);
    EXPECT_GE(info->rect.top, 294);
    EXPECT_TRUE(d.FindWindow(std::u16string(kNavigationBarClass), std::nullopt));
    EXPECT_TRUE(d.FindWindow(std::u16string(kMenuBarClass), std::nullopt));
    // The bars sit above the Today screen in their colours.
    server_->Compose();
    // The colours are compared with a pixel of the Today screen at (120, 150) and not with fixed
    // values, so the bars may change colour as long as they stand out from it.
    EXPECT_NE(d.ScreenPixel(120, 10), d.ScreenPixel(120, 150)) << "navigation bar drawn";
    EXPECT_NE(d.ScreenPixel(20, 310), d.ScreenPixel(120, 150)) << "menu bar drawn";

    server_->shell()->ShowSip(false);
    EXPECT_FALSE(d.GetWindowInfo(sip)->visible);
    // A tap on the bars never takes the foreground from a program.
    EXPECT_EQ(d.Foreground(), nullptr);
    // The point lies inside kSipButtonRect, which spans x 204-239 and y 294-319, and the button
    // there has just been hidden.
    d.StylusDown(220, 305);
    d.StylusUp(220, 305);
    EXPECT_EQ(d.Foreground(), nullptr);
}

TEST_F(ServerWithShell, NavigationBarShowsTheForegroundWindowsTitle) {
    Device& d = server_->device();
    server_->Compose();
    // The first 240 * 26 pixels are the rows of the navigation bar, copied because the next
    // Compose draws over them. This counts on the rows lying one after another without gaps.
    std::vector<std::uint32_t> before(d.Screen().pixels, d.Screen().pixels + 240 * 26);

    // Stands in for a program without a socket: it accepts each event and drops it. The device is
    // given its address, so the test disconnects before the sink goes out of scope.
    struct Sink : ConnectionSink {
        bool Deliver(const ce::Event&) override { return true; }
    } sink;
    std::uint32_t id = d.Connect(&sink, 1);
    HWND h = ce::MakeWindowHandle(id, 1);
    ce::TopLevelAttributes a;
    a.className = u"X";
    a.title = u"Velmo";
    // The window covers only the space between the two bars, so a change in the top 26 rows comes
    // from the bar and not from the window being drawn over it.
    a.rect = {0, 26, 240, 294};
    a.style = WS_VISIBLE;
    d.CreateTopLevel(id, h, a);
    // Creating a visible window is enough to make it the foreground one; the rest of the test
    // depends on that.
    ASSERT_EQ(d.Foreground(), h);
    server_->Process(0); // the shell notices the new foreground window
    server_->Compose();
    std::vector<std::uint32_t> after(d.Screen().pixels, d.Screen().pixels + 240 * 26);
    EXPECT_NE(before, after) << "the title in the bar changed";
    d.Disconnect(id);
}

TEST_F(ServerWithShell, TitlesThroughUnicodeKeepTheGlyphCachesBounded) {
    Device& d = server_->device();
    struct Sink : ConnectionSink {
        bool Deliver(const ce::Event&) override { return true; }
    } sink;
    std::uint32_t id = d.Connect(&sink, 1);
    HWND h = ce::MakeWindowHandle(id, 1);
    ce::TopLevelAttributes a;
    a.className = u"X";
    a.title = u"Ωmega Жук 7";
    a.rect = {0, 26, 240, 294};
    a.style = WS_VISIBLE;
    d.CreateTopLevel(id, h, a);
    // One full round: Process lets the shell notice the new title, Compose draws it, and the bar's
    // rows are returned as a copy that later rounds leave alone.
    auto bar = [&] {
        server_->Process(0);
        server_->Compose();
        return std::vector<std::uint32_t>(d.Screen().pixels, d.Screen().pixels + 240 * 26);
    };
    // Kept to compare with at the end, once the caches have had far more characters than they may
    // hold.
    const std::vector<std::uint32_t> first = bar();

    // The navigation bar draws each title in turn: 40 000 characters, most of
    // them from the fallback face.
    std::u16string title;
    // The range runs from U+0100 to U+9D3F, so each character fits in one char16_t. At 200 to a
    // title that makes exactly 200 titles, with no characters left over undrawn.
    for (char32_t c = 0x100; c < 0x100 + 40000; ++c) {
        if (c >= 0xD800 && c < 0xE000)
            continue;
        title.push_back(static_cast<char16_t>(c));
        if (title.size() == 200) {
            d.SetTitle(h, title);
            bar();
            title.clear();
        }
    }
    // The faces the bar's title is drawn with, its own and the one it falls
    // back on, each hold a bounded number of glyphs: their ASCII and 1024 more.
    const ShellFont tahoma("Tahoma", 12, true), fallback("DejaVu Sans", 12, true);
    // These fonts were made just now and have drawn nothing themselves. The counts are those of
    // the bar's drawing only because the same family, height and weight lead to the same shared
    // face.
    for (const ShellFont* f : {&tahoma, &fallback}) {
        // The lower bound keeps the test from passing on a cache that holds next to nothing; the
        // upper one comes to 1152 glyphs.
        EXPECT_GT(f->CachedGlyphs(), 100u);
        EXPECT_LE(f->CachedGlyphs(), 128u + 1024u);
    }
    // And what was forgotten draws again as it did.
    d.SetTitle(h, a.title);
    EXPECT_EQ(bar(), first);
    d.Disconnect(id);
}

} // namespace

namespace {

TEST(Startup, ShortcutsNameTheirProgram) {
    struct Case {
        std::string_view text;
        std::optional<std::string> program;
    };
    // The first four are accepted, among them an upper-case extension, a path without quotes and
    // one with a space and a line end. The others lack the closing quote, the number, the '#', a
    // path, anything between the quotes, or any text at all. The last holds a zero byte and gives
    // its length, 7, because the literal would otherwise be cut off at the zero.
    const Case cases[] = {
        {"17#\"/apps/Velmo.exe\"", "/apps/Velmo"},
        {"17#\"/apps/Velmo.EXE\"", "/apps/Velmo"},
        {"17#/apps/Velmo", "/apps/Velmo"},
        {"5#\"/a b/prog\"\r\n", "/a b/prog"},
        {"17#\"/apps/Velmo.exe", std::nullopt},
        {"#\"/apps/Velmo\"", std::nullopt},
        {"17\"/apps/Velmo\"", std::nullopt},
        {"17#", std::nullopt},
        {"17#\"\"", std::nullopt},
        {"", std::nullopt},
        {std::string_view("17#/a\0b", 7), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(device::ParseShortcut(c.text), c.program) << c.text;
}

// The files are written with b before a, so the expected order cannot come from the order of their
// creation.
TEST(Startup, ProgramsComeInTheOrderOfTheirFileNames) {
    TempDir tmp;
    const auto folder = tmp.path / "Windows" / "StartUp";
    std::filesystem::create_directories(folder);
    auto write = [&](const char* name, const char* text) {
        std::FILE* f = std::fopen((folder / name).c_str(), "wb");
        std::fputs(text, f);
        std::fclose(f);
    };
    write("b.lnk", "17#\"/second.exe\"");
    write("a.lnk", "17#\"/first.exe\"");
    // The extension plays no part in StartupPrograms; this file is read like the others and left
    // out because its text does not begin with a number.
    write("c.txt", "not a shortcut");
    EXPECT_EQ(device::StartupPrograms(tmp.path.string()),
              (std::vector<std::string>{"/first", "/second"}));
    // A root without the folder gives an empty list and no exception.
    EXPECT_TRUE(device::StartupPrograms((tmp.path / "nothing").string()).empty());
}

} // namespace

namespace {

TEST(ServerSocket, ConnectionsBeyondTheLimitAreHungUpOn) {
    using namespace ce::wire;
    TempDir tmp;
    const std::string path = (tmp.path / "s").string();
    ServerConfig config;
    config.shell = false;
    config.maxConnections = 2;
    Server server(config);
    ASSERT_EQ(server.Listen(path), std::nullopt);
    // Gives the server a turn, takes one message from the client and tells whether it is of the
    // wanted kind.
    auto hear = [&](int fd, Kind kind) {
        server.Process(100);
        Received r = ReceiveDatagram(fd, Sender::Device, false);
        return r.status == ReceiveStatus::Ok && r.message.frame.kind == kind;
    };
    std::vector<UniqueFd> clients;
    for (int i = 0; i < 2; ++i) {
        clients.push_back(ConnectSocket(path));
        ASSERT_TRUE(clients.back().valid());
        server.Process(0);
        ASSERT_TRUE(SendDatagram(clients.back().get(), Encode<Kind::Hello>(1, HelloFields{})));
        // Both clients must be greeted before the third connects. Connections that have not said
        // hello may be closed to make room, which the next test shows, and then the third would be
        // let in.
        ASSERT_TRUE(hear(clients.back().get(), Kind::Welcome));
    }
    clients.push_back(ConnectSocket(path));
    // Connecting succeeds even at the limit, so the refusal can only be seen afterwards, as the
    // connection's end.
    ASSERT_TRUE(clients.back().valid());
    server.Process(0);
    EXPECT_EQ(server.ConnectionCount(), 2u);
    char byte;
    pollfd p{clients[2].get(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 1000), 1);
    // A result of 0 is the end of the connection; one still open with nothing to read would give
    // -1. The poll before it waits up to a second for the hang-up.
    EXPECT_EQ(::recv(clients[2].get(), &byte, 1, MSG_DONTWAIT), 0) << "the third was hung up on";
    // The first two are still heard.
    for (int i = 0; i < 2; ++i) {
        // A request sent after the refusal must still be answered, which shows that the clients
        // already greeted did not pay for it.
        ASSERT_TRUE(SendDatagram(clients[i].get(), Encode<Kind::GetForeground>(2, NoFields{})));
        EXPECT_TRUE(hear(clients[i].get(), Kind::Handle)) << i;
    }
}

// The limit is the same as in the test above, but here the places are held by clients that never
// send a hello, and the newcomer is let in at the cost of one of them.
TEST(ServerSocket, AFullDeviceMakesRoomByClosingOneThatNeverSaidHello) {
    using namespace ce::wire;
    TempDir tmp;
    const std::string path = (tmp.path / "s").string();
    ServerConfig config;
    config.shell = false;
    config.maxConnections = 2;
    Server server(config);
    ASSERT_EQ(server.Listen(path), std::nullopt);
    std::vector<UniqueFd> silent;
    for (int i = 0; i < 2; ++i) {
        silent.push_back(ConnectSocket(path));
        // A turn after each connect has the server take them one by one, which makes silent[0] the
        // oldest.
        server.Process(0);
    }
    UniqueFd newcomer = ConnectSocket(path);
    server.Process(0);
    ASSERT_TRUE(SendDatagram(newcomer.get(), Encode<Kind::Hello>(1, HelloFields{})));
    server.Process(100);
    Received r = ReceiveDatagram(newcomer.get(), Sender::Device, false);
    ASSERT_EQ(r.status, ReceiveStatus::Ok);
    EXPECT_EQ(r.message.frame.kind, Kind::Welcome);
    char byte;
    EXPECT_EQ(::recv(silent[0].get(), &byte, 1, MSG_DONTWAIT), 0)
        << "the oldest silent one gave way";
    // Two are left, the other silent client and the newcomer, so just one was closed.
    EXPECT_EQ(server.ConnectionCount(), 2u);
}

} // namespace

namespace {

// What the device writes on its standard error while it lives.
class StderrCapture {
public:
    // Points descriptor 2 at a temporary file and keeps a copy of the old one to put back. It
    // works on the descriptor, so output of the whole process is caught, not just the server's.
    StderrCapture() : saved_(::dup(2)) {
        // A writable array, since mkstemp puts the real name in place of the X's. The file is
        // unlinked at once and lasts as long as its descriptor.
        char name[] = "/tmp/ce-server-stderr-XXXXXX";
        file_ = ::mkstemp(name);
        ::unlink(name);
        // Text buffered before the capture has to go out to the old stream first, or it would turn
        // up in the file.
        std::fflush(stderr);
        ::dup2(file_, 2);
    }
    ~StderrCapture() {
        Restore();
        ::close(file_);
        ::close(saved_);
    }
    // Ends the capture before reading, so what is written later is not in the text. Reading with
    // pread starts at offset 0 whatever position the writes left behind.
    std::string Text() {
        Restore();
        std::string text;
        char buf[4096];
        ssize_t n;
        for (off_t at = 0; (n = ::pread(file_, buf, sizeof buf, at)) > 0; at += n)
            text.append(buf, static_cast<std::size_t>(n));
        return text;
    }

private:
    // The flush comes first, while descriptor 2 is still the file; the other way round, buffered
    // text would miss the capture. Running it again from the destructor after Text changes
    // nothing.
    void Restore() {
        std::fflush(stderr);
        ::dup2(saved_, 2);
    }
    int saved_;
    int file_ = -1;
};

TEST(ServerSocket, ARefusedConnectionIsClosedWithItsReasonSaidOnce) {
    using namespace ce::wire;
    WithoutAutomation device;
    ASSERT_EQ(device.server.Listen(device.path), std::nullopt);
    Server& server = device.server;
    const std::string& path = device.path;
    HelloFields automation;
    automation.role = Role::Automation;
    struct Case {
        const char* what;
        std::vector<Bytes> messages;
        const char* reason;
    };
    // Each case is the messages a client sends, in order, and the reason the log must give for
    // closing it. Only the last one gets as far as being greeted.
    const Case cases[] = {
        {"automation while it is off", {Encode<Kind::Hello>(1, automation)}, "automation is off"},
        {"a request before its hello",
         {Encode<Kind::GetForeground>(1, NoFields{})},
         "it did not say hello first"},
        {"a second hello",
         {Encode<Kind::Hello>(1, HelloFields{}), Encode<Kind::Hello>(2, HelloFields{})},
         "it said hello twice"},
    };
    for (const Case& c : cases) {
        UniqueFd client = ConnectSocket(path);
        server.Process(0);
        // Made after the connection is taken and anew for each case, so the log holds only what
        // this client's messages brought about.
        StderrCapture log;
        for (const Bytes& m : c.messages)
            ASSERT_TRUE(SendDatagram(client.get(), m)) << c.what;
        server.Process(100);
        // Whatever it was told before, the connection ends.
        Received r;
        // The client that says hello twice may have a Welcome waiting from its first one, so
        // messages are read until something other than Ok comes back.
        do
            r = ReceiveDatagram(client.get(), Sender::Device, true);
        while (r.status == ReceiveStatus::Ok);
        EXPECT_EQ(r.status, ReceiveStatus::Closed) << c.what;
        const std::string text = log.Text();
        // One line end in all means that the reason was said once and nothing else was logged with
        // it.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << c.what << ":\n" << text;
        // The client lives in the test's own process, so the pid that the server reports for it is
        // the test's.
        EXPECT_NE(text.find(std::string("closing connection of pid ") + std::to_string(::getpid()) +
                            ": " + c.reason + "\n"),
                  std::string::npos)
            << c.what << ":\n"
            << text;
    }
}

} // namespace
