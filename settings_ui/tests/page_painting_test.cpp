// What the settings pages paint themselves: the page title, and the currency
// buttons of the tax page with their euro-zone look and their pressed look.

#include <gtest/gtest.h>

#include <functional>

#include "app/velmo_state.h"
#include "device/core/testing/test_device.h"
#include "platform/windows.h"
#include "settings_ui/currency_paint.h"
#include "settings_ui/page_title.h"

namespace {

// The tests paint one piece of a settings page into a window on the test device and read its
// pixels back. Paint puts a test's drawing code in the shared painter, creates a window whose
// procedure calls it on a white ground, and pumps messages so the drawing is done before the
// handle comes back. The tests then compare single pixels, or count pixels of one exact colour in
// a rectangle. They destroy their windows themselves, and painter is emptied after a test.
constexpr std::uint32_t Blue = 0x0000FF;
constexpr std::uint32_t EcBlue = 0x376EA5;
constexpr std::uint32_t White = 0xFFFFFF;
constexpr std::uint32_t Black = 0x000000;
constexpr std::uint32_t PressedStrip = 0x040000;

// A window that paints with the test's painter.
std::function<void(HWND, HDC)> painter;

LRESULT CALLBACK PaintedProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT all;
        GetClientRect(hwnd, &all);
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        // Calling an empty std::function throws, so without a painter the window just stays white.
        if (painter)
            painter(hwnd, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class PagePainting : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings are process-wide: a row index or a cleared IsEC flag left by one test would
        // otherwise reach the next.
        App.Settings = AppSettings();
        WNDCLASS wc{};
        wc.lpfnWndProc = PaintedProc;
        wc.lpszClassName = u"PaintedPage";
        RegisterClass(&wc);
    }
    void TearDown() override { painter = {}; }

    HWND Paint(int width, int height, std::function<void(HWND, HDC)> paint) {
        painter = std::move(paint);
        HWND hwnd = CreateWindowEx(0, u"PaintedPage", u"", WS_POPUP | WS_VISIBLE, 0, 26, width,
                                   height, nullptr, nullptr, nullptr, nullptr);
        // Creating a visible window only leaves it due for painting; pumping lets WM_PAINT run
        // before pixels are read.
        dev.Pump();
        return hwnd;
    }

    // Right and bottom are exclusive, so {0, 21, 240, 60} covers rows 21 to 59. Only exact matches
    // count; a blended shade adds nothing.
    int Count(HWND hwnd, RECT area, std::uint32_t colour) {
        int n = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                n += dev.WindowPixel(hwnd, x, y) == colour;
        return n;
    }

    device::testing::TestDevice dev;
};

TEST_F(PagePainting, TheTitleIsABlueLabelOverABlueRule) {
    for (int id :
         {StringSettingsTitle, StringCurrenciesTitle, StringPropertiesTitle, StringAboutTitle}) {
        HWND page = Paint(240, 60, [id](HWND, HDC dc) { PaintPageTitle(dc, id); });
        for (int x = 5; x < 225; ++x)
            ASSERT_EQ(dev.WindowPixel(page, x, 18), Blue) << "rule at x " << x;
        // The rule must cover x 5 to 224 on row 18. Pixels 3, 4 and 225 to 228 are left open, so
        // its exact ends are not fixed here.
        EXPECT_NE(dev.WindowPixel(page, 2, 18), Blue);
        EXPECT_NE(dev.WindowPixel(page, 229, 18), Blue);
        EXPECT_EQ(Count(page, {0, 21, 240, 60}, Blue), 0) << "nothing below the rule";
        EXPECT_GT(Count(page, {10, 0, 100, 15}, Blue), 30) << "the label " << id;
        EXPECT_EQ(Count(page, {0, 0, 10, 15}, Blue) + Count(page, {100, 0, 240, 15}, Blue), 0)
            << "the label stays in its rectangle";
        DestroyWindow(page);
    }
}

TEST_F(PagePainting, AnEcCurrencyIsNamedInBoldEuroZoneBlue) {
    struct Case {
        int row;
        bool ec;
    };
    for (Case c : {Case{6, true}, Case{14, false}, Case{0, false}}) {
        // The button's last argument, 1, goes with IndexCurrency2; the tests that pass 0 set
        // IndexCurrency1 instead.
        App.Settings.IndexCurrency2 = c.row;
        HWND button =
            Paint(165, 20, [](HWND hwnd, HDC dc) { PaintCurrencyButton(hwnd, dc, false, 1); });
        // Counting stops before x 150 because the arrow strip starts at 152 (165 - 13), and its
        // black squares would pass for text.
        const int ec = Count(button, {0, 0, 150, 20}, EcBlue);
        const int black = Count(button, {0, 0, 150, 20}, Black);
        if (c.ec) {
            EXPECT_GT(ec, 20) << c.row;
            EXPECT_EQ(black, 0) << c.row;
        } else {
            EXPECT_EQ(ec, 0) << c.row;
            EXPECT_GT(black, 20) << c.row;
        }
        DestroyWindow(button);
    }
    // The same names, not EC: the bold text has more ink.
    App.Settings.IndexCurrency2 = 6;
    HWND bold = Paint(165, 20, [](HWND hwnd, HDC dc) { PaintCurrencyButton(hwnd, dc, false, 1); });
    const int boldInk = Count(bold, {0, 0, 150, 20}, EcBlue);
    DestroyWindow(bold);
    // Clearing the flag on the same row keeps the name unchanged, so a difference in ink comes
    // from the style and not from other letters.
    App.Settings.Currencies.Rows[6].IsEC = 0;
    HWND plain = Paint(165, 20, [](HWND hwnd, HDC dc) { PaintCurrencyButton(hwnd, dc, false, 1); });
    EXPECT_GT(boldInk, Count(plain, {0, 0, 150, 20}, Black));
    DestroyWindow(plain);
}

TEST_F(PagePainting, APressedButtonHasADarkStripWithAWhiteArrow) {
    App.Settings.IndexCurrency1 = 14;
    HWND up = Paint(165, 18, [](HWND hwnd, HDC dc) { PaintCurrencyButton(hwnd, dc, false, 0); });
    const int R = 165;
    // Up: the arrow's squares are black on the window colour.
    EXPECT_EQ(dev.WindowPixel(up, R - 6, 8), Black);
    EXPECT_EQ(dev.WindowPixel(up, R - 12, 3), White);
    EXPECT_EQ(Count(up, {R - 13, 0, R, 18}, PressedStrip), 0);
    DestroyWindow(up);

    HWND down = Paint(165, 18, [](HWND hwnd, HDC dc) { PaintCurrencyButton(hwnd, dc, true, 0); });
    EXPECT_EQ(dev.WindowPixel(down, R - 6, 8), White);
    EXPECT_EQ(dev.WindowPixel(down, R - 12, 3), PressedStrip);
    EXPECT_EQ(dev.WindowPixel(down, R - 1, 16), PressedStrip);
    EXPECT_EQ(dev.WindowPixel(down, R - 13, 3), PressedStrip);
    EXPECT_EQ(dev.WindowPixel(down, R - 14, 3), White) << "the strip is 13 pixels wide";
    // The strip's area is 13 x 18 = 234 pixels; asking for more than 150 leaves room for the white
    // arrow.
    EXPECT_GT(Count(down, {R - 13, 0, R, 18}, PressedStrip), 150);
    DestroyWindow(down);
}

TEST_F(PagePainting, AFocusedButtonHasADottedFrameLeftOfItsArrow) {
    App.Settings.IndexCurrency1 = 14;
    const int R = 165;
    for (bool focused : {false, true}) {
        HWND button = Paint(R, 18, [focused](HWND hwnd, HDC dc) {
            PaintCurrencyButton(hwnd, dc, false, 0, focused);
        });
        // The frame's top and bottom rows lie above and below the text.
        const int dots =
            Count(button, {1, 1, R - 14, 2}, Black) + Count(button, {1, 16, R - 14, 17}, Black);
        if (focused) {
            EXPECT_GT(dots, R - 24) << "every other pixel of both rows";
            EXPECT_EQ(Count(button, {R - 13, 1, R, 2}, Black), 0)
                << "the frame stops short of the arrow strip";
        } else {
            EXPECT_EQ(dots, 0);
        }
        DestroyWindow(button);
    }
}

} // namespace
