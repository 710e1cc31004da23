// Window contexts: drawing lands on the window's part of the screen, at the
// window's origin, clipped to it, and reaches the screen.

#include "platform/gdi/gdi.h"
#include "platform/gdi/tests/gdi_test_canvas.h"
#include "platform/windowing/tests/window_test_support.h"

#include <gtest/gtest.h>

namespace {

using window_tests::WindowTest;

// Draws through window contexts and reads the simulated screen back to see where the pixels
// arrive. The usual path is to make a window, pump the device, get the context, draw, and then
// release or flush before looking at the screen. Screen pixels are 0x00RRGGBB words, so they need
// constants of their own; kRed and kBlue are COLORREF values with red in the low byte.
constexpr std::uint32_t kScreenRed = 0x00FF0000;
constexpr std::uint32_t kScreenBlue = 0x000000FF;

class GdiWindowDC : public WindowTest {};

TEST_F(GdiWindowDC, ReleasedDrawingShowsOnTheScreen) {
    HWND hwnd = MakeWindow({10, 20, 60, 60});
    dev.Pump();
    HDC dc = GetDC(hwnd);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(WindowFromDC(dc), hwnd);
    HBRUSH red = CreateSolidBrush(kRed);
    RECT r{0, 0, 5, 5};
    FillRect(dc, &r, red);
    // The release comes before the screen is read, because releasing is what must bring the
    // drawing there. The 5 x 5 fill at origin (10, 20) lands on columns 10 to 14 and rows 20 to
    // 24.
    EXPECT_EQ(ReleaseDC(hwnd, dc), 1);
    DeleteObject(red);
    EXPECT_EQ(dev.ScreenPixel(10, 20), kScreenRed);
    EXPECT_EQ(dev.ScreenPixel(14, 24), kScreenRed);
    EXPECT_NE(dev.ScreenPixel(15, 24), kScreenRed);
    EXPECT_NE(dev.ScreenPixel(9, 20), kScreenRed);
}

TEST_F(GdiWindowDC, ACopyIntoTheWindowShowsAtOnceAndGdiFlushShowsTheRest) {
    HWND hwnd = MakeWindow({30, 30, 70, 70});
    dev.Pump();
    TestCanvas back(40, 40, kBlue);
    HDC dc = GetDC(hwnd);
    BitBlt(dc, 0, 0, 40, 40, back.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(dev.ScreenPixel(30, 30), kScreenBlue);
    EXPECT_EQ(dev.ScreenPixel(69, 69), kScreenBlue);
    // Unlike the copy, a single pixel is only required to show after GdiFlush. The context is
    // still held, so no release can have shown it.
    SetPixel(dc, 3, 3, kRed);
    GdiFlush();
    EXPECT_EQ(dev.ScreenPixel(33, 33), kScreenRed);
    ReleaseDC(hwnd, dc);
}

TEST_F(GdiWindowDC, AChildsContextStartsAtTheChildAndStaysInside) {
    HWND parent = MakeWindow({0, 0, 100, 100});
    HWND child = MakeChild(parent, {20, 30, 40, 40}, 5);
    dev.Pump();
    HDC dc = GetDC(child);
    ASSERT_NE(dc, nullptr);
    HBRUSH red = CreateSolidBrush(kRed);
    // The rectangle reaches far past the child, which is only 20 x 10 pixels. The fill must stop
    // at columns 20 to 39 and rows 30 to 39 of the screen instead of spilling into the parent.
    RECT everything{-50, -50, 200, 200};
    FillRect(dc, &everything, red);
    DeleteObject(red);
    // The child's own pixels read back through its context.
    EXPECT_EQ(GetPixel(dc, 0, 0), kRed);
    // Coordinates count from the child's corner, so (20, 10) is one step past its last pixel (19,
    // 9).
    EXPECT_EQ(GetPixel(dc, 20, 10), CLR_INVALID);
    ReleaseDC(child, dc);
    EXPECT_EQ(dev.ScreenPixel(20, 30), kScreenRed);
    EXPECT_EQ(dev.ScreenPixel(39, 39), kScreenRed);
    EXPECT_NE(dev.ScreenPixel(40, 39), kScreenRed);
    EXPECT_NE(dev.ScreenPixel(19, 30), kScreenRed);
    EXPECT_NE(dev.ScreenPixel(20, 29), kScreenRed);
}

TEST_F(GdiWindowDC, CopyingFromTheWindowReadsItsPixels) {
    HWND hwnd = MakeWindow({0, 0, 20, 20});
    dev.Pump();
    HDC dc = GetDC(hwnd);
    SetPixel(dc, 2, 3, kBlue);
    TestCanvas copy(4, 4);
    BitBlt(copy.dc(), 0, 0, 4, 4, dc, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(copy.dc(), 2, 3), kBlue);
    ReleaseDC(hwnd, dc);
}

TEST_F(GdiWindowDC, NoContextForAWindowThatDoesNotExist) {
    HWND hwnd = MakeWindow({0, 0, 20, 20});
    DestroyWindow(hwnd);
    EXPECT_EQ(GetDC(hwnd), nullptr);
}

TEST_F(GdiWindowDC, AWindowContextTakesNoBitmapAndIsNotDeletedLikeAMemoryOne) {
    HWND hwnd = MakeWindow({0, 0, 20, 20});
    HDC dc = GetDC(hwnd);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 4, 4);
    EXPECT_EQ(SelectObject(dc, bitmap), nullptr);
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_EQ(ReleaseDC(hwnd, dc), 1);
    // The context was already given back, so a second release reports 0.
    EXPECT_EQ(ReleaseDC(hwnd, dc), 0);
    DeleteObject(bitmap);
}

} // namespace
