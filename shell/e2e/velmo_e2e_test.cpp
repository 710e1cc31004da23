// The calculator as a person uses it: the real Velmo program on a headless
// device, driven by the stylus and watched through screenshots, the window
// list, the clipboard and the settings file it leaves behind.

#include "velmo_session.h"

#include "common/messages.h"
#include "display/display_panel.h"
#include "display/skin_tables.h"
#include "engine/display_number.h"
#include "platform/windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <signal.h>
#include <vector>

namespace velmo_e2e {
namespace {

using std::chrono::milliseconds;

// Key indexes of the button tables.
constexpr int Key0 = 0, Key1 = 1, Key2 = 2, Key3 = 3, Key5 = 5, Key7 = 7;
constexpr int KeyEquals = 11, KeyPlus = 12, KeyMinus = 13, KeyClear = 18;
constexpr int KeySize = 28, KeyClose = 29, KeyExc = 31;

class Velmo : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(session.Open(&error)) << error;
        auto strip = LoadArtwork(148);
        ASSERT_TRUE(strip) << "the large glyph strip was not painted";
        largeStrip = *strip;
    }

    // A settings file that starts the calculator in a known state.
    void StartWith(int screenColor, int fromIndex, int currency1 = 0, int currency2 = 1) {
        SavedState state;
        state.settings.ShowIcon = 0;
        state.settings.ScreenColor = screenColor;
        state.settings.IndexCurrency1 = currency1;
        state.settings.IndexCurrency2 = currency2;
        state.exchanger.FromIndex = fromIndex;
        ASSERT_TRUE(session.WriteSettings(state));
        ASSERT_TRUE(session.Start());
    }

    // Whether the screen shows the strip's rectangle at a window point.
    ::testing::AssertionResult ShowsStripCell(const automation::Picture& screen, int sx, int sy,
                                              int w, int h, int x, int y) {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                if (session.Pixel(screen, x + i, y + j) != largeStrip.At(sx + i, sy + j))
                    return ::testing::AssertionFailure()
                           << "window pixel (" << x + i << ", " << y + j << ") is not strip pixel ("
                           << sx + i << ", " << sy + j << ")";
        return ::testing::AssertionSuccess();
    }

    int CountColour(const automation::Picture& screen, int left, int top, int right, int bottom,
                    std::uint32_t colour) {
        int n = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                n += session.Pixel(screen, x, y) == colour;
        return n;
    }

    VelmoSession session;
    Bitmap largeStrip;
};

TEST_F(Velmo, TwoPlusThreeShowsFiveWithTheEqualsMark) {
    ASSERT_TRUE(session.Start());
    for (int key : {Key2, KeyPlus, Key3, KeyEquals})
        session.TapKey(key);

    // The first start keeps the default scheme, "Indigo Blue": band 1.
    const SkinMetrics& m = LargeSkinDefinition.metrics;
    int y0 = 1 * m.schemeRowHeight;
    automation::Picture screen = session.ScreenWhen([&](const automation::Picture& p) {
        return ShowsStripCell(p, 2 * m.markWidth, y0 + m.markRow, m.markWidth, m.markHeight,
                              m.operatorMarkX, m.operatorMarkY) &&
               ShowsStripCell(p, 5 * m.digitWidth, y0, m.digitWidth, m.digitHeight,
                              m.digitX + 12 * m.digitWidth, m.digitY);
    });
    for (int cell = 0; cell < 12; ++cell)
        EXPECT_TRUE(ShowsStripCell(screen, 10 * m.digitWidth, y0, m.digitWidth, m.digitHeight,
                                   m.digitX + cell * m.digitWidth, m.digitY))
            << "cell " << cell << " should be blank";
    EXPECT_TRUE(ShowsStripCell(screen, 5 * m.digitWidth, y0, m.digitWidth, m.digitHeight,
                               m.digitX + 12 * m.digitWidth, m.digitY));
    EXPECT_TRUE(ShowsStripCell(screen, 12 * m.digitWidth, y0, m.pointWidth, m.digitHeight,
                               m.digitX + 13 * m.digitWidth, m.digitY));
    EXPECT_TRUE(ShowsStripCell(screen, 2 * m.markWidth, y0 + m.markRow, m.markWidth, m.markHeight,
                               m.operatorMarkX, m.operatorMarkY));
    // And not the 2 or the 3 that were typed.
    EXPECT_FALSE(ShowsStripCell(screen, 3 * m.digitWidth, y0, m.digitWidth, m.digitHeight,
                                m.digitX + 12 * m.digitWidth, m.digitY));
}

// The arrow changes colour while it is shown, so a screenshot may catch it in any of these; tests
// ask for membership and not for one value.
constexpr std::uint32_t ArrowColours[] = {0x000000, 0x454545, 0x545454, 0x646464, 0x747474};

bool IsArrowColour(std::uint32_t c) {
    for (std::uint32_t a : ArrowColours)
        if (c == a)
            return true;
    return false;
}

TEST_F(Velmo, TheExchangerMarksItsSourceLineAndATapMovesIt) {
    StartWith(0 /* LCD Classic */, 0);
    session.TapKey(KeyExc);

    for (int source : {0, 1}) {
        SCOPED_TRACE(source);
        if (source == 1)
            session.Tap(100, 50); // line 1's amount
        int sourceTop = source == 0 ? 21 : 41;
        automation::Picture screen = session.ScreenWhen([&](const automation::Picture& p) {
            return session.Pixel(p, 60, sourceTop) == SourceLine.amountBack;
        });
        for (int line : {0, 1}) {
            SCOPED_TRACE(line);
            const Line& c = line == source ? SourceLine : OtherLine;
            int top = line == 0 ? 21 : 41;
            EXPECT_EQ(session.Pixel(screen, 60, top), c.amountBack);
            EXPECT_EQ(session.Pixel(screen, 151, top + 17), c.amountBack);
            EXPECT_EQ(session.Pixel(screen, 8, top), c.symbolBack);
            EXPECT_EQ(session.Pixel(screen, 43, top + 17), c.symbolBack);
            EXPECT_GT(CountColour(screen, 100, top, 151, top + 17, c.amountText), 5);
            EXPECT_GT(CountColour(screen, 8, top, 43, top + 17, c.symbolText), 5);
        }
        int arrowTop = source == 0 ? 24 : 44;
        int otherTop = source == 0 ? 44 : 24;
        EXPECT_TRUE(IsArrowColour(session.Pixel(screen, 46, arrowTop)));
        EXPECT_TRUE(IsArrowColour(session.Pixel(screen, 51, arrowTop + 5)));
        EXPECT_EQ(session.Pixel(screen, 52, arrowTop + 5), SourceLine.amountBack);
        EXPECT_EQ(session.Pixel(screen, 46, otherTop), OtherLine.amountBack);
    }

    // The arrow pulses on its own: within a second it takes several colours.
    RECT r = session.CalculatorRect();
    std::vector<std::uint32_t> seen;
    for (int i = 0; i < 20; ++i) {
        auto p = session.device().Pixel(r.left + 46, r.top + 44);
        ASSERT_TRUE(p);
        EXPECT_TRUE(IsArrowColour(*p));
        if (std::find(seen.begin(), seen.end(), *p) == seen.end())
            seen.push_back(*p);
        session.Sleep(50); // the pace of looking over the second, not a wait for a state
    }
    EXPECT_GE(seen.size(), 4u);
}

TEST_F(Velmo, AHundredMarksAreFiftyOneEuroThirteen) {
    // DEM over EUR, typing into the mark line.
    AppSettings defaults;
    int dem = defaults.FindByCountry(u"Germany");
    int eur = defaults.FindByCountry(u"Euro Union");
    ASSERT_LT(dem, defaults.Currencies.Count);
    StartWith(0, 0, dem, eur);
    session.TapKey(KeyExc);
    for (int key : {Key1, Key0, Key0})
        session.TapKey(key);
    const RECT line1{44, 41, 151, 58};
    std::vector<std::uint32_t> expected =
        RenderAmount(u"51.13", line1, OtherLine.amountBack, OtherLine.amountText);
    std::vector<std::uint32_t> shown;
    session.ScreenWhen([&](const automation::Picture& p) {
        shown.clear();
        for (int y = line1.top; y <= line1.bottom; ++y)
            for (int x = line1.left; x <= line1.right; ++x)
                shown.push_back(session.Pixel(p, x, y));
        return shown == expected;
    });
    EXPECT_EQ(shown, expected) << "line 1 does not show 51.13";
    EXPECT_GT(std::count(expected.begin(), expected.end(), OtherLine.amountText), 20);

    ASSERT_TRUE(session.LongPressMenu(100, 50, 0));
    EXPECT_EQ(session.WaitClipboard(u"51.13"), u"51.13");
    ASSERT_TRUE(session.LongPressMenu(100, 30, 0));
    EXPECT_EQ(session.WaitClipboard(u"100"), u"100");
}

TEST_F(Velmo, PastingIntoLineOneMakesItTheSource) {
    StartWith(0, 0);
    session.TapKey(KeyExc);
    ASSERT_TRUE(session.device().SetClipboard(u"250"));
    ASSERT_TRUE(session.LongPressMenu(100, 50, 1));
    automation::Picture screen = session.ScreenWhen([&](const automation::Picture& p) {
        return session.Pixel(p, 60, 41) == SourceLine.amountBack;
    });
    EXPECT_EQ(session.Pixel(screen, 60, 41), SourceLine.amountBack);
    EXPECT_EQ(session.Pixel(screen, 60, 21), OtherLine.amountBack);

    // Line 0 shows 250 of line 1's currency converted.
    AppSettings settings;
    Exchanger expected(settings);
    expected.FromIndex = 1;
    DisplayNumber amount;
    amount.Parse(u"250");
    expected.SetSource(amount);
    ASSERT_TRUE(session.LongPressMenu(100, 30, 0));
    EXPECT_EQ(session.WaitClipboard(expected.TargetText()), expected.TargetText());
    ASSERT_TRUE(session.device().SetClipboard(u"nothing"));
    ASSERT_TRUE(session.LongPressMenu(100, 50, 0));
    EXPECT_EQ(session.WaitClipboard(u"250"), u"250");
}

TEST_F(Velmo, ThePressOnTheExchangerDisplayNeverDragsAndATapOnASymbolSelectsItsLine) {
    StartWith(0, 0);
    session.TapKey(KeyExc);
    RECT before = session.CalculatorRect();

    // Pressed on line 1, moved off it and lifted early: neither a drag nor a tap.
    session.Press(100, 50);
    session.Move(60, 120);
    session.WaitDrawn(); // the program has had the press and the move, and drawn what they made
    session.Release(60, 120);
    automation::Picture screen = session.Screen();
    RECT after = session.CalculatorRect();
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(session.Pixel(screen, 60, 21), SourceLine.amountBack);

    // A tap on line 1's symbol makes line 1 the source.
    session.Tap(20, 50);
    screen = session.ScreenWhen([&](const automation::Picture& p) {
        return session.Pixel(p, 60, 41) == SourceLine.amountBack;
    });
    EXPECT_EQ(session.Pixel(screen, 60, 41), SourceLine.amountBack);
    EXPECT_EQ(session.Pixel(screen, 8, 41), SourceLine.symbolBack);
    EXPECT_EQ(session.Pixel(screen, 60, 21), OtherLine.amountBack);
}

TEST_F(Velmo, TheExchangerTakesTheDisplayedNumberAndGivesBackItsConversion) {
    StartWith(0, 1);
    for (int key : {Key1, Key2, 10 /* point */, Key5})
        session.TapKey(key);
    session.TapKey(KeyExc);
    ASSERT_TRUE(session.LongPressMenu(100, 50, 0));
    EXPECT_EQ(session.WaitClipboard(u"12.5"), u"12.5");

    AppSettings settings;
    Exchanger expected(settings);
    expected.FromIndex = 1;
    DisplayNumber amount;
    amount.Parse(u"12.5");
    expected.SetSource(amount);
    session.TapKey(KeyExc);
    ASSERT_TRUE(session.device().SetClipboard(u"nothing"));
    ASSERT_TRUE(session.LongPressMenu(100, 40, 0));
    EXPECT_EQ(session.WaitClipboard(expected.TargetText()), expected.TargetText());
}

TEST_F(Velmo, FrontOrResizeFromOutsideOnlyBringsTheCalculatorForward) {
    ASSERT_TRUE(session.Start());
    auto calculator = session.Calculator();
    ASSERT_TRUE(calculator);
    // The close question takes the foreground.
    session.TapKey(KeyClose);
    ASSERT_TRUE(session.device().WaitWindow(u"Dialog", u"Velmo", automation::WindowState::Visible,
                                            milliseconds(3000)));
    ASSERT_TRUE(session.device().Post(calculator->hwnd, UM_FRONT_OR_RESIZE, 0, 0));
    session.device().Key(0x1B);
    ASSERT_TRUE(session.device().WaitWindow(u"Dialog", u"Velmo", automation::WindowState::Gone,
                                            milliseconds(3000)));
    // The program takes its messages in order: the post was handled before
    // the key that closed the question.
    RECT r = session.CalculatorRect();
    EXPECT_EQ(r.right - r.left, 160);
    // In front now: the same message switches the size.
    ASSERT_TRUE(session.device().Post(calculator->hwnd, UM_FRONT_OR_RESIZE, 0, 0));
    r = session.RectWhenWidth(110);
    EXPECT_EQ(r.right - r.left, 110);
    EXPECT_EQ(r.right, 238);
    EXPECT_EQ(r.bottom, 292);
}

TEST_F(Velmo, CopyOfANegativeResultHasItsMinusSign) {
    ASSERT_TRUE(session.Start());
    for (int key : {Key2, KeyMinus, Key7, KeyEquals})
        session.TapKey(key);
    ASSERT_TRUE(session.LongPressMenu(100, 40, 0));
    EXPECT_EQ(session.WaitClipboard(u"-5"), u"-5");

    // Paste puts it back as a fresh entry.
    session.TapKey(KeyClear);
    session.TapKey(KeyClear);
    const RECT display{0, 20, 150, 60};
    const std::vector<std::uint32_t> cleared = session.Area(session.Screen(), display);
    ASSERT_TRUE(session.device().SetClipboard(u"1234.5"));
    ASSERT_TRUE(session.LongPressMenu(100, 40, 1));
    // The paste has read the clipboard once the display shows another number.
    session.ScreenWhen(
        [&](const automation::Picture& p) { return session.Area(p, display) != cleared; });
    ASSERT_TRUE(session.device().SetClipboard(u"nothing"));
    ASSERT_TRUE(session.LongPressMenu(100, 40, 0));
    EXPECT_EQ(session.WaitClipboard(u"1234.5"), u"1234.5");
}

TEST_F(Velmo, DraggingHasADeadZoneAndKeepsTheWindowInReach) {
    ASSERT_TRUE(session.Start());
    RECT start = session.CalculatorRect();
    ASSERT_EQ(start.left, 78);
    ASSERT_EQ(start.top, 72);

    // Off the keys and the display: the face beside the keypad.
    POINT at = session.DragBy(155, 120, 3, 0, false);
    EXPECT_EQ(at.x, 78);
    EXPECT_EQ(at.y, 72);
    at = session.DragBy(155, 120, 4, 0);
    EXPECT_EQ(at.x, 82);
    EXPECT_EQ(at.y, 72);

    // A press on a key never drags.
    at = session.DragBy(62, 179, -30, 0, false);
    EXPECT_EQ(at.x, 82);

    // Far left, up, right and down.
    at = session.DragBy(155, 120, -82 - 155, 0);
    EXPECT_EQ(at.x, -125);
    at = session.DragBy(155, 200, 0, -72 - 200);
    EXPECT_EQ(at.y, -185);
    at = session.DragBy(155, 210, 239 - (-125 + 155), 0);
    at = session.DragBy(5, 210, 239 - (at.x + 5), 0);
    EXPECT_EQ(at.x, 205);
    at = session.DragBy(5, 210, 0, 319 - (at.y + 210));
    at = session.DragBy(5, 5, 0, 319 - (at.y + 5));
    EXPECT_EQ(at.y, 285);
}

// A window point to press and whether it lies inside the shape of the given key. A point can be
// inside the key's rectangle and still miss.
struct HitPoint {
    int key;
    int x, y;
    bool hits;
};

TEST_F(Velmo, APressShowsTheKeyPressedExactlyWhereItsShapeIs) {
    auto face = LoadArtwork(104);
    auto pressed = LoadArtwork(141);
    ASSERT_TRUE(face && pressed);
    for (int key : {KeyMinus, 24, KeyPlus}) {
        const SkinTableEntry& e = LargeSkinDefinition.buttons[key];
        int differ = 0;
        for (int y = e.y; y < e.y + (e.h < 0 ? -e.h : e.h); ++y)
            for (int x = e.x; x < e.x + (e.w < 0 ? -e.w : e.w); ++x)
                differ += face->At(x, y) != pressed->At(x, y);
        ASSERT_GT(differ, 20) << "key " << key << " looks the same pressed";
    }
    ASSERT_TRUE(session.Start());
    const HitPoint points[] = {
        // The minus key, an ellipse.
        {KeyMinus, 121, 145, false},
        {KeyMinus, 136, 155, true},
        {KeyMinus, 121, 155, true},
        {KeyMinus, 126, 148, true},
        {KeyMinus, 126, 147, false},
        {KeyMinus, 150, 154, true},
        {KeyMinus, 136, 145, true},
        {KeyMinus, 136, 164, true},
        // Set, with rounded ends.
        {24, 10, 73, true},
        {24, 10, 72, false},
        {24, 39, 73, true},
        {24, 14, 68, true},
        // The tall plus key, rounded at top and bottom.
        {KeyPlus, 121, 178, false},
        {KeyPlus, 121, 179, true},
        {KeyPlus, 121, 202, true},
        {KeyPlus, 121, 203, false},
        {KeyPlus, 136, 169, true},
        {KeyPlus, 136, 212, true},
        {KeyPlus, 125, 171, false},
        {KeyPlus, 125, 172, true},
    };
    for (const HitPoint& p : points) {
        SCOPED_TRACE(testing::Message() << "key " << p.key << " at " << p.x << ", " << p.y);
        session.Press(p.x, p.y);
        const SkinTableEntry& e = LargeSkinDefinition.buttons[p.key];
        int w = e.w < 0 ? -e.w : e.w, h = e.h < 0 ? -e.h : e.h;
        const Bitmap& look = p.hits ? *pressed : *face;
        int wrong = 0;
        auto count = [&](const automation::Picture& screen) {
            wrong = 0;
            for (int y = e.y; y < e.y + h; ++y)
                for (int x = e.x; x < e.x + w; ++x)
                    wrong += session.Pixel(screen, x, y) != look.At(x, y);
            return wrong == 0;
        };
        // A miss must stay unpressed: the program has drawn what the press made it draw.
        if (!p.hits)
            session.WaitDrawn();
        session.ScreenWhen(count);
        EXPECT_EQ(wrong, 0) << (p.hits ? "not drawn pressed" : "drawn pressed");
        if (p.key == 24 && p.hits) {
            // Released on it, Set would open the settings window over the face;
            // released off it, it gives no key.
            session.Move(p.x, p.y + 40);
            session.Release(p.x, p.y + 40);
        } else {
            session.Release(p.x, p.y);
        }
    }
    // None of the misses dragged the window.
    RECT r = session.CalculatorRect();
    EXPECT_EQ(r.left, 78);
    EXPECT_EQ(r.top, 72);
}

TEST_F(Velmo, AKeyReleasedOffItGivesNoKey) {
    ASSERT_TRUE(session.Start());
    session.TapKey(Key7);
    const SkinTableEntry& five = LargeSkinDefinition.buttons[Key5];
    session.Press(five.x + 15, five.y + 10);
    session.Move(five.x + 15, five.y + 40);
    session.Release(five.x + 15, five.y + 40);
    // The window stayed, and the display still shows the 7 alone.
    RECT r = session.CalculatorRect();
    EXPECT_EQ(r.left, 78);
    EXPECT_EQ(r.top, 72);
    ASSERT_TRUE(session.LongPressMenu(100, 40, 0));
    EXPECT_EQ(session.WaitClipboard(u"7"), u"7");
}

TEST_F(Velmo, ALongPressOnTheDisplayOpensTheMenuAtThePen) {
    ASSERT_TRUE(session.Start());
    RECT r = session.CalculatorRect();
    session.Press(100, 40);
    std::optional<automation::WindowEntry> menu;
    ASSERT_TRUE(session.device().WaitWindow(u"ce_PopupMenu", std::nullopt,
                                            automation::WindowState::Visible, milliseconds(3000),
                                            &menu));
    EXPECT_EQ(menu->rect.right, r.left + 100);
    EXPECT_EQ(menu->rect.bottom, r.top + 40);
    // The window did not move while the pen was held.
    EXPECT_EQ(session.CalculatorRect().left, r.left);
    session.Release(100, 40);
    session.device().Tap(5, 200); // outside: closes it without a choice
    EXPECT_TRUE(session.device().WaitWindow(u"ce_PopupMenu", std::nullopt,
                                            automation::WindowState::Gone, milliseconds(3000)));
}

TEST_F(Velmo, SizeSwitchingKeepsTheBottomRightCorner) {
    ASSERT_TRUE(session.Start());
    session.TapKey(KeySize);
    RECT small = session.RectWhenWidth(110);
    EXPECT_EQ(small.left, 238 - 110);
    EXPECT_EQ(small.top, 292 - 150);
    EXPECT_EQ(small.right, 238);
    EXPECT_EQ(small.bottom, 292);
    session.TapKey(KeySize, false);
    RECT large = session.RectWhenWidth(160);
    EXPECT_EQ(large.left, 78);
    EXPECT_EQ(large.top, 72);
    EXPECT_EQ(large.right - large.left, 160);
}

TEST_F(Velmo, ClosingWritesTheSettingsAndTheNextStartResetsTheView) {
    SavedState before;
    before.settings.ShowIcon = 0;
    before.settings.ScreenColor = 3;
    before.settings.Size = 2;
    before.settings.Left = 10;
    before.settings.Top = 20;
    CurrencyRecord extra;
    SetField(extra.Country, u"Testland");
    SetField(extra.Currency, u"Test");
    SetField(extra.Symbol, u"TST");
    extra.Rate = 3.5;
    extra.Decimals = 2;
    ASSERT_TRUE(before.settings.Append(extra));
    ASSERT_TRUE(session.WriteSettings(before));

    ASSERT_TRUE(session.Start());
    RECT r = session.CalculatorRect();
    EXPECT_EQ(r.left, 78);
    EXPECT_EQ(r.top, 72);
    EXPECT_EQ(r.right - r.left, 160);
    EXPECT_EQ(r.bottom - r.top, 220);

    // Move it and make it small, then close with the close key and confirm.
    session.TapKey(KeySize);
    ASSERT_EQ(session.RectWhenWidth(110).right, 238);
    session.TapKey(KeyClose, false);
    ASSERT_TRUE(session.device().WaitWindow(u"Dialog", u"Velmo", automation::WindowState::Visible,
                                            milliseconds(3000)));
    session.device().Key(0x0D); // RETURN: the default button, OK
    EXPECT_TRUE(session.WaitGone(milliseconds(5000)));

    SavedState after;
    ASSERT_TRUE(session.ReadSettings(after));
    EXPECT_EQ(after.settings.ShowIcon, 0);
    EXPECT_EQ(after.settings.ScreenColor, 3);
    EXPECT_EQ(after.settings.Size, 2);
    EXPECT_EQ(after.settings.Left, 238 - 110);
    EXPECT_EQ(after.settings.Top, 292 - 150);
    EXPECT_EQ(after.settings.Currencies.Count, before.settings.Currencies.Count);
    EXPECT_EQ(after.settings.FindByCountry(u"Testland"), before.settings.Currencies.Count - 1);

    // The second start shows the large skin at its home again.
    ASSERT_TRUE(session.Start());
    r = session.CalculatorRect();
    EXPECT_EQ(r.left, 78);
    EXPECT_EQ(r.top, 72);
    EXPECT_EQ(r.right - r.left, 160);
}

TEST_F(Velmo, AMissingLauncherLeavesTheIconOptionOffAfterClose) {
    SavedState before;
    before.settings.ShowIcon = 1;
    ASSERT_TRUE(session.WriteSettings(before));
    ASSERT_TRUE(session.Start());
    auto calculator = session.Calculator();
    ASSERT_TRUE(calculator);
    EXPECT_TRUE(calculator->visible);
    // With the icon option now off, the close key asks first; a close from
    // outside goes straight through.
    ASSERT_TRUE(session.device().Post(calculator->hwnd, 0x0010 /* WM_CLOSE */, 0, 0));
    EXPECT_TRUE(session.WaitGone(milliseconds(5000)));
    SavedState after;
    ASSERT_TRUE(session.ReadSettings(after));
    EXPECT_EQ(after.settings.ShowIcon, 0);
}

// A program outlives no device: when its device dies it is told once and ends.
TEST_F(Velmo, ItEndsWhenItsDeviceDies) {
    StartWith(1, 0);
    ASSERT_EQ(::kill(session.devicePid(), SIGKILL), 0);
    EXPECT_EQ(session.WaitExit(session.pid(), milliseconds(5000)), 0);
}

TEST_F(Velmo, ASecondCopyBringsTheFirstToTheFrontAndEnds) {
    ASSERT_TRUE(session.Start());
    auto first = session.Calculator();
    ASSERT_TRUE(first);
    // Cancel on the close question keeps everything.
    session.TapKey(KeyClose);
    ASSERT_TRUE(session.device().WaitWindow(u"Dialog", u"Velmo", automation::WindowState::Visible,
                                            milliseconds(3000)));
    session.device().Key(0x1B); // ESCAPE: Cancel
    ASSERT_TRUE(session.device().WaitWindow(u"Dialog", u"Velmo", automation::WindowState::Gone,
                                            milliseconds(3000)));

    pid_t second = session.Spawn();
    EXPECT_EQ(session.WaitExit(second, milliseconds(5000)), 0);
    int calculators = 0;
    for (const automation::WindowEntry& w : session.device().Windows())
        if (w.className == u"VELMO_CALCULATOR") {
            ++calculators;
            EXPECT_EQ(w.hwnd, first->hwnd);
            EXPECT_TRUE(w.foreground);
        }
    EXPECT_EQ(calculators, 1);
}

} // namespace
} // namespace velmo_e2e
