// The order and delivery of messages: posted, sent, paint, timers, quit, and
// nested loops.

#include "platform/windowing/tests/window_test_support.h"

#include <gmock/gmock.h>

using namespace window_tests;
using ::testing::ElementsAre;

namespace {

constexpr UINT MsgA = WM_USER + 1;
constexpr UINT MsgB = WM_USER + 2;
constexpr UINT MsgC = WM_USER + 3;

class WindowQueueTest : public WindowTest {};

TEST_F(WindowQueueTest, PostedMessagesComeBeforePaintAndTimers) {
    HWND w = MakeWindow({10, 10, 60, 60});
    dev.Pump(); // creation's own paint
    Record().seen.clear();

    // The timer is 40 ms late before anything is posted. Timer and paint are asked for ahead of
    // the posts, so the expected order can come only from the kind of message, not from the order
    // of these calls.
    SetTimer(w, 7, 10, nullptr);
    dev.clock().Advance(50); // the timer is overdue already
    InvalidateRect(w, nullptr, FALSE);
    PostMessage(w, MsgA, 1, 0);
    PostMessage(w, MsgB, 2, 0);
    dev.Pump();

    std::vector<UINT> order;
    for (UINT m : Record().Messages(w))
        if (m == MsgA || m == MsgB || m == WM_PAINT || m == WM_TIMER)
            order.push_back(m);
    EXPECT_THAT(order, ElementsAre(MsgA, MsgB, WM_PAINT, WM_TIMER));
}

TEST_F(WindowQueueTest, PaintComesOnlyWhileSomethingIsInvalid) {
    HWND w = MakeWindow({0, 0, 40, 40});
    dev.Pump();
    Record().seen.clear();
    dev.Pump();
    EXPECT_TRUE(Record().Of(WM_PAINT).empty());

    // The paint rectangle expected below is the smallest one around both areas: {0,0,5,5} and
    // {20,20,30,30} give {0,0,30,30}, which also covers ground that neither call named.
    RECT a{0, 0, 5, 5}, b{20, 20, 30, 30};
    InvalidateRect(w, &a, FALSE);
    InvalidateRect(w, &b, FALSE);
    RECT update{};
    // The handler holds references to locals of this test. TearDown replaces the recording, and
    // the handler with it, before the dev member is destroyed, so the device's end cannot call it.
    Record().handler = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
        if (m != WM_PAINT)
            return false;
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        update = ps.rcPaint;
        EndPaint(h, &ps);
        return true;
    };
    dev.Pump();
    EXPECT_EQ(Record().Of(WM_PAINT).size(), 1u); // both areas in one paint
    EXPECT_EQ(update.left, 0);
    EXPECT_EQ(update.top, 0);
    EXPECT_EQ(update.right, 30);
    EXPECT_EQ(update.bottom, 30);
}

TEST_F(WindowQueueTest, SendMessageRunsTheProcedureAtOnceAndNests) {
    HWND w = MakeWindow({0, 0, 20, 20});
    dev.Pump();
    Record().seen.clear();
    std::vector<std::string> trace;
    // MsgA sends MsgB from inside its own handling, so the inner call must finish with 41 before A
    // can go on and answer 41 + 1 = 42. MsgC is only posted, so it stays out of the trace until
    // the pump.
    Record().handler = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT& result) {
        if (m == MsgA) {
            trace.push_back("A begins");
            LRESULT inner = SendMessage(h, MsgB, 0, 0);
            trace.push_back("A ends with " + std::to_string(inner));
            result = inner + 1;
            return true;
        }
        if (m == MsgB) {
            trace.push_back("B");
            PostMessage(h, MsgC, 0, 0); // waits for the loop
            result = 41;
            return true;
        }
        if (m == MsgC)
            trace.push_back("C");
        return false;
    };
    EXPECT_EQ(SendMessage(w, MsgA, 0, 0), 42);
    EXPECT_THAT(trace, ElementsAre("A begins", "B", "A ends with 41"));
    dev.Pump();
    EXPECT_THAT(trace, ElementsAre("A begins", "B", "A ends with 41", "C"));
}

TEST_F(WindowQueueTest, GetMessageReturnsZeroForQuitAfterWhatWasPostedBefore) {
    HWND w = MakeWindow({0, 0, 20, 20});
    PostMessage(w, MsgA, 0, 0);
    PostQuitMessage(3);
    MSG m;
    std::vector<UINT> got;
    // WM_QUIT ends the loop without entering its body, and m still holds it afterwards. The window
    // was not pumped first, so got may hold creation's messages too; hence the search for MsgA.
    while (GetMessage(&m, nullptr, 0, 0)) {
        got.push_back(m.message);
        DispatchMessage(&m);
    }
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_NE(std::find(got.begin(), got.end(), MsgA), got.end());
}

TEST_F(WindowQueueTest, MessagesToDestroyedOrNullWindowsAreLost) {
    HWND w = MakeWindow({0, 0, 20, 20});
    PostMessage(w, MsgA, 0, 0);
    DestroyWindow(w);
    EXPECT_FALSE(PostMessage(w, MsgB, 0, 0));
    Record().seen.clear();
    dev.Pump();
    EXPECT_TRUE(Record().seen.empty());
    EXPECT_EQ(SendMessage(w, MsgA, 0, 0), 0);
}

TEST_F(WindowQueueTest, IdleLoopSleepsUntilTheNextTimer) {
    // GetMessage with only a timer set waits exactly until it is due: the
    // manual clock shows how long the program slept.
    HWND w = MakeWindow({0, 0, 20, 20});
    dev.Pump();
    std::uint64_t start = dev.clock().NowMs();
    SetTimer(w, 1, 250, nullptr);
    MSG m;
    ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, WM_TIMER);
    EXPECT_EQ(m.wParam, 1u);
    EXPECT_EQ(dev.clock().NowMs() - start, 250u);
}

TEST_F(WindowQueueTest, WaitingWithNothingThatCouldWakeTheProgramIsAnError) {
    MakeWindow({0, 0, 20, 20});
    // Takes creation's paint out of the way. With no message, paint or timer left, a manual clock
    // has no deadline to move to and the wait could not end.
    dev.Pump();
    MSG m;
    EXPECT_THROW(GetMessage(&m, nullptr, 0, 0), std::runtime_error);
}

TEST_F(WindowQueueTest, ModalLoopsNestAndKeepDispatching) {
    HWND w = MakeWindow({0, 0, 20, 20});
    dev.Pump();
    Record().seen.clear();
    bool innerDone = false, outerDone = false;
    int depthInInner = 0;
    // Timer 1 fires at 20 ms in the outer loop and starts the inner one; timer 2 fires there at 50
    // ms, at depth 2, and posts MsgA; MsgA sets innerDone, the inner loop returns, and only then
    // does outerDone let the outer loop end.
    Record().handler = [&](HWND h, UINT m, WPARAM wp, LPARAM, LRESULT&) {
        if (m == WM_TIMER && wp == 1) {
            // Timer 1 has to go before the inner loop starts: its 20 ms period is shorter than
            // timer 2's 30 ms, so it would fire again in there and open yet another loop.
            KillTimer(h, 1);
            SetTimer(h, 2, 30, nullptr);
            ce::RunModalLoop([&] { return innerDone; });
            outerDone = true;
            return true;
        }
        if (m == WM_TIMER && wp == 2) {
            KillTimer(h, 2);
            depthInInner = ce::ModalDepth();
            PostMessage(h, MsgA, 0, 0);
            return true;
        }
        if (m == MsgA) {
            innerDone = true;
            return true;
        }
        return false;
    };
    SetTimer(w, 1, 20, nullptr);
    EXPECT_TRUE(ce::RunModalLoop([&] { return outerDone; }));
    EXPECT_EQ(depthInInner, 2);
    EXPECT_EQ(ce::ModalDepth(), 0);
    EXPECT_EQ(Record().Of(MsgA).size(), 1u);
}

TEST_F(WindowQueueTest, QuitInsideAModalLoopEndsItAndReachesTheOuterLoop) {
    HWND w = MakeWindow({0, 0, 20, 20});
    PostMessage(w, MsgA, 0, 0);
    Record().handler = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT&) {
        if (m == MsgA)
            PostQuitMessage(9);
        return false;
    };
    // The condition never becomes true, so only WM_QUIT can end this loop. The loop posts it again
    // on the way out, and the GetMessage below picks it up with its exit code 9.
    EXPECT_FALSE(ce::RunModalLoop([] { return false; }));
    MSG m;
    EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.wParam, 9u);
}

// --- timers ---

class WindowTimerTest : public WindowTest {};

TEST_F(WindowTimerTest, KillTimerSaysWhetherTheTimerExisted) {
    HWND w = MakeWindow({0, 0, 20, 20});
    dev.Pump();
    bool killedInHandler = false;
    Record().handler = [&](HWND h, UINT m, WPARAM wp, LPARAM, LRESULT&) {
        if (m == WM_TIMER && wp == 1)
            killedInHandler = KillTimer(h, 1);
        return false;
    };
    SetTimer(w, 1, 250, nullptr);
    SetTimer(w, 2, 1000, nullptr);
    dev.Step(300);
    EXPECT_TRUE(killedInHandler);        // it fired and was stopped
    EXPECT_FALSE(KillTimer(w, 1));       // ... so it no longer exists
    EXPECT_TRUE(KillTimer(w, 2));        // still running
    EXPECT_FALSE(KillTimer(w, 3));       // never set
    EXPECT_FALSE(KillTimer(nullptr, 2)); // the window's timer is not the thread's
}

TEST_F(WindowTimerTest, ATimerFiresOncePerPeriodAndResettingRestartsIt) {
    HWND w = MakeWindow({0, 0, 20, 20});
    dev.Pump();
    SetTimer(w, 5, 100, nullptr);
    // Ticks come at 100, 200 and 300; the next would be due at 400.
    dev.Step(350);
    EXPECT_EQ(Record().Of(WM_TIMER).size(), 3u);
    Record().seen.clear();
    dev.Step(40);                 // 90 of the next period gone
    SetTimer(w, 5, 100, nullptr); // starts the period again
    // The reset at 390 moved the due time from 400 to 490: 99 ms lead to 489, still silent, and
    // one more reaches it.
    dev.Step(99);
    EXPECT_TRUE(Record().Of(WM_TIMER).empty());
    dev.Step(1);
    EXPECT_EQ(Record().Of(WM_TIMER).size(), 1u);
}

TEST_F(WindowTimerTest, ABusyProgramGetsOneTickNotABurst) {
    HWND w = MakeWindow({0, 0, 20, 20});
    dev.Pump();
    SetTimer(w, 1, 10, nullptr);
    // Advance jumps over 100 periods in one go, with no message handled between. The tick is then
    // rescheduled from the current time, to 1010 and not to 20, so the pump finds nothing more
    // due.
    dev.clock().Advance(1000);
    dev.Pump();
    EXPECT_EQ(Record().Of(WM_TIMER).size(), 1u);
}

TEST_F(WindowTimerTest, TimersOfADestroyedWindowGo) {
    HWND w = MakeWindow({0, 0, 20, 20});
    SetTimer(w, 1, 10, nullptr);
    DestroyWindow(w);
    EXPECT_FALSE(KillTimer(w, 1));
    EXPECT_FALSE(ce::NextTimerDeadline().has_value());
}

int threadTimerCalls = 0;
// A TIMERPROC is a plain function pointer and cannot capture, so the count lives outside the test,
// which sets it to zero first.
void CountTick(HWND, UINT, UINT_PTR, DWORD) {
    ++threadTimerCalls;
}

TEST_F(WindowTimerTest, TimerProcedureAndTickCountFollowTheClock) {
    threadTimerCalls = 0;
    DWORD before = GetTickCount();
    // With no window and id 0, SetTimer picks the identifier itself, and KillTimer needs the one
    // it returns. Ticks at 40 and 80 fall within the 100 ms step.
    UINT_PTR id = SetTimer(nullptr, 0, 40, CountTick);
    ASSERT_NE(id, 0u);
    dev.Step(100);
    EXPECT_EQ(threadTimerCalls, 2);
    EXPECT_EQ(GetTickCount() - before, 100u);
    EXPECT_TRUE(KillTimer(nullptr, id));
}

// --- replaced procedures ---

WNDPROC previousProc = nullptr;
std::vector<UINT> seenBySubclass;

// Writes the message down before passing it on, as RecordingProc does. Both lists therefore show
// nested sends in the order they began, which lets the test compare them directly.
LRESULT PassingOnProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    seenBySubclass.push_back(msg);
    return CallWindowProc(previousProc, hwnd, msg, wParam, lParam);
}

TEST_F(WindowQueueTest, AReplacedProcedureThatPassesEverythingOnChangesNothing) {
    HWND w = MakeWindow({0, 0, 30, 30});
    dev.Pump();
    Record().seen.clear();
    seenBySubclass.clear();
    // The 32-bit form hands out a token that stands for the procedure.
    LONG originalToken = GetWindowLong(w, GWL_WNDPROC);
    // PassingOnProc calls through previousProc, so it must be set before the window gets its next
    // message.
    previousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(PassingOnProc)));
    ASSERT_NE(previousProc, nullptr);
    Record().handler = [](HWND, UINT m, WPARAM, LPARAM, LRESULT& r) {
        if (m != MsgA)
            return false;
        r = 77;
        return true;
    };
    EXPECT_EQ(SendMessage(w, MsgA, 0, 0), 77);
    PostMessage(w, MsgB, 0, 0);
    SetTimer(w, 1, 10, nullptr);
    InvalidateRect(w, nullptr, TRUE);
    dev.Step(10);
    dev.Tap(5, 5);
    EXPECT_FALSE(seenBySubclass.empty());
    // Same messages in the same order: none went round the replacement and none was delivered
    // twice.
    EXPECT_EQ(seenBySubclass, Record().Messages(w));

    // The token calls the procedure it stands for, and putting it back takes
    // the replacement out.
    Record().seen.clear();
    EXPECT_EQ(CallWindowProc(reinterpret_cast<WNDPROC>(static_cast<LONG_PTR>(originalToken)), w,
                             MsgA, 0, 0),
              77);
    EXPECT_EQ(Record().Of(MsgA).size(), 1u);
    SetWindowLong(w, GWL_WNDPROC, originalToken);
    seenBySubclass.clear();
    SendMessage(w, MsgA, 0, 0);
    EXPECT_TRUE(seenBySubclass.empty());
}

} // namespace
