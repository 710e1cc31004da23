// What another program may post to this one's windows: numbers, never
// pointers, and never the messages only the layer makes.

#include "platform/windowing/tests/window_test_support.h"

#include <algorithm>

using namespace window_tests;

namespace {

constexpr WPARAM kMark = 0x5EED;

int gCalled = 0;
void CALLBACK Planted(HWND, UINT, UINT_PTR, DWORD) {
    ++gCalled;
}

// Parameters another program might choose to do harm with.
const LPARAM kHostile[] = {
    reinterpret_cast<LPARAM>(&Planted),
    static_cast<LPARAM>(0xDEADBEEF),
    1,
    -1,
};

class ForeignMessageTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        gCalled = 0;
        // The window says what it saw; a close it hears is only written down.
        Record().handler = [](HWND, UINT m, WPARAM, LPARAM, LRESULT&) { return m == WM_CLOSE; };
    }
    std::vector<UINT> Marked(HWND w) const {
        std::vector<UINT> out;
        for (const Seen& s : Record().seen)
            if (s.hwnd == w && s.wParam == kMark)
                out.push_back(s.message);
        return out;
    }
};

TEST_F(ForeignMessageTest, EverySystemMessageFromElsewhereIsRefusedButCloseAndCommand) {
    HWND w = MakeWindow({10, 10, 60, 60});
    dev.Pump();
    for (LPARAM lParam : kHostile) {
        Record().seen.clear();
        for (UINT m = 0; m < WM_USER; ++m) {
            const bool crosses = m == WM_CLOSE || (m == WM_COMMAND && lParam == 0);
            EXPECT_EQ(dev.device().Post(w, m, kMark, lParam), crosses) << "message " << m;
            dev.Pump();
        }
        ASSERT_TRUE(IsWindow(w)) << "lParam " << lParam;
        EXPECT_EQ(Marked(w), std::vector<UINT>{WM_CLOSE}) << "lParam " << lParam;
        EXPECT_EQ(gCalled, 0) << "a planted address was called";
        EXPECT_EQ(dev.QuitCode(), std::nullopt);
    }
    // A command by its number, and the private messages, still come through.
    Record().seen.clear();
    dev.device().Post(w, WM_COMMAND, kMark, 0);
    dev.device().Post(w, WM_USER + 12, kMark, 7);
    dev.device().Post(w, WM_USER + 120, kMark, -7);
    dev.Pump();
    EXPECT_EQ(Marked(w), (std::vector<UINT>{WM_COMMAND, WM_USER + 12, WM_USER + 120}));
}

// The layer does not count on the device's refusal: what reaches it as posted
// by someone else is checked again. (Input and activation are the device's own
// events, which a program cannot post: the device refuses those above.)
TEST_F(ForeignMessageTest, TheLayerRefusesWhatADeviceLetThrough) {
    HWND w = MakeWindow({10, 10, 60, 60});
    dev.Pump();
    const std::vector<UINT> deviceEvents = {
        WM_ACTIVATE,  WM_WINDOWPOSCHANGED, WM_KEYDOWN,   WM_KEYUP,        WM_CHAR,
        WM_MOUSEMOVE, WM_LBUTTONDOWN,      WM_LBUTTONUP, WM_LBUTTONDBLCLK};
    for (LPARAM lParam : kHostile) {
        Record().seen.clear();
        for (UINT m = 0; m < WM_USER; ++m) {
            if (std::find(deviceEvents.begin(), deviceEvents.end(), m) != deviceEvents.end())
                continue;
            dev.link().Inject(ce::Event{w, m, kMark, lParam, {}});
            dev.Pump();
        }
        ASSERT_TRUE(IsWindow(w)) << "lParam " << lParam;
        EXPECT_EQ(Marked(w), std::vector<UINT>{WM_CLOSE}) << "lParam " << lParam;
        EXPECT_EQ(gCalled, 0) << "a planted address was called";
        EXPECT_EQ(dev.QuitCode(), std::nullopt);
    }
}

TEST_F(ForeignMessageTest, ChildWindowsHearNothingFromElsewhere) {
    HWND top = MakeWindow({10, 10, 110, 110});
    HWND child = MakeChild(top, {0, 0, 20, 20}, 5);
    dev.Pump();
    Record().seen.clear();
    dev.device().Post(child, WM_USER + 1, kMark, 0);
    dev.device().Post(top, WM_USER + 1, kMark, 0);
    dev.Pump();
    EXPECT_TRUE(Marked(child).empty());
    EXPECT_EQ(Marked(top), std::vector<UINT>{WM_USER + 1});
}

TEST_F(ForeignMessageTest, TimerCallsOnlyTheCallbackItsProgramSet) {
    HWND w = MakeWindow({10, 10, 60, 60});
    dev.Pump();
    // Posted here with a callback nobody set: the address is not called.
    PostMessage(w, WM_TIMER, 7, reinterpret_cast<LPARAM>(&Planted));
    dev.Pump();
    EXPECT_EQ(gCalled, 0);
    // Set by SetTimer, it runs; once killed, a stale message for it does not.
    SetTimer(w, 7, 10, &Planted);
    dev.Step(10);
    EXPECT_EQ(gCalled, 1);
    KillTimer(w, 7);
    PostMessage(w, WM_TIMER, 7, reinterpret_cast<LPARAM>(&Planted));
    dev.Pump();
    EXPECT_EQ(gCalled, 1);
}

TEST_F(ForeignMessageTest, PostingAnotherProgramTheLayersOwnMessagesFails) {
    HWND foreign = dev.AddForeignWindow(u"Other", u"Other", {100, 100, 140, 140});
    char16_t title[] = u"x";
    struct Case {
        UINT message;
        LPARAM lParam;
        bool crosses;
    };
    const Case cases[] = {
        {WM_SETTEXT, reinterpret_cast<LPARAM>(title), false},
        {WM_GETTEXT, reinterpret_cast<LPARAM>(title), false},
        {WM_DESTROY, 0, false},
        {WM_PAINT, 0, false},
        {WM_TIMER, reinterpret_cast<LPARAM>(&Planted), false},
        {WM_COMMAND, reinterpret_cast<LPARAM>(foreign), false},
        {WM_CLOSE, 0, true},
        {WM_COMMAND, 0, true},
        {WM_USER + 13, 0, true},
    };
    for (const Case& c : cases) {
        dev.ClearForeignEvents();
        EXPECT_EQ(PostMessage(foreign, c.message, 1, c.lParam) != FALSE, c.crosses) << c.message;
        EXPECT_EQ(dev.ForeignEvents().size(), c.crosses ? 1u : 0u) << c.message;
    }
}

} // namespace
