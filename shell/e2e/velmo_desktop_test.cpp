// The calculator in the device's desktop window, on an X server of the test's
// own (Xvfb): the desktop's clipboard both ways, and the window a person
// resizes. Skipped where there is no Xvfb or no xclip.

#include "velmo_session.h"

#include "device/automation/testing/x_display.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

namespace velmo_e2e {
namespace {

using namespace std::chrono_literals;

constexpr int Key1 = 1, KeyEquals = 11, KeyPlus = 12;
// The 7 key of the large face, on the screen (the calculator at its home).
constexpr int SevenX = 78 + 10 + 15, SevenY = 72 + 121 + 10;

class VelmoDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        x = xtest::XServer::Start(&why, 1280, 1024, serverOptions);
        if (!x)
            GTEST_SKIP() << why;
        const automation::DeviceStartOptions o = x->WindowedDevice();
        std::string error;
        ASSERT_TRUE(session.Open(&error, o)) << error;
    }
    void StartCalculator() {
        SavedState state;
        state.settings.ShowIcon = 0;
        ASSERT_TRUE(session.WriteSettings(state));
        ASSERT_TRUE(session.Start());
    }
    // The device's window once the X server shows it.
    std::optional<xtest::Place> DeviceWindow() {
        std::optional<xtest::Place> found;
        velmo_testing::WaitUntil(
            [&] {
                found = x->FindWindow("ce-device");
                return found && x->Mapped(found->window);
            },
            5s, 1ms);
        return found && x->Mapped(found->window) ? found : std::nullopt;
    }
    // Whether the X server shows the device's screen in the window: enlarged
    // `scale` times from (left, top), black around it.
    ::testing::AssertionResult ShowsScreen(const xtest::Place& w, int scale, int left, int top) {
        auto screen = session.device().Screenshot();
        auto shown = x->Grab(w.x, w.y, w.width, w.height);
        if (!screen || !shown)
            return ::testing::AssertionFailure() << "no pictures";
        int wrong = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < shown->height; ++y)
            for (int xx = 0; xx < shown->width; ++xx) {
                int sx = (xx - left) / scale, sy = (y - top) / scale;
                bool inside = xx >= left && y >= top && sx < screen->width && sy < screen->height;
                std::uint32_t want = inside ? screen->At(sx, sy) : 0x000000;
                if (shown->At(xx, y) != want && wrong++ == 0) {
                    firstX = xx;
                    firstY = y;
                }
            }
        if (wrong == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << wrong << " window pixels differ, first at (" << firstX << ", " << firstY << ")";
    }

    // Whether the device's capture of its window (what ce-ctl saves) is the
    // screen enlarged `scale` times.
    ::testing::AssertionResult CapturesScreen(int scale) {
        auto screen = session.device().Screenshot();
        auto captured = session.device().WindowCapture();
        if (!screen || !captured)
            return ::testing::AssertionFailure() << "no pictures";
        if (captured->width != screen->width * scale || captured->height != screen->height * scale)
            return ::testing::AssertionFailure()
                   << "captured " << captured->width << "x" << captured->height;
        int wrong = 0;
        for (int y = 0; y < captured->height; ++y)
            for (int xx = 0; xx < captured->width; ++xx)
                wrong += captured->At(xx, y) != screen->At(xx / scale, y / scale);
        if (wrong == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << wrong << " captured pixels differ";
    }

    // The window resized as a person would: the screen at the largest whole
    // scale that fits, centred, black around it.
    // Pastes the desktop's text, adds 1 and copies the result back: what the
    // desktop's clipboard then holds, once it is `expected` or the wait ends.
    void PasteAddOneAndCopy(const std::string& expected, std::optional<std::string>& copied) {
        ASSERT_TRUE(session.LongPressMenu(100, 40, 1));
        for (int key : {KeyPlus, Key1, KeyEquals})
            session.TapKey(key);
        ASSERT_TRUE(session.LongPressMenu(100, 40, 0));
        velmo_testing::WaitUntil([&] { return (copied = x->Clipboard()) == expected; }, 5s, 1ms);
    }

    void KeepsTheScreenAtAWholeScaleWhateverItsSize() {
        StartCalculator();
        auto w = DeviceWindow();
        ASSERT_TRUE(w);
        EXPECT_EQ(w->width, 480) << "--scale 2";
        EXPECT_EQ(w->height, 640);
        ::testing::AssertionResult shown = ::testing::AssertionFailure();
        velmo_testing::WaitUntil([&] { return bool(shown = ShowsScreen(*w, 2, 0, 0)); }, 5s, 1ms);
        EXPECT_TRUE(shown);

        struct Case {
            int width, height, scale, left, top;
        } cases[] = {
            {800, 1000, 3, 40, 20}, // room for 3x, bars all round
            {719, 700, 2, 119, 30}, // one short of 3x
            {480, 640, 2, 0, 0},    // back to 2x exactly
        };
        for (const auto& c : cases) {
            x->Resize(w->window, c.width, c.height);
            std::optional<xtest::Place> now;
            shown = ::testing::AssertionFailure();
            velmo_testing::WaitUntil(
                [&] {
                    now = x->FindWindow("ce-device");
                    if (now && now->width == c.width && now->height == c.height)
                        shown = ShowsScreen(*now, c.scale, c.left, c.top);
                    return bool(shown);
                },
                5s, 1ms);
            EXPECT_TRUE(shown) << c.width << "x" << c.height;
            EXPECT_TRUE(CapturesScreen(c.scale)) << c.width << "x" << c.height;
        }
    }

    std::vector<std::string> serverOptions;
    std::unique_ptr<xtest::XServer> x;
    VelmoSession session;
};

// An X server that cannot enlarge pictures (no RENDER): the device enlarges
// the screen itself.
class VelmoDesktopWithoutRender : public VelmoDesktop {
protected:
    VelmoDesktopWithoutRender() { serverOptions = {"-extension", "RENDER"}; }
};

TEST_F(VelmoDesktop, PasteTakesTheDesktopsTextAndCopyGivesTheDisplayBack) {
    if (!xtest::OnPath("xclip"))
        GTEST_SKIP() << "no xclip (scripts/install-deps installs it)";
    StartCalculator();
    ASSERT_TRUE(DeviceWindow());
    // Set on the desktop after the device started: the desktop tells nobody.
    ASSERT_TRUE(x->SetClipboard("250"));
    std::optional<std::string> copied;
    ASSERT_NO_FATAL_FAILURE(PasteAddOneAndCopy("251", copied));
    EXPECT_EQ(copied, "251") << "250 pasted from the desktop, plus 1, copied back to it";
}

// A desktop text too long for one X request is handed over in parts: the
// paste takes its beginning, never the text the clipboard held before.
TEST_F(VelmoDesktop, AMegabyteOnTheDesktopPastesItsBeginningNotTheTextBefore) {
    if (!xtest::OnPath("xclip"))
        GTEST_SKIP() << "no xclip (scripts/install-deps installs it)";
    StartCalculator();
    ASSERT_TRUE(DeviceWindow());
    ASSERT_TRUE(x->SetClipboard("250"));
    ASSERT_TRUE(session.LongPressMenu(100, 40, 1));
    const std::string longText = "7" + std::string(std::size_t(1) << 20, 'x');
    ASSERT_TRUE(x->SetClipboard(longText));
    // xclip takes the clipboard once it has read all of the text.
    std::optional<std::string> offered;
    velmo_testing::WaitUntil([&] { return (offered = x->Clipboard()) == longText; }, 5s, 1ms);
    ASSERT_TRUE(offered == longText) << "the desktop does not offer the long text";
    std::optional<std::string> copied;
    ASSERT_NO_FATAL_FAILURE(PasteAddOneAndCopy("8", copied));
    EXPECT_EQ(copied, "8") << "7 pasted from the long text, plus 1, copied back";
}

TEST_F(VelmoDesktop, TheWindowKeepsTheScreenAtAWholeScaleWhateverItsSize) {
    KeepsTheScreenAtAWholeScaleWhateverItsSize();
}

TEST_F(VelmoDesktopWithoutRender, TheWindowKeepsTheScreenAtAWholeScaleWhateverItsSize) {
    KeepsTheScreenAtAWholeScaleWhateverItsSize();
}

TEST_F(VelmoDesktop, AClickInALetterboxedWindowTapsTheScreenPixelBeneathIt) {
    StartCalculator();
    auto w = DeviceWindow();
    ASSERT_TRUE(w);
    // 3x with bars of 40 pixels left and right, 20 above and below.
    x->Resize(w->window, 800, 1000);
    velmo_testing::WaitUntil(
        [&] {
            auto now = x->FindWindow("ce-device");
            return now && now->width == 800 && ShowsScreen(*now, 3, 40, 20);
        },
        5s, 1ms);
    x->Click(w->window, 40 + SevenX * 3 + 1, 20 + SevenY * 3 + 2);
    // A click on the bar beside the screen is no tap.
    x->Click(w->window, 10, 500);
    ASSERT_TRUE(session.LongPressMenu(100, 40, 0));
    EXPECT_EQ(session.WaitClipboard(u"7"), u"7");
}

// Whatever happens to the desktop window or its X server, the calculator
// keeps what was on its screen: a window or a server that goes is the
// handheld switched off, and another program's clipboard question that can no
// longer be answered changes nothing.
TEST(VelmoDesktopFaults, TheWindowOrItsServerGoingKeepsWhatWasTypedChosenAndMoved) {
    struct Case {
        const char* what;
        // Empty when the fault was done.
        std::function<std::string(xtest::XServer&, const xtest::Place&, VelmoSession&)> fault;
    };
    const Case cases[] = {
        {"the window destroyed (xdotool windowclose)",
         [](xtest::XServer& x, const xtest::Place& w, VelmoSession&) {
             x.DestroyWindow(w.window);
             return std::string();
         }},
        {"the device cut off the X server (xdotool windowkill)",
         [](xtest::XServer& x, const xtest::Place& w, VelmoSession&) {
             x.KillClient(w.window);
             return std::string();
         }},
        {"the X server killed",
         [](xtest::XServer& x, const xtest::Place&, VelmoSession&) {
             x.Kill();
             return std::string();
         }},
        {"programs that asked for the device's clipboard and left before the answer",
         [](xtest::XServer& x, const xtest::Place&, VelmoSession& s) -> std::string {
             if (!xtest::OnPath("xclip"))
                 return {};
             if (x.Clipboard() != "456")
                 return "the copied 456 is not on the desktop's clipboard";
             for (const char* target : {"TARGETS", "UTF8_STRING", "STRING"})
                 if (!x.AskClipboardAndLeave(target))
                     return "cannot ask for the clipboard";
             // Still there to answer the next program that asks.
             if (x.Clipboard() != "456")
                 return "the device no longer answers for the clipboard";
             return ::kill(s.devicePid(), SIGTERM) == 0 ? "" : "no device to switch off";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        auto x = xtest::XServer::Start(&why);
        if (!x)
            GTEST_SKIP() << why;
        const automation::DeviceStartOptions o = x->WindowedDevice();
        VelmoSession session;
        ASSERT_TRUE(session.Open(&why, o)) << why;
        SavedState state;
        state.settings.ShowIcon = 0;
        ASSERT_TRUE(session.WriteSettings(state));
        ASSERT_TRUE(session.Start());
        std::optional<xtest::Place> w;
        velmo_testing::WaitUntil(
            [&] {
                w = x->FindWindow("ce-device");
                return w && x->Mapped(w->window);
            },
            5s, 1ms);
        ASSERT_TRUE(w && x->Mapped(w->window));
        auto place = session.LeaveWorkOnScreen();
        ASSERT_TRUE(place);
        const pid_t calculator = session.pid();

        EXPECT_EQ(c.fault(*x, *w, session), "");
        EXPECT_EQ(session.WaitExit(calculator, 5000ms), 0) << "the calculator closed";
        EXPECT_EQ(session.testDevice().WaitExit(5000ms), 0) << "and the device ended";
        EXPECT_EQ(session.SavedWorkDiffers(*place), "");
    }
}

} // namespace
} // namespace velmo_e2e
