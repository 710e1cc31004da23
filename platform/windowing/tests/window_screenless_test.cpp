// A program that finds no device still runs: its windows exist, paint into
// their own buffers, find one another, and its messages and timers arrive.

#include "common/testing/environment.h"
#include "device/core/testing/test_device.h"
#include "platform/gdi/gdi.h"
#include "platform/link/device_link.h"
#include "platform/windowing/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

int timerTicks = 0;
LRESULT CALLBACK CountingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_TIMER) {
        ++timerTicks;
        KillTimer(hwnd, wParam);
        PostQuitMessage(5);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST(Screenless, WindowsMessagesAndTimersWorkWithNoDevice) {
    velmo_testing::EnvironmentGuard environment{"CE_DEVICE"};
    setenv("CE_DEVICE", "none", 1);
    ce::SetDeviceLink(nullptr);
    ce::SetClock(nullptr);
    ce::ResetWindowing();
    EXPECT_FALSE(ce::HasDevice());

    WNDCLASS wc{};
    wc.lpfnWndProc = CountingProc;
    wc.lpszClassName = u"Alone";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND w = CreateWindowEx(0, u"Alone", u"Velmo", WS_POPUP | WS_VISIBLE, 10, 10, 50, 50, nullptr,
                            nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(FindWindow(u"Alone", u"Velmo"), w);
    EXPECT_EQ(GetForegroundWindow(), w);
    HDC dc = GetDC(w);
    EXPECT_TRUE(SetPixel(dc, 3, 4, RGB(1, 2, 3)) != static_cast<COLORREF>(-1));
    EXPECT_EQ(GetPixel(dc, 3, 4), RGB(1, 2, 3));
    ReleaseDC(w, dc);

    timerTicks = 0;
    SetTimer(w, 1, 5, nullptr); // the host's clock: a real, short wait
    MSG m;
    int loops = 0;
    while (GetMessage(&m, nullptr, 0, 0) && ++loops < 1000)
        DispatchMessage(&m);
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 5u);
    EXPECT_EQ(timerTicks, 1);

    ce::ResetWindowing();
    // The screenless link stays: nothing else here should start a device.
}

// A test's device gone, what is left in the process (a holder that looks at
// its window once more as the process ends) finds no device and starts none.
TEST(Screenless, AfterItsTestDeviceHasGoneNothingReachesAnotherDevice) {
    { device::testing::TestDevice dev; }
    EXPECT_FALSE(IsWindow(ce::MakeWindowHandle(5, 3)));
    EXPECT_FALSE(ce::HasDevice());
}

} // namespace
