// What painting puts on the screen: a window's own pixels, its children on top
// at their offsets and clipped to themselves, the class background, the frame,
// and only the invalid part drawn during BeginPaint.

#include "platform/gdi/gdi.h"
#include "platform/windowing/tests/window_test_support.h"

using namespace window_tests;

namespace {

// Screen pixels are 0xRRGGBB, while RGB() builds a COLORREF with red in the low byte: RGB(255, 0,
// 0) is 0x0000FF but is expected on the screen as 0xFF0000.
constexpr std::uint32_t Red = 0xFF0000, Green = 0x00FF00, Blue = 0x0000FF, White = 0xFFFFFF,
                        Black = 0x000000;

// Each window fills its whole client area (and a bit beyond, to show the clip)
// with the colour in its user data.
void PaintWithUserColour() {
    // The colour is read when WM_PAINT arrives, not when the window is made, so a test can set it
    // after MakeWindow as long as it does so before the pump.
    Record().handler = [](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
        if (m != WM_PAINT)
            return false;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtr(h, GWL_USERDATA)));
        RECT everything{-50, -50, 500, 500};
        FillRect(dc, &everything, brush);
        DeleteObject(brush);
        EndPaint(h, &ps);
        return true;
    };
}

class WindowPaintTest : public WindowTest {};

TEST_F(WindowPaintTest, ChildrenAreDrawnOverTheirParentAtTheirOffsetAndNoFurther) {
    PaintWithUserColour();
    HWND parent = MakeWindow({20, 30, 120, 130});
    SetWindowLongPtr(parent, GWL_USERDATA, RGB(255, 0, 0));
    HWND child = MakeChild(parent, {10, 20, 40, 50}, 1);
    SetWindowLongPtr(child, GWL_USERDATA, RGB(0, 0, 255));
    HWND grandchild = MakeChild(child, {20, 20, 60, 60}, 2); // reaches past the child
    SetWindowLongPtr(grandchild, GWL_USERDATA, RGB(0, 255, 0));
    dev.Pump();

    // Right and bottom edges are exclusive. The parent covers 20..119 by 30..129; the child starts
    // at 20 + 10, 30 + 20 and covers 30..59 by 50..79; the grandchild starts at 50, 70 and would
    // reach 89, 109 but is cut at 59, 79.
    struct Probe {
        int x, y;
        std::uint32_t colour;
    } probes[] = {
        {19, 30, White}, {20, 30, Red},   {119, 129, Red}, {120, 129, White}, // parent's edges
        {30, 50, Blue},  {59, 79, Green}, {60, 80, Red}, // child, grandchild cut at child
        {50, 70, Green}, {49, 69, Blue},
    };
    for (const auto& p : probes)
        EXPECT_EQ(dev.ScreenPixel(p.x, p.y), p.colour) << p.x << "," << p.y;
    EXPECT_EQ(dev.WindowPixel(child, 0, 0), Blue);
    EXPECT_EQ(dev.WindowPixel(grandchild, 0, 0), Green);
}

TEST_F(WindowPaintTest, RepaintingTheParentBringsTheChildBackOnTop) {
    PaintWithUserColour();
    HWND parent = MakeWindow({0, 0, 100, 100});
    SetWindowLongPtr(parent, GWL_USERDATA, RGB(255, 0, 0));
    HWND child = MakeChild(parent, {10, 10, 30, 30}, 1);
    SetWindowLongPtr(child, GWL_USERDATA, RGB(0, 0, 255));
    dev.Pump();
    Record().seen.clear();
    // Only the parent is invalidated, yet its fill covers the child's pixels as well, so the child
    // has to be painted again after it, in that order.
    InvalidateRect(parent, nullptr, FALSE);
    dev.Pump();
    EXPECT_EQ(dev.ScreenPixel(15, 15), Blue);
    std::vector<HWND> painted;
    for (const auto& s : Record().Of(WM_PAINT))
        painted.push_back(s.hwnd);
    EXPECT_EQ(painted, (std::vector<HWND>{parent, child}));

    // Moving the child away shows the parent where it was.
    MoveWindow(child, 50, 50, 20, 20, TRUE);
    dev.Pump();
    EXPECT_EQ(dev.ScreenPixel(15, 15), Red);
    EXPECT_EQ(dev.ScreenPixel(55, 55), Blue);
}

TEST_F(WindowPaintTest, BeginPaintDrawsOnlyTheInvalidPart) {
    HWND w = MakeWindow({0, 0, 100, 100});
    PaintWithUserColour();
    SetWindowLongPtr(w, GWL_USERDATA, RGB(255, 0, 0));
    dev.Pump();
    // A new colour alone repaints nothing; only the invalidated 10..19 square turns green. The
    // handler fills far beyond it, so the clip set by BeginPaint is what keeps 9 and 20 red.
    SetWindowLongPtr(w, GWL_USERDATA, RGB(0, 255, 0));
    RECT part{10, 10, 20, 20};
    InvalidateRect(w, &part, FALSE);
    dev.Pump();
    EXPECT_EQ(dev.ScreenPixel(10, 10), Green);
    EXPECT_EQ(dev.ScreenPixel(19, 19), Green);
    EXPECT_EQ(dev.ScreenPixel(20, 20), Red);
    EXPECT_EQ(dev.ScreenPixel(9, 9), Red);
}

TEST_F(WindowPaintTest, TheClassBackgroundErasesAndTheBorderIsDrawn) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = u"Erased";
    // A system colour is passed as its index plus one, because index 0 would otherwise look like
    // no brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_BTNFACE + 1));
    ASSERT_NE(RegisterClass(&wc), 0);
    // The window covers 10..39 both ways. The one-pixel border takes 10 and 39, which leaves
    // 11..38 for the client area, 30 - 2 = 28 wide and high.
    HWND w = CreateWindowEx(0, u"Erased", u"", WS_POPUP | WS_VISIBLE | WS_BORDER, 10, 10, 30, 30,
                            nullptr, nullptr, nullptr, nullptr);
    dev.Pump();
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    std::uint32_t expected = (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
    EXPECT_EQ(dev.ScreenPixel(11, 11), expected);
    EXPECT_EQ(dev.ScreenPixel(38, 38), expected);
    EXPECT_EQ(dev.ScreenPixel(10, 10), Black);
    EXPECT_EQ(dev.ScreenPixel(39, 20), Black);
    EXPECT_EQ(dev.ScreenPixel(40, 20), White);
    RECT client;
    GetClientRect(w, &client);
    EXPECT_EQ(client.right, 28);
    EXPECT_EQ(client.bottom, 28);
}

TEST_F(WindowPaintTest, AHiddenWindowIsNotPaintedUntilShown) {
    PaintWithUserColour();
    HWND w = MakeWindow({0, 0, 50, 50}, WS_POPUP);
    SetWindowLongPtr(w, GWL_USERDATA, RGB(0, 0, 255));
    dev.Pump();
    EXPECT_TRUE(Record().Of(WM_PAINT).empty());
    EXPECT_EQ(dev.ScreenPixel(5, 5), White);
    ShowWindow(w, SW_SHOW);
    UpdateWindow(w); // paints now, before any message loop
    EXPECT_EQ(Record().Of(WM_PAINT).size(), 1u);
    EXPECT_EQ(dev.ScreenPixel(5, 5), Blue);
    // No pump follows: hiding alone must uncover the white screen.
    ShowWindow(w, SW_HIDE);
    EXPECT_EQ(dev.ScreenPixel(5, 5), White);
}

TEST_F(WindowPaintTest, ResizingGivesAFreshSurfaceThatIsPaintedWhole) {
    PaintWithUserColour();
    HWND w = MakeWindow({0, 0, 20, 20});
    SetWindowLongPtr(w, GWL_USERDATA, RGB(255, 0, 0));
    dev.Pump();
    // The flags make it ignore the position and the nullptr, so only the size changes. No
    // InvalidateRect is called: the resize itself has to make the window invalid, or the new area
    // up to 59, 39 would not turn red.
    SetWindowPos(w, nullptr, 0, 0, 60, 40, SWP_NOMOVE | SWP_NOZORDER);
    dev.Pump();
    EXPECT_EQ(dev.ScreenPixel(59, 39), Red);
    EXPECT_EQ(dev.ScreenPixel(60, 39), White);
    EXPECT_EQ(dev.device().SurfaceOf(w).width, 60);
}

} // namespace
