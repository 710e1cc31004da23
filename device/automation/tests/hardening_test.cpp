// The device against clients that misbehave or simply ask too much: what one
// connection may cost it, and that everyone else is served meanwhile.
#include "common/testing/scratch_folder.h"
#include "device/automation/automation.h"
#include "device/automation/testing/ce_ctl.h"

#include <gtest/gtest.h>

#include <functional>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Under AddressSanitizer the device's resident memory says little (freed
// memory waits in the sanitizer's quarantine), and the sanitizers' own checks
// need descriptors of their own: those figures are checked in plain builds only.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

using namespace std::chrono_literals;
using namespace ce::wire;
using automation::TestDevice;
using automation::WindowState;

using peers::Program;

using CtlRun = velmo_testing::CommandRun;
CtlRun Ctl(const std::string& socket, const std::string& args) {
    return peers::Ctl(socket, args, peers::CtlErrors::Kept);
}

// A figure of /proc/<pid>/status in kB ("VmRSS", "VmHWM"), or -1.
long StatusKb(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    return -1;
}

std::string DescriptorList(pid_t pid) {
    std::string out;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        out += std::filesystem::read_symlink(it->path(), ec).string() + " ";
    return out;
}

int OpenDescriptors(pid_t pid) {
    int n = 0;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++n;
    return n;
}

Bytes Hello(Role role) {
    HelloFields h;
    h.role = role;
    h.pid = static_cast<std::int32_t>(::getpid());
    return Encode<Kind::Hello>(1, h);
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class DeviceHardening : public ::testing::Test {
protected:
    void SetUp() override { Start({}); }
    void Start(const automation::DeviceStartOptions& options) {
        std::string error;
        device_ = TestDevice::Start(options, &error);
        ASSERT_TRUE(device_) << error;
    }
    automation::Session& s() { return device_->session(); }

    // A program connection played by hand.
    std::unique_ptr<DeviceConnection> ProgramConnection() {
        return DeviceConnection::Connect(device_->socketPath(), Role::Program);
    }
    static bool CreateWindow(DeviceConnection& c, int index, const char16_t* className, RECT r) {
        CreateTopLevelFields f;
        f.hwnd = (static_cast<std::uint64_t>(c.connectionId()) << 16) |
                 (static_cast<std::uint64_t>(index) << 1);
        f.rect = {r.left, r.top, r.right, r.bottom};
        f.className.assign(className);
        auto reply = c.Request<Kind::CreateTopLevel>(f);
        return reply && reply->frame.As<SurfaceFields>().ok;
    }

    std::unique_ptr<TestDevice> device_;
};

TEST_F(DeviceHardening, ThreeHundredTopLevelWindowsAreAllListed) {
    auto program = ProgramConnection();
    ASSERT_TRUE(program);
    for (int i = 1; i <= 300; ++i)
        ASSERT_TRUE(CreateWindow(*program, i, u"MANY", {i % 200, 30, i % 200 + 4, 34})) << i;

    CtlRun list = Ctl(device_->socketPath(), "windows");
    EXPECT_EQ(list.status, 0) << list.out.substr(0, 400);
    EXPECT_EQ(Count(list.out, "\"class\":\"MANY\""), 300);

    int many = 0;
    for (const automation::WindowEntry& w : s().Windows())
        many += w.className == u"MANY";
    EXPECT_EQ(many, 300);
    // Nor does a wait for one of them to go end as if it had.
    EXPECT_EQ(Ctl(device_->socketPath(), "wait-window MANY --gone --timeout 200").status, 1);
    EXPECT_TRUE(program->alive()) << "the program with many windows was not dropped";
}

// ---- Clients that ask and never read ---------------------------------------------

// What one connection may have waiting at the device, as the device states it.
constexpr long kBudgetKb = 16 * 1024;

struct Asking {
    const char* what;
    std::function<Bytes(std::uint32_t sequence)> request;
};

TEST_F(DeviceHardening, AClientThatNeverReadsIsCutOffWithinItsBudgetAndItsMemoryGoesBack) {
    // Something large to ask for: a long clipboard, and a list of many windows.
    ASSERT_TRUE(s().SetClipboard(std::u16string(60000, u'7')));
    auto program = ProgramConnection();
    ASSERT_TRUE(program);
    for (int i = 1; i <= 150; ++i)
        ASSERT_TRUE(CreateWindow(*program, i, u"LISTED", {i, 30, i + 2, 32}));

    const Asking cases[] = {
        {"screenshots",
         [](std::uint32_t q) { return Encode<Kind::Screenshot>(q, ScreenshotRequestFields{}); }},
        {"window lists", [](std::uint32_t q) { return Encode<Kind::ListWindows>(q, NoFields{}); }},
        {"the clipboard",
         [](std::uint32_t q) { return Encode<Kind::GetClipboard>(q, NoFields{}); }},
    };
    const pid_t dev = device_->pid();
    for (const Asking& c : cases) {
        const long before = StatusKb(dev, "VmRSS");
        const int descriptorsBefore = OpenDescriptors(dev);
        ASSERT_GT(before, 0);
        UniqueFd deaf = ConnectSocket(device_->socketPath());
        ASSERT_TRUE(deaf.valid());
        ASSERT_TRUE(SendDatagram(deaf.get(), Hello(Role::Automation)));
        bool cut = false;
        long peak = before;
        int peakDescriptors = descriptorsBefore;
        for (std::uint32_t i = 0; i < 100000 && !cut; ++i) {
            pollfd p{deaf.get(), POLLOUT, 0};
            ASSERT_EQ(::poll(&p, 1, 5000), 1) << c.what << ": the device stopped reading";
            Bytes ask = c.request(i + 2);
            if (p.revents & (POLLHUP | POLLERR))
                cut = true;
            else if (::send(deaf.get(), ask.data(), ask.size(), MSG_NOSIGNAL) < 0)
                cut = errno == EPIPE || errno == ECONNRESET;
            if (i % 16 == 0) {
                peak = std::max(peak, StatusKb(dev, "VmRSS"));
                peakDescriptors = std::max(peakDescriptors, OpenDescriptors(dev));
            }
        }
        EXPECT_TRUE(cut) << c.what << ": the device kept piling up replies";
        if (!kSanitized) {
            EXPECT_LT(peak - before, kBudgetKb + 8 * 1024)
                << c.what << ": the device grew from " << before << " to " << peak << " kB";
        }
        // Screenshots live in memory of their own, one descriptor each.
        EXPECT_LT(peakDescriptors - descriptorsBefore, 64 + 16) << c.what;
        deaf.reset();
        // Served meanwhile, everyone else still is.
        EXPECT_FALSE(s().Windows().empty()) << c.what;
        // (A round trip without a descriptor: the list's own has been let go after it.)
        s().Pixel(0, 0);
        // And what the connection held goes: memory and descriptors alike.
        long after = StatusKb(dev, "VmRSS");
        for (int i = 0; i < 200 && after - before > 4 * 1024; ++i) {
            s().Pixel(0, 0); // a round trip: the device has closed the connection by now
            after = StatusKb(dev, "VmRSS");
        }
        if (!kSanitized) {
            EXPECT_LT(after - before, 4 * 1024)
                << c.what << ": " << before << " kB before, " << after << " kB after";
        }
        int descriptorsAfter = OpenDescriptors(dev);
        for (int i = 0; i < 200 && descriptorsAfter > descriptorsBefore; ++i) {
            s().Pixel(0, 0);
            descriptorsAfter = OpenDescriptors(dev);
        }
        EXPECT_LE(descriptorsAfter, descriptorsBefore) << c.what << ": " << DescriptorList(dev);
    }
}

// ---- Out of descriptors -----------------------------------------------------------

// The processor time a process has had, in clock ticks (user and system).
long CpuTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream rest(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    // After the name: state is field 3, utime field 14, stime field 15.
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14)
            utime = std::stol(field);
        if (i == 15)
            stime = std::stol(field);
    }
    return utime + stime;
}

// Whether the device hung up on a caller that said hello, rather than greet it.
bool HungUpOn(const std::string& socket) {
    UniqueFd caller = ConnectSocket(socket);
    if (!caller.valid())
        return true; // not even let in
    ::send(caller.get(), Hello(Role::Program).data(), Hello(Role::Program).size(), MSG_NOSIGNAL);
    pollfd p{caller.get(), POLLIN, 0};
    if (::poll(&p, 1, 5000) != 1)
        return false;
    char buf[16384];
    return ::recv(caller.get(), buf, sizeof buf, 0) <= 0;
}

TEST_F(DeviceHardening, OutOfDescriptorsItRefusesNewcomersSleepsAndServesOnceSomeAreFree) {
    if (kSanitized)
        GTEST_SKIP() << "the sanitizers' checks open descriptors of their own";
    const pid_t dev = device_->pid();
    const rlimit limit{256, 256};
    ASSERT_EQ(::prlimit(dev, RLIMIT_NOFILE, &limit, nullptr), 0) << std::strerror(errno);
    // A program whose windows hold every descriptor the device has (each
    // window's surface is one).
    auto program = ProgramConnection();
    ASSERT_TRUE(program);
    int windows = 0;
    while (OpenDescriptors(dev) < 256 && windows < 400)
        ASSERT_TRUE(CreateWindow(*program, ++windows, u"HOLDER", {0, 30, 2, 32}));
    ASSERT_GE(OpenDescriptors(dev), 255) << "the device never ran out";
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(CreateWindow(*program, ++windows, u"HOLDER", {0, 30, 2, 32}))
            << "a window still comes without shared memory";

    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(HungUpOn(device_->socketPath())) << "newcomer " << i << " was left hanging";
    // Idle, out of descriptors, it sleeps: over half a second it uses (nearly) no time.
    const long before = CpuTicks(dev);
    std::this_thread::sleep_for(500ms);
    EXPECT_LE(CpuTicks(dev) - before, 5) << "the device spins while out of descriptors";
    EXPECT_TRUE(s().Pixel(0, 0)) << "and those it has are served";

    // Some come free: the next newcomer is greeted.
    for (int i = 1; i <= 20; ++i) {
        HwndFields h;
        h.hwnd = (static_cast<std::uint64_t>(program->connectionId()) << 16) |
                 (static_cast<std::uint64_t>(i) << 1);
        ASSERT_TRUE(program->Send<Kind::DestroyTopLevel>(h));
    }
    ASSERT_TRUE(program->Request<Kind::GetForeground>(NoFields{})); // the destroys are done
    std::string error;
    auto newcomer = DeviceConnection::Connect(device_->socketPath(), Role::Program, &error);
    EXPECT_TRUE(newcomer) << error;
    EXPECT_FALSE(HungUpOn(device_->socketPath()));
}

// ---- Connections that say nothing -------------------------------------------------

bool WaitHangUp(int socket, std::chrono::milliseconds timeout) {
    pollfd p{socket, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(timeout.count())) != 1)
        return false;
    char buf[16384];
    return ::recv(socket, buf, sizeof buf, MSG_DONTWAIT) <= 0;
}

TEST_F(DeviceHardening, SilentConnectionsAreClosedAndOneProcessCannotTakeThemAll) {
    std::vector<UniqueFd> silent;
    for (int i = 0; i < 40; ++i) {
        silent.push_back(ConnectSocket(device_->socketPath()));
        ASSERT_TRUE(silent.back().valid());
    }
    // This process is over its share: even one that says hello is refused.
    EXPECT_FALSE(DeviceConnection::Connect(device_->socketPath(), Role::Automation));
    // Within a little more than their second, every silent one is gone...
    for (std::size_t i = 0; i < silent.size(); ++i)
        EXPECT_TRUE(WaitHangUp(silent[i].get(), 5000ms)) << "silent connection " << i;
    // ...while the one that said hello long ago is still served, and a newcomer is again.
    EXPECT_TRUE(s().Pixel(0, 0));
    EXPECT_TRUE(DeviceConnection::Connect(device_->socketPath(), Role::Automation));
}

// ---- ce-ctl's socket folder ---------------------------------------------------------

TEST(CeCtlFolder, TheDefaultSocketOnlyInAFolderNobodyElseCanEnter) {
    const velmo_testing::ScratchFolder scratch("ce-ctl-folder", velmo_testing::SocketBase);
    ASSERT_TRUE(scratch.made());
    const std::string runtime = scratch.string();
    const std::string folder = runtime + "/ce-device";
    struct Case {
        const char* what;
        int mode; // -1: no folder
        const char* says;
    };
    const Case cases[] = {
        {"open to others", 0755, "can be entered by other users"},
        {"missing", -1, "cannot read"},
        {"private, nobody there", 0700, "no device at"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(folder);
        if (c.mode >= 0) {
            ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
            ASSERT_EQ(::chmod(folder.c_str(), static_cast<mode_t>(c.mode)), 0);
        }
        const std::string cmd = "env -u CE_DEVICE XDG_RUNTIME_DIR=" + runtime + " " +
                                Program("ce-ctl") + " windows 2>&1";
        const velmo_testing::CommandRun run = velmo_testing::RunCommand(cmd);
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_NE(run.out.find(c.says), std::string::npos) << c.what << ": " << run.out;
        EXPECT_FALSE(c.mode < 0 && std::filesystem::exists(folder)) << "ce-ctl makes no folder";
    }
}

// ---- Switching the device off ----------------------------------------------------

TEST_F(DeviceHardening, SwitchedOffItClosesTheProgramsAndEndsInBoundedTimeWhenOneWillNotGo) {
    auto peer = [&](const char* name, bool ignoreClose) {
        std::vector<std::string> args = {name, "none", "10", "40", "40", "40"};
        if (ignoreClose)
            args.push_back("--ignore-close");
        return device_->Spawn(Program("ce-test-peer"), args);
    };
    const pid_t polite = peer("Polite", false);
    const pid_t stubborn = peer("Stubborn", true);
    for (const char* name : {"Polite", "Stubborn"})
        ASSERT_TRUE(
            s().WaitWindow(u"CE_TEST_PEER", automation::Widen(name), WindowState::Visible, 5000ms))
            << name;
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(device_->pid(), SIGTERM), 0);
    // The polite one closes on the close it was sent; the device waits meanwhile.
    EXPECT_TRUE(s().WaitWindow(u"CE_TEST_PEER", u"Polite", WindowState::Gone, 2000ms));
    EXPECT_TRUE(s().WaitWindow(u"CE_TEST_PEER", u"Stubborn", WindowState::Visible, 100ms));
    // The grace time is 3 s; the device ends within it and a little more.
    EXPECT_EQ(device_->WaitExit(6000ms), 0) << "the device did not end by itself";
    EXPECT_GE(std::chrono::steady_clock::now() - asked, 2500ms)
        << "it did not wait for the program that would not close";
    int status = 0;
    ASSERT_EQ(::waitpid(polite, &status, 0), polite);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(::waitpid(stubborn, &status, 0), stubborn); // it ends once its device has gone
}

// ---- Titles through the whole of Unicode ----------------------------------------------

TEST_F(DeviceHardening, TitlesThroughTheWholeOfUnicodeLeaveTheDevicesMemoryBounded) {
    if (kSanitized)
        GTEST_SKIP() << "resident memory under AddressSanitizer keeps what was freed";
    auto program = ProgramConnection();
    ASSERT_TRUE(program);
    CreateTopLevelFields f;
    f.hwnd = (static_cast<std::uint64_t>(program->connectionId()) << 16) | 2;
    f.rect = {0, 26, 240, 294};
    f.style = 0x10000000; // WS_VISIBLE: in front, its title in the navigation bar
    f.className.assign(u"TITLED");
    ASSERT_TRUE(program->Request<Kind::CreateTopLevel>(f));
    auto retitle = [&](const std::u16string& title) {
        TitleFields t;
        t.hwnd = f.hwnd;
        t.title.assign(title);
        program->Send<Kind::SetTitle>(t);
        return s().Pixel(0, 0).has_value(); // the bar is drawn before a pixel is read
    };
    ASSERT_TRUE(retitle(u"warm-up: Tahoma ÄÖÜ"));
    const long before = StatusKb(device_->pid(), "VmRSS");
    std::u16string title;
    for (char32_t c = 0x20; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c < 0xE000)
            continue;
        if (c < 0x10000) {
            title.push_back(static_cast<char16_t>(c));
        } else {
            title.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            title.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
        if (title.size() >= WindowTitle::capacity - 1) {
            ASSERT_TRUE(retitle(title)) << std::hex << static_cast<unsigned>(c);
            title.clear();
        }
    }
    ASSERT_TRUE(retitle(title));
    const long after = StatusKb(device_->pid(), "VmRSS");
    // The glyph caches are bounded per face: less than 4 MB for them all, whatever
    // was drawn (unbounded, they took some 10 MB here).
    RecordProperty("grew_kb", static_cast<int>(after - before));
    EXPECT_LT(after - before, 4 * 1024) << before << " kB before, " << after << " kB after";
}

} // namespace
