// The calculator among programs that mean it harm, and at the device's ends:
// hostile messages from another program, many copies started at once, no
// device to reach, and the device switched off under it.

#include "velmo_session.h"

#include "display/skin_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace velmo_e2e {
namespace {

using std::chrono::milliseconds;

constexpr int Key7 = 7;
constexpr unsigned kWmUser = 0x0400;
constexpr unsigned kWmClose = 0x0010;
constexpr unsigned kWmCommand = 0x0111;
constexpr unsigned kCopy = 161;

bool Running(pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == 0;
}

class VelmoHardening : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(session.Open(&error)) << error;
        SavedState state;
        state.settings.ShowIcon = 0;
        ASSERT_TRUE(session.WriteSettings(state));
    }
    VelmoSession session;
};

TEST_F(VelmoHardening, EverySystemMessageWithHostileParametersLeavesItRunningAndAnswering) {
    ASSERT_TRUE(session.Start());
    auto calculator = session.Calculator();
    ASSERT_TRUE(calculator);
    const std::int64_t hostile[] = {0x41414140, -1, 1, 0x7FFFFFFFFFFF};
    for (std::int64_t lParam : hostile) {
        for (unsigned m = 0; m < kWmUser; ++m) {
            if (m == kWmClose)
                continue; // closing is what another program may ask for
            const bool taken = session.device().Post(calculator->hwnd, m, 0x41414141, lParam);
            EXPECT_FALSE(taken) << "message " << m << " lParam " << lParam
                                << " crossed with a parameter the receiver would act on";
        }
        ASSERT_TRUE(Running(session.pid())) << "lParam " << lParam;
    }
    // Still answering: a key tap shows, and a copy by its command number comes back.
    session.TapKey(Key7);
    ASSERT_TRUE(session.device().SetClipboard(u"nothing"));
    ASSERT_TRUE(session.device().Post(calculator->hwnd, kWmCommand, kCopy, 0));
    EXPECT_EQ(session.WaitClipboard(u"7"), u"7");
    EXPECT_TRUE(Running(session.pid()));
}

// Processes that each open connections and never say a word.
class SilentCrowd {
public:
    SilentCrowd(const std::string& socket, int processes, int each) {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, socket.c_str(), sizeof addr.sun_path - 1);
        for (int p = 0; p < processes; ++p) {
            int ready[2];
            if (::pipe(ready) != 0)
                return;
            pid_t child = ::fork();
            if (child == 0) {
                // Only system calls from here on: the test's other threads stay behind.
                for (int i = 0; i < each; ++i) {
                    int s = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
                    ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
                }
                char done = 1;
                [[maybe_unused]] auto w = ::write(ready[1], &done, 1);
                for (;;)
                    ::pause();
            }
            ::close(ready[1]);
            char done = 0;
            [[maybe_unused]] auto r = ::read(ready[0], &done, 1);
            ::close(ready[0]);
            if (child > 0)
                children_.push_back(child);
        }
    }
    ~SilentCrowd() {
        for (pid_t c : children_) {
            ::kill(c, SIGKILL);
            ::waitpid(c, nullptr, 0);
        }
    }
    std::size_t size() const { return children_.size(); }

private:
    std::vector<pid_t> children_;
};

// A pipe where the settings file belongs reads as no file: the calculator
// starts on its defaults instead of waiting for a writer that never comes
// while it holds the claim that turns every later copy away; its close puts
// a plain file there.
TEST_F(VelmoHardening, APipeInPlaceOfTheSettingsFileIsReadAsMissing) {
    ASSERT_EQ(::unlink(session.settingsPath().c_str()), 0);
    ASSERT_EQ(::mkfifo(session.settingsPath().c_str(), 0600), 0);
    ASSERT_TRUE(session.Start()) << "the calculator did not show its window";
    auto calculator = session.Calculator();
    ASSERT_TRUE(calculator);
    session.TapKey(Key7);
    session.device().Post(calculator->hwnd, kWmClose, 0, 0);
    ASSERT_TRUE(session.WaitGone(milliseconds(5000)));
    struct stat st {};
    ASSERT_EQ(::lstat(session.settingsPath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    SavedState saved;
    ASSERT_TRUE(session.ReadSettings(saved));
    EXPECT_EQ(saved.engine.CurrentRegister().PaddedText(), u"            7.");
}

TEST_F(VelmoHardening, ThreeHundredSilentConnectionsLockNobodyOut) {
    SilentCrowd crowd(session.testDevice().socketPath(), 10, 30);
    ASSERT_EQ(crowd.size(), 10u);
    // A person's tools and a new calculator get in at once.
    const std::string ctl = ce::wire::ExecutableDirectory() + "/ce-ctl --socket " +
                            session.testDevice().socketPath() + " windows >/dev/null 2>&1";
    EXPECT_EQ(std::system(ctl.c_str()), 0);
    ASSERT_TRUE(session.Start()) << "the calculator did not show";
    auto calculator = session.Calculator();
    ASSERT_TRUE(calculator);
    EXPECT_EQ(calculator->pid, session.pid()) << "it runs on this device, with its screen";
}

// ---- No device to reach --------------------------------------------------------------

struct Ended {
    int code = -1; // -1: still running at the deadline
    std::string said;
};

// Runs a program with CE_DEVICE set, waiting at most `timeout` for it to end.
Ended RunWithDevice(const std::string& program, const std::string& device,
                    std::chrono::milliseconds timeout) {
    int err[2];
    if (::pipe(err) != 0)
        return {};
    pid_t child = ::fork();
    if (child == 0) {
        ::dup2(err[1], 2);
        ::close(err[0]);
        ::setenv("CE_DEVICE", device.c_str(), 1);
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(err[1]);
    Ended e;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(child, &status, WNOHANG) == child) {
            e.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        pollfd p{err[0], POLLIN, 0};
        if (::poll(&p, 1, 20) == 1) {
            char buf[512];
            ssize_t n = ::read(err[0], buf, sizeof buf);
            if (n > 0)
                e.said.append(buf, static_cast<std::size_t>(n));
        }
    }
    if (e.code < 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    char buf[512];
    for (ssize_t n; (n = ::read(err[0], buf, sizeof buf)) > 0;)
        e.said.append(buf, static_cast<std::size_t>(n));
    ::close(err[0]);
    return e;
}

TEST_F(VelmoHardening, WithNoDeviceToReachItSaysWhyAndEndsWithinTheStartTimeout) {
    const std::string folder = session.testDevice().folder();
    // A socket that takes calls and never answers them.
    const std::string mute = folder + "/mute";
    ce::wire::UniqueFd listener(::socket(AF_UNIX, SOCK_SEQPACKET, 0));
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, mute.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::bind(listener.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener.get(), 8), 0);

    struct Case {
        const char* what;
        std::string program; // the copy alone in its folder, or the built one beside ce-device
        std::string device;
    };
    const Case cases[] = {
        {"no device and none beside it to start", session.programDir() + "/Velmo",
         folder + "/nobody/socket"},
        {"a device started that cannot listen there", VELMO_EXECUTABLE,
         folder + "/no-such-folder/socket"},
        {"a socket that never answers", session.programDir() + "/Velmo", mute},
    };
    for (const Case& c : cases) {
        // The start timeout is 5 s; a little more for the machine's load.
        Ended e = RunWithDevice(c.program, c.device, milliseconds(8000));
        EXPECT_GT(e.code, 0) << c.what << " (-1: still running)";
        EXPECT_NE(e.said.find("cannot reach or start its device"), std::string::npos)
            << c.what << ": " << e.said;
    }
}

// ---- Switching the device off -----------------------------------------------------

// However the device goes, switched off or lost, the calculator writes what
// was on its screen before it ends; a device that is only slow loses nothing.
TEST(VelmoFaults, EveryWayTheDeviceGoesKeepsWhatWasTypedChosenAndMoved) {
    using namespace std::chrono_literals;
    struct Case {
        const char* what;
        std::function<bool(VelmoSession&)> fault;
        int deviceExit;
    };
    const Case cases[] = {
        {"SIGTERM", [](VelmoSession& s) { return ::kill(s.devicePid(), SIGTERM) == 0; }, 0},
        // What ce-ctl quit does.
        {"switched off by automation",
         [](VelmoSession& s) { return s.device().SwitchOff(milliseconds(5000)); }, 0},
        {"SIGKILL", [](VelmoSession& s) { return ::kill(s.devicePid(), SIGKILL) == 0; },
         128 + SIGKILL},
        // Paused for longer than any wait for an answer, while the calculator
        // waits for one (the menu a held pen opens asks the device for its
        // window): it must still be there when the device goes on, and
        // switched off then, save.
        {"paused for 12 s, then SIGTERM",
         [](VelmoSession& s) {
             s.Press(100, 30);
             // Answered once the device has sent the pen on its way.
             s.device().Windows();
             if (::kill(s.devicePid(), SIGSTOP) != 0)
                 return false;
             std::this_thread::sleep_for(12s); // the fault itself: nothing to wait for
             ::kill(s.devicePid(), SIGCONT);
             if (!Running(s.pid()))
                 return false;
             return ::kill(s.devicePid(), SIGTERM) == 0;
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VelmoSession session;
        std::string error;
        ASSERT_TRUE(session.Open(&error)) << error;
        SavedState state;
        state.settings.ShowIcon = 0;
        ASSERT_TRUE(session.WriteSettings(state));
        ASSERT_TRUE(session.Start());
        auto place = session.LeaveWorkOnScreen();
        ASSERT_TRUE(place);
        const pid_t calculator = session.pid();
        EXPECT_TRUE(c.fault(session)) << "the calculator was gone before the fault was over";
        EXPECT_EQ(session.WaitExit(calculator, milliseconds(5000)), 0) << "the calculator closed";
        EXPECT_EQ(session.testDevice().WaitExit(milliseconds(5000)), c.deviceExit);
        EXPECT_EQ(session.SavedWorkDiffers(*place), "");
    }
}

// ---- One copy ------------------------------------------------------------------

TEST_F(VelmoHardening, TenStartedAtOnceLeaveExactlyOneCalculatorEveryTime) {
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        std::vector<pid_t> copies;
        for (int i = 0; i < 10; ++i)
            copies.push_back(session.Spawn());
        ASSERT_TRUE(session.device().WaitWindow(
            u"VELMO_CALCULATOR", u"Velmo", automation::WindowState::Visible, milliseconds(10000)));
        auto calculator = session.Calculator();
        ASSERT_TRUE(calculator);
        // Every copy but the one whose window it is ends, with code 0.
        for (pid_t copy : copies) {
            if (copy == calculator->pid)
                continue;
            EXPECT_EQ(session.WaitExit(copy, milliseconds(10000)), 0) << "copy " << copy;
        }
        int calculators = 0;
        for (const automation::WindowEntry& w : session.device().Windows())
            calculators += w.className == u"VELMO_CALCULATOR";
        EXPECT_EQ(calculators, 1);
        EXPECT_TRUE(std::find(copies.begin(), copies.end(), calculator->pid) != copies.end());
        // Closed, it makes way for the next round.
        ASSERT_TRUE(session.device().Post(calculator->hwnd, kWmClose, 0, 0));
        ASSERT_EQ(session.WaitExit(calculator->pid, milliseconds(10000)), 0);
    }
}

} // namespace
} // namespace velmo_e2e
