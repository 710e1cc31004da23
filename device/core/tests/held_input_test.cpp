// The pen and the programs' captures, which reach the device late: a press
// that would go to a program's capture while that program has not yet
// handled the release before it waits for the program's word, so a tap right
// behind a release goes where the program's capture leaves it; a program that
// never answers holds nobody's input for more than a moment; and a capture
// taken while the pen is down on another program's window leaves that stroke
// where it began.

#include "device/core/device.h"
#include "device/core/tests/recording_sink.h"

#include <gtest/gtest.h>

namespace {

using device::Device;

// The presses and releases a program was sent, in order.
struct Sink {
    device_tests::RecordingSink recorded;
    std::vector<UINT> Pen() const {
        std::vector<UINT> out;
        for (const auto& e : recorded.events)
            if (e.message == WM_LBUTTONDOWN || e.message == WM_LBUTTONUP)
                out.push_back(e.message);
        return out;
    }
};

constexpr std::uint64_t Wait = 250;

class HeldInputTest : public ::testing::Test {
protected:
    HeldInputTest() : dev(Options()) {
        a = dev.Connect(&sinkA.recorded, 1);
        b = dev.Connect(&sinkB.recorded, 2);
        windowA = Make(a, {0, 0, 100, 100});
        windowB = Make(b, {0, 150, 240, 250});
    }
    device::DeviceOptions Options() {
        device::DeviceOptions o;
        o.clock = [this] { return now; };
        return o;
    }
    HWND Make(std::uint32_t conn, RECT r) {
        HWND h = ce::MakeWindowHandle(conn, 1);
        ce::TopLevelAttributes at;
        at.className = u"T";
        at.rect = r;
        at.style = WS_POPUP | WS_VISIBLE;
        dev.CreateTopLevel(conn, h, at);
        return h;
    }
    // A's press takes the capture, as a button's does; its release is sent,
    // and B's tap comes before A has handled it.
    void TapAThenB() {
        dev.StylusDown(50, 50);
        dev.SetCapture(a, windowA);
        dev.StylusUp(50, 50);
        sinkA.recorded.events.clear();
        dev.StylusDown(120, 200);
        dev.StylusUp(120, 200);
    }

    std::uint64_t now = 1000;
    Device dev;
    Sink sinkA, sinkB;
    std::uint32_t a = 0, b = 0;
    HWND windowA = nullptr, windowB = nullptr;
};

TEST_F(HeldInputTest, ATapWaitsForTheReleaseToBeHandledAndThenGoesWhereItIs) {
    dev.InputDone(a); // A is a program that answers
    TapAThenB();
    EXPECT_TRUE(sinkA.Pen().empty());
    EXPECT_TRUE(sinkB.Pen().empty());
    ASSERT_TRUE(dev.NextHeldInputDeadlineMs());
    EXPECT_EQ(*dev.NextHeldInputDeadlineMs(), Wait);

    dev.ReleaseCapture(a);
    dev.InputDone(a);
    EXPECT_TRUE(sinkA.Pen().empty());
    EXPECT_EQ(sinkB.Pen(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    EXPECT_FALSE(dev.NextHeldInputDeadlineMs());
}

TEST_F(HeldInputTest, AProgramThatDoesNotAnswerInTimeIsNotWaitedFor) {
    dev.InputDone(a);
    TapAThenB();
    now += Wait - 1;
    dev.Compose();
    EXPECT_TRUE(sinkA.Pen().empty());
    now += 1;
    dev.Compose();
    // It still holds the capture, so the tap is its own.
    EXPECT_EQ(sinkA.Pen(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    EXPECT_TRUE(sinkB.Pen().empty());
}

TEST_F(HeldInputTest, AProgramThatNeverAnswersIsNeverWaitedFor) {
    TapAThenB();
    EXPECT_EQ(sinkA.Pen(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    EXPECT_FALSE(dev.NextHeldInputDeadlineMs());
}

TEST_F(HeldInputTest, AProgramThatGoesLetsItsHeldInputGoOn) {
    dev.InputDone(a);
    TapAThenB();
    dev.Disconnect(a);
    EXPECT_EQ(sinkB.Pen(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

// The program of an earlier press takes the capture only once the pen is
// down on another program's window: that stroke ends where it began, and the
// capture takes the strokes after it.
TEST_F(HeldInputTest, ACaptureTakenMidStrokeByAnotherProgramLeavesThatStrokeAlone) {
    dev.StylusDown(50, 50);
    dev.StylusUp(50, 50);
    dev.StylusDown(120, 200);
    dev.SetCapture(a, windowA); // A has only now handled its press
    dev.StylusUp(120, 200);
    EXPECT_EQ(sinkA.Pen(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    EXPECT_EQ(sinkB.Pen(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));

    dev.StylusDown(120, 200);
    dev.StylusUp(120, 200);
    EXPECT_EQ(sinkA.Pen().size(), 4u) << "the next stroke is the capture's";
    EXPECT_EQ(sinkB.Pen().size(), 2u);
}

} // namespace
