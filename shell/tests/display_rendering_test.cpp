// The display drawn with the painted skins on a device in this process: the
// calculator's digits and marks must be the strip's own cells, and the
// exchanger's areas, texts and arrow must have the scheme's colours.

#include "app/velmo_state.h"
#include "display/display_panel.h"
#include "display/skin.h"

#include "currency/app_settings.h"
#include "currency/exchanger.h"
#include "device/core/testing/test_device.h"
#include "engine/calculator_engine.h"
#include "platform/windows.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

// The painted bitmaps, read once and registered as this program's resources.
void RegisterArtwork() {
    // The resource entries are made from pointers into these bytes, so the map is static and
    // outlives the single test that fills it.
    static std::map<int, std::vector<unsigned char>> files;
    if (!files.empty())
        return;
    std::vector<ce::ResourceEntry> entries;
    for (int id : {104, 141, 148, 143, 142, 149}) {
        std::ifstream in(std::string(VELMO_ARTWORK_DIR) + "/" + std::to_string(id) + ".bmp",
                         std::ios::binary);
        ASSERT_TRUE(in) << "bitmap " << id << " was not painted";
        files[id].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        entries.push_back({ce::ResourceKind::Bitmap, id, files[id].data(), files[id].size()});
    }
    ce::RegisterResources(entries);
}

// Answers WM_PAINT with an empty BeginPaint and EndPaint pair, which marks the window as painted
// without drawing. The tests call the panel's paint methods themselves and then read the pixels.
LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Brings a GDI colour into the form WindowPixel returns, so that bitmap pixels and window pixels
// can be compared directly.
std::uint32_t Rgb(COLORREF c) {
    return ce::ToPixel(c);
}

// Each test gets a new device, settings, engine, exchanger and panel, but the two skins belong to
// the global App, so SetUp loads their bitmaps and TearDown deletes them again.
class DisplayRendering : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterArtwork();
        WNDCLASS wc{};
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = u"DISPLAY_TEST";
        RegisterClass(&wc);
        window = CreateWindowEx(0, u"DISPLAY_TEST", u"test", WS_VISIBLE, 0, 0, 10, 10, nullptr,
                                nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        panel.Bind(settings, engine, exchanger);
        ASSERT_TRUE(LoadSkinBitmaps(App.LargeSkin, nullptr, window, 104, 141, 148));
        ASSERT_TRUE(LoadSkinBitmaps(App.SmallSkin, nullptr, window, 143, 142, 149));
        // Scheme 0 uses the strip's first row of cells, so tests that keep it can look up cells at
        // y = 0. Left and Top are where the first Attach puts the window.
        settings.ScreenColor = 0;
        settings.Left = 20;
        settings.Top = 30;
    }
    void TearDown() override {
        // The panel lets go of the attached skin before that skin's bitmaps are deleted.
        panel.Release();
        DeleteSkinBitmaps(App.LargeSkin);
        DeleteSkinBitmaps(App.SmallSkin);
    }

    // The engine is told the previous key with each press, so LastKey is updated after the call:
    // in 2 + 3 = the '=' is pressed with '3' as its predecessor.
    void Keys(std::initializer_list<int> keys) {
        for (int k : keys) {
            engine.PressKey(k, engine.LastKey);
            engine.LastKey = k;
        }
    }

    std::uint32_t At(int x, int y) { return dev.WindowPixel(window, x, y); }
    // Reads the strip of the skin the panel has attached, so Attach has to come before any
    // comparison with it.
    std::uint32_t Strip(int x, int y) { return Rgb(GetPixel(panel.stripDC, x, y)); }

    // Whether the window shows the strip's rectangle at (dx, dy).
    ::testing::AssertionResult ShowsStripCell(int sx, int sy, int w, int h, int dx, int dy) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (At(dx + x, dy + y) != Strip(sx + x, sy + y))
                    return ::testing::AssertionFailure()
                           << "pixel (" << dx + x << ", " << dy + y << ") differs from strip ("
                           << sx + x << ", " << sy + y << ")";
        return ::testing::AssertionSuccess();
    }

    // Pixels of a rectangle (inclusive bounds) with the colour, and without it.
    int Count(int left, int top, int right, int bottom, std::uint32_t colour) {
        int n = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                n += At(x, y) == colour;
        return n;
    }

    // The order of these members matters: they are built from top to bottom, so the device comes
    // first, and settings exists before the engine and the exchanger that are built from it.
    device::testing::TestDevice dev;
    AppSettings settings;
    CalculatorEngine engine{settings.TaxRate};
    Exchanger exchanger{settings};
    DisplayPanel panel;
    HWND window = nullptr;
};

TEST_F(DisplayRendering, AttachSizesAndPlacesTheWindowFromTheSettings) {
    panel.Attach(window, &App.LargeSkin);
    RECT r;
    GetWindowRect(window, &r);
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(r.right - r.left, 160);
    EXPECT_EQ(r.bottom - r.top, 220);

    // The change of size keeps the bottom right corner. The large window ends at 20 + 160 = 180
    // and 30 + 220 = 250; the small one, 110 by 150, therefore starts at 180 - 110 = 70 and 250 -
    // 150 = 100, and this position goes back into the settings.
    panel.Attach(window, &App.SmallSkin);
    GetWindowRect(window, &r);
    EXPECT_EQ(r.left, 70);
    EXPECT_EQ(r.top, 100);
    EXPECT_EQ(r.right, 180);
    EXPECT_EQ(r.bottom, 250);
    EXPECT_EQ(settings.Left, 70);
    EXPECT_EQ(settings.Top, 100);
}

TEST_F(DisplayRendering, TwoPlusThreeShowsFiveWithTheEqualsMark) {
    panel.Attach(window, &App.LargeSkin);
    Keys({'2', '+', '3', '='});
    panel.PaintCalculatorDisplay(window);

    const SkinLayout& s = App.LargeSkin;
    // The number stands at the right of thirteen digit cells: cells 0 to 11 show the strip's
    // blank, its cell 10, and cell 12 shows the 5. The narrower point follows straight after the
    // last digit.
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(ShowsStripCell(10 * s.digitWidth, 0, s.digitWidth, s.digitHeight,
                                   s.digitX + i * s.digitWidth, s.digitY))
            << "blank cell " << i;
    EXPECT_TRUE(ShowsStripCell(5 * s.digitWidth, 0, s.digitWidth, s.digitHeight,
                               s.digitX + 12 * s.digitWidth, s.digitY));
    EXPECT_TRUE(ShowsStripCell(12 * s.digitWidth, 0, s.pointWidth, s.digitHeight,
                               s.digitX + 13 * s.digitWidth, s.digitY));
    EXPECT_TRUE(ShowsStripCell(2 * s.markWidth, s.markRow, s.markWidth, s.markHeight,
                               s.operatorMarkX, s.operatorMarkY));
    // No other mark: the memory and tax places show the background.
    std::uint32_t background = Strip(0, 0);
    // Count includes both bounds, so + 7 covers eight columns and eight rows, 64 pixels in all.
    EXPECT_EQ(Count(s.memoryMarkX, s.memoryMarkY, s.memoryMarkX + 7, s.memoryMarkY + 7, background),
              64);
    // From 8 pixels left of the tax mark's position to 63 right of it makes 72 columns, over eight
    // rows.
    EXPECT_EQ(Count(s.taxMarkX - 8, s.taxMarkY, s.taxMarkX + 63, s.taxMarkY + 7, background),
              72 * 8);
}

TEST_F(DisplayRendering, TheSmallSkinPlacesItsOwnCells) {
    settings.ScreenColor = 3;
    panel.Attach(window, &App.SmallSkin);
    Keys({'7', '*'});
    panel.PaintCalculatorDisplay(window);
    const SkinLayout& s = App.SmallSkin;
    // Each colour scheme has its own row of cells in the strip. Scheme 3 starts three row heights
    // down, and its marks lie markRow below that.
    int y0 = 3 * s.schemeRowHeight;
    EXPECT_TRUE(ShowsStripCell(7 * s.digitWidth, y0, s.digitWidth, s.digitHeight,
                               s.digitX + 12 * s.digitWidth, s.digitY));
    EXPECT_TRUE(ShowsStripCell(12 * s.digitWidth, y0, s.pointWidth, s.digitHeight,
                               s.digitX + 13 * s.digitWidth, s.digitY));
    EXPECT_TRUE(ShowsStripCell(5 * s.markWidth, y0 + s.markRow, s.markWidth, s.markHeight,
                               s.operatorMarkX, s.operatorMarkY));
    EXPECT_EQ(At(s.buttons[32].left + 1, s.buttons[32].top + 1), 0xF1F1F1u);

    // The exchanger's arrow: four columns in the 5 x 8 cell at (37, 16).
    exchanger.FromIndex = 0;
    // The panel stays attached while the mode changes, so the exchanger's display has to be
    // prepared before it can be painted.
    panel.exchangerMode = true;
    panel.PrepareExchangerDisplay();
    panel.PaintExchangerDisplay(window);
    std::uint32_t arrow = Rgb(panel.ArrowColour(panel.arrowPhase));
    // The arrow's left column is filled from row 16 to row 23 and its tip reaches column 40 at row
    // 19. The pixel above the tip and the one to its right already show the line's background.
    EXPECT_EQ(At(37, 16), arrow);
    EXPECT_EQ(At(37, 23), arrow);
    EXPECT_EQ(At(40, 19), arrow);
    EXPECT_EQ(At(40, 18), Rgb(panel.ExchangerSample(2)));
    EXPECT_EQ(At(41, 19), Rgb(panel.ExchangerSample(2)));
}

TEST_F(DisplayRendering, TheSchemeBackgroundFillsTheDisplayButNotItsCorners) {
    panel.Attach(window, &App.LargeSkin);
    panel.PaintCalculatorDisplay(window);
    const SkinButton& lcd = App.LargeSkin.buttons[32];
    // Taken while scheme 0 is shown. The same pixel must still have this colour after the change
    // to scheme 2, while the pixels one step inside the display turn yellow.
    std::uint32_t corner = At(lcd.left, lcd.top);

    settings.ScreenColor = 2;
    // The changed scheme is taken up by preparing the display again; the skin need not be attached
    // anew.
    panel.PrepareCalculatorDisplay();
    panel.PaintCalculatorDisplay(window);
    EXPECT_EQ(At(lcd.left + 1, lcd.top + 1), 0xFFFF00u);
    EXPECT_EQ(At(lcd.left, lcd.top), corner);
    EXPECT_EQ(At(lcd.right - 1, lcd.bottom - 1), 0xFFFF00u);
}

// The four colours of one exchanger line, written as red, green and blue from the highest byte
// down, to be compared with At.
struct LineColours {
    std::uint32_t amountBack, amountText, symbolBack, symbolText;
};

TEST_F(DisplayRendering, TheSourceLineHasItsOwnColoursAndTheArrow) {
    const LineColours source{0x3D97C1, 0xFFFFFF, 0x000000, 0xFFFF99};
    const LineColours other{0xBFDFCA, 0x000000, 0xFFFF00, 0x000000};
    // Each line takes its turn as the source, so both sets of colours are checked in both places,
    // along with the arrow's move from one line to the other.
    for (int from : {0, 1}) {
        SCOPED_TRACE(from);
        exchanger.FromIndex = from;
        DisplayNumber amount;
        amount.Parse(u"100");
        exchanger.SetSource(amount);
        panel.exchangerMode = true;
        panel.Attach(window, &App.LargeSkin);
        panel.PrepareExchangerDisplay();
        panel.PaintExchangerDisplay(window);

        for (int line : {0, 1}) {
            SCOPED_TRACE(line);
            const LineColours& c = line == from ? source : other;
            // The lines' areas begin at rows 21 and 41 and are 18 rows high, so top + 17 is the
            // last row of each.
            int top = line == 0 ? 21 : 41;
            // Away from the text and the arrow: the area colours.
            EXPECT_EQ(At(60, top), c.amountBack);
            EXPECT_EQ(At(151, top), c.amountBack);
            EXPECT_EQ(At(8, top), c.symbolBack);
            EXPECT_EQ(At(43, top + 17), c.symbolBack);
            // The texts are drawn in the line's colours.
            EXPECT_GT(Count(100, top, 151, top + 17, c.amountText), 5);
            EXPECT_GT(Count(8, top, 43, top + 17, c.symbolText), 5);
        }
        // The arrow: a triangle of six columns in the cell at (46, top + 3).
        int arrowTop = from == 0 ? 24 : 44;
        // The left column runs over twelve rows, arrowTop to arrowTop + 11, and the tip is in
        // column 51 at arrowTop + 5. The pixel above the tip and the columns on either side, 45
        // and 52, keep the amount's background.
        EXPECT_EQ(At(46, arrowTop), 0x000000u);
        EXPECT_EQ(At(46, arrowTop + 11), 0x000000u);
        EXPECT_EQ(At(51, arrowTop + 5), 0x000000u);
        EXPECT_EQ(At(51, arrowTop + 4), source.amountBack);
        EXPECT_EQ(At(52, arrowTop + 6), source.amountBack);
        EXPECT_EQ(At(45, arrowTop), source.amountBack);
        // The other line has no arrow.
        int otherTop = from == 0 ? 44 : 24;
        EXPECT_EQ(At(46, otherTop), other.amountBack);
        // EXC is lit: drawn from the pressed face.
        const SkinButton& exc = App.LargeSkin.buttons[31];
        for (int y = exc.top; y <= exc.bottom; ++y)
            for (int x = exc.left; x <= exc.right; ++x)
                ASSERT_EQ(At(x, y), Rgb(GetPixel(panel.pressedFaceDC, x, y)));
        // Releases the skin so that the next turn attaches it afresh with the other source line.
        panel.Release();
    }
}

TEST_F(DisplayRendering, TheArrowPulsesThroughNineColours) {
    panel.exchangerMode = true;
    exchanger.FromIndex = 0;
    panel.Attach(window, &App.LargeSkin);
    panel.PaintExchangerDisplay(window);
    // The colours for phases 0 to 8: black, up to 0x747474 at phase 4, and back down to black.
    // Phases 8 and 0 are both black, so the arrow stays black for two ticks when the cycle starts
    // over.
    const std::uint32_t expected[9] = {0x000000, 0x454545, 0x545454, 0x646464, 0x747474,
                                       0x646464, 0x545454, 0x454545, 0x000000};
    for (int tick = 1; tick <= 9; ++tick) {
        panel.AdvanceSourceArrow(window);
        // The ninth tick gives 9 % 9 = 0, the starting phase again. Two pixels are read, the top
        // of the left column and one further inside, to show that the change reaches beyond the
        // edge.
        EXPECT_EQ(At(46, 24), expected[tick % 9]) << tick;
        EXPECT_EQ(At(48, 30), expected[tick % 9]) << tick;
    }
    EXPECT_EQ(panel.arrowPhase, 0);
}

TEST_F(DisplayRendering, AnAmountTooLongShowsTooLongInItsLinesColour) {
    // Twelve nines in the cheapest currency do not fit the dearest one.
    int cheapest = 0, dearest = 0;
    // Finds the currencies with the lowest and the highest DollarRate in the present table, so the
    // test names no currency by index. Among equal rates the earlier one stays.
    for (int i = 0; i < settings.Currencies.Count; ++i) {
        if (settings.DollarRate(i) < settings.DollarRate(cheapest))
            cheapest = i;
        if (settings.DollarRate(i) > settings.DollarRate(dearest))
            dearest = i;
    }
    settings.IndexCurrency1 = cheapest;
    settings.IndexCurrency2 = dearest;
    panel.exchangerMode = true;
    exchanger.FromIndex = 0;
    exchanger.Amounts[0].Parse(u"999999999999");
    panel.Attach(window, &App.LargeSkin);
    panel.PaintExchangerDisplay(window);
    EXPECT_EQ(exchanger.TargetText(), u"Too Long");
    // Looks at the right part of the second line, rows 41 to 58, for the black text of the line
    // that is not the source.
    EXPECT_GT(Count(90, 41, 151, 58, 0x000000), 20);
}

TEST_F(DisplayRendering, TheCalculatorShowsEXCUnlitAgain) {
    panel.exchangerMode = true;
    panel.Attach(window, &App.LargeSkin);
    // Painting the exchanger first lights EXC; without this step the comparison below could not
    // show that the calculator's paint puts the light out.
    panel.PaintExchangerDisplay(window);
    panel.exchangerMode = false;
    panel.PaintCalculatorDisplay(window);
    const SkinButton& exc = App.LargeSkin.buttons[31];
    for (int y = exc.top; y <= exc.bottom; ++y)
        for (int x = exc.left; x <= exc.right; ++x)
            ASSERT_EQ(At(x, y), Rgb(GetPixel(panel.faceDC, x, y)));
}

TEST_F(DisplayRendering, AKeyFollowsThePenAndGivesItsCodeOnlyOnRelease) {
    panel.Attach(window, &App.LargeSkin);
    panel.PaintCalculatorDisplay(window);
    const SkinButton& five = App.LargeSkin.buttons[5];
    int cx = (five.left + five.right) / 2, cy = (five.top + five.bottom) / 2;
    auto showsFace = [&](HDC face) {
        dev.Pump();
        for (int y = five.top; y <= five.bottom; ++y)
            for (int x = five.left; x <= five.right; ++x)
                if (At(x, y) != Rgb(GetPixel(face, x, y)))
                    return false;
        return true;
    };
    ASSERT_TRUE(panel.PressButton(window, cx, cy));
    panel.Present(window);
    EXPECT_TRUE(showsFace(panel.pressedFaceDC));
    // The point (0, 0) is off the key. The press is still being tracked, so the call returns true,
    // but the key is drawn up again.
    EXPECT_TRUE(panel.TrackButton(window, 0, 0));
    panel.Present(window);
    EXPECT_TRUE(showsFace(panel.faceDC));
    // Starts at a value that is no key code, so the 0 expected below must have been written by
    // ReleaseButton. The return value says that a press ended; the code says whether it ended on
    // the key.
    std::int32_t code = -1;
    EXPECT_TRUE(panel.ReleaseButton(window, 0, 0, code));
    EXPECT_EQ(code, 0);

    ASSERT_TRUE(panel.PressButton(window, cx, cy));
    // Sliding off the key and back before letting go still counts as a press of it.
    panel.TrackButton(window, 0, 0);
    panel.TrackButton(window, cx, cy);
    EXPECT_TRUE(panel.ReleaseButton(window, cx, cy, code));
    EXPECT_EQ(code, '5');
    panel.Present(window);
    EXPECT_TRUE(showsFace(panel.faceDC));
    // With no press left to end, the call returns false and sets code back to 0, so the earlier
    // '5' cannot be taken for a second press.
    EXPECT_FALSE(panel.ReleaseButton(window, cx, cy, code));
    EXPECT_EQ(code, 0);
}

TEST_F(DisplayRendering, RegionsAreHeldUntilReleasedOnce) {
    panel.Attach(window, &App.LargeSkin);
    // The 7 shows that a press which meets no region leaves the variable untouched.
    std::int32_t region = 7;
    EXPECT_FALSE(panel.PressRegion(7, 20, region)); // on the display, between the areas
    EXPECT_EQ(region, 7);
    EXPECT_TRUE(panel.PressRegion(20, 50, region));
    EXPECT_EQ(region, 3);
    // The press began in region 3 and ends over another area: the release is still reported, but
    // with -1 in place of a region.
    EXPECT_TRUE(panel.ReleaseRegion(100, 50, region)); // left the held area
    EXPECT_EQ(region, -1);
    EXPECT_TRUE(panel.PressRegion(100, 30, region));
    EXPECT_EQ(region, 0);
    EXPECT_TRUE(panel.ReleaseRegion(101, 31, region));
    EXPECT_EQ(region, 0);
    // The hold ended with the release before, so a second one at the same point returns false and
    // gives -1.
    EXPECT_FALSE(panel.ReleaseRegion(101, 31, region));
    EXPECT_EQ(region, -1);
}

} // namespace
