// The currency picker as a person uses it: the real Velmo on a headless
// device, a long press on an exchanger symbol, the popup's place and rows on
// the screen, a tap that chooses, a tap beside it that does not, and the
// settings file written at the close.

#include "velmo_session.h"

#include "display/skin_tables.h"
#include "platform/windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace velmo_e2e {
namespace {

using std::chrono::milliseconds;

constexpr int KeyOne = 1, KeyZero = 0, KeyClose = 29, KeyExc = 31;
constexpr int SymbolArea0 = 35;
constexpr std::uint32_t WindowColour = 0xFFFFFF;
constexpr std::uint32_t ShadedColour = 0xF7F8F3;
constexpr std::uint32_t EuroZoneColour = 0x376EA5;
constexpr std::uint32_t CaptionColour = 0x000080; // the handheld's active caption

struct Area {
    int left, top, right, bottom; // window pixels, inclusive
};

Area SymbolArea(int line) {
    const SkinTableEntry& e = LargeSkinDefinition.buttons[SymbolArea0 + line];
    return {e.x, e.y, e.x + e.w - 1, e.y + e.h - 1};
}

Area AmountArea(int line) {
    const SkinTableEntry& e = LargeSkinDefinition.buttons[SkinFirstExchangerArea + line];
    return {e.x, e.y, e.x + e.w - 1, e.y + e.h - 1};
}

// The default table's countries in the order the picker lists them.
std::vector<CurrencyRecord> SortedDefaults() {
    AppSettings defaults;
    std::vector<CurrencyRecord> rows(defaults.Currencies.Rows,
                                     defaults.Currencies.Rows + defaults.Currencies.Count);
    std::stable_sort(rows.begin(), rows.end(),
                     [](const CurrencyRecord& a, const CurrencyRecord& b) {
                         return lstrcmpiW(a.Country, b.Country) < 0;
                     });
    return rows;
}

class Picker : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(session.Open(&error)) << error;
    }

    void StartWith(int currency1, int currency2) {
        SavedState state;
        state.settings.ShowIcon = 0;
        state.settings.IndexCurrency1 = currency1;
        state.settings.IndexCurrency2 = currency2;
        ASSERT_TRUE(session.WriteSettings(state));
        ASSERT_TRUE(session.Start());
    }

    // 100 on the calculator, then the exchanger with it.
    void ExchangeAHundred() {
        session.TapKey(KeyOne);
        session.TapKey(KeyZero);
        session.TapKey(KeyZero);
        session.TapKey(KeyExc);
    }

    // Holds the pen on a line's symbol until the popup shows; its rectangle.
    std::optional<automation::WindowEntry> OpenPicker(int line) {
        Area a = SymbolArea(line);
        int x = (a.left + a.right) / 2, y = (a.top + a.bottom) / 2;
        session.Press(x, y);
        std::optional<automation::WindowEntry> popup;
        bool shown = session.device().WaitWindow(u"Dialog", std::u16string(),
                                                 automation::WindowState::Visible,
                                                 milliseconds(3000), &popup);
        session.Release(x, y);
        if (!shown)
            return std::nullopt;
        return popup;
    }

    bool WaitPopupGone() {
        return session.device().WaitWindow(u"Dialog", std::u16string(),
                                           automation::WindowState::Gone, milliseconds(3000));
    }

    // Closes with the close key and its question's OK, and reads what was written.
    void CloseAndRead(SavedState& after) {
        session.TapKey(KeyClose);
        ASSERT_TRUE(session.device().WaitWindow(
            u"Dialog", u"Velmo", automation::WindowState::Visible, milliseconds(3000)));
        session.device().Key(0x0D);
        ASSERT_TRUE(session.WaitGone(milliseconds(5000)));
        ASSERT_TRUE(session.ReadSettings(after));
    }

    // The rows of the popup on the screen: the top of each, where the row
    // colour changes in a column of the country cell that text never reaches
    // (the cell's last pixels, which its text keeps clear of).
    std::vector<int> RowTops(const automation::Picture& screen, const RECT& popup) {
        std::vector<int> tops;
        int x = popup.left + 1 + 83;
        std::uint32_t previous = 0xFFFFFFFFu;
        for (int y = popup.top + 1; y < popup.bottom - 1; ++y) {
            std::uint32_t p = screen.pixels[std::size_t(y) * screen.width + x];
            if (p != WindowColour && p != ShadedColour && p != CaptionColour)
                continue;
            if (p != previous)
                tops.push_back(y);
            previous = p;
        }
        return tops;
    }
    std::uint32_t RowColour(const automation::Picture& screen, const RECT& popup, int top) {
        return screen.pixels[std::size_t(top + 2) * screen.width + popup.left + 1 + 83];
    }

    int Count(const automation::Picture& screen, int left, int top, int right, int bottom,
              std::uint32_t colour) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                n += screen.pixels[std::size_t(y) * screen.width + x] == colour;
        return n;
    }

    std::vector<std::uint32_t> AreaPixels(const automation::Picture& screen, const Area& a) {
        std::vector<std::uint32_t> out;
        for (int y = a.top; y <= a.bottom; ++y)
            for (int x = a.left; x <= a.right; ++x)
                out.push_back(session.Pixel(screen, x, y));
        return out;
    }

    VelmoSession session;
};

TEST_F(Picker, ALongPressOnLineZerosSymbolOpensTheSortedListAtTheSymbol) {
    AppSettings defaults;
    StartWith(defaults.FindByCountry(u"Austria"), 1);
    session.TapKey(KeyExc);
    auto popup = OpenPicker(0);
    ASSERT_TRUE(popup) << "no popup after the long press";
    RECT calc = session.CalculatorRect();
    Area a = SymbolArea(0);
    POINT anchor{calc.left + (a.left + a.right) / 2, calc.top + (a.top + a.bottom) / 2};
    const RECT& r = popup->rect;
    int width = r.right - r.left, height = r.bottom - r.top;
    // The calculator's home puts the anchor where the popup would pass the
    // right edge: it is moved flush with it, and stays at the anchor's height.
    ASSERT_GE(anchor.x + width, 240);
    EXPECT_EQ(r.left, 240 - width);
    ASSERT_LT(anchor.y + height, 320);
    EXPECT_EQ(r.top, anchor.y);

    std::vector<CurrencyRecord> sorted = SortedDefaults();
    ASSERT_EQ(std::u16string(sorted[0].Country), u"Australia");
    ASSERT_EQ(std::u16string(sorted[1].Country), u"Austria");
    automation::Picture screen =
        session.ScreenWhen([&](const automation::Picture& p) { return RowTops(p, r).size() >= 6; });
    std::vector<int> tops = RowTops(screen, r);
    ASSERT_GE(tops.size(), 6u);
    // Row 1, Austria, is line 0's currency: highlighted, its text white.
    // The others in turn on the window colour and the shade, their text blue
    // exactly when the currency is in the euro zone.
    for (std::size_t i = 0; i + 1 < tops.size(); ++i) {
        SCOPED_TRACE(std::string(sorted[i].Country, sorted[i].Country + 4));
        int blue = Count(screen, r.left + 1, tops[i], r.left + 150, tops[i + 1], EuroZoneColour);
        if (i == 1) {
            EXPECT_EQ(RowColour(screen, r, tops[i]), CaptionColour);
            EXPECT_GT(Count(screen, r.left + 1, tops[i], r.left + 150, tops[i + 1], 0xFFFFFF), 10);
            EXPECT_EQ(blue, 0);
            continue;
        }
        EXPECT_EQ(RowColour(screen, r, tops[i]), i % 2 ? ShadedColour : WindowColour);
        if (sorted[i].IsEC)
            EXPECT_GT(blue, 10);
        else
            EXPECT_EQ(blue, 0);
    }
}

// Drags the calculator by the face beside its keypad (no key, no display)
// to a new top-left corner; where it ended up.
POINT DragTo(VelmoSession& s, int left, int top) {
    const RECT r = s.CalculatorRect();
    return s.DragBy(155, 120, left - r.left, top - r.top);
}

TEST_F(Picker, NearTheBottomThePopupEndsAtTheScreensEdgeAndKeepsItsAnchorsLeft) {
    StartWith(0, 1);
    session.TapKey(KeyExc);
    POINT at = DragTo(session, -10, 190);
    ASSERT_EQ(at.x, -10);
    ASSERT_EQ(at.y, 190);
    auto popup = OpenPicker(0);
    ASSERT_TRUE(popup);
    const RECT& r = popup->rect;
    int height = r.bottom - r.top;
    Area a = SymbolArea(0);
    POINT anchor{at.x + (a.left + a.right) / 2, at.y + (a.top + a.bottom) / 2};
    ASSERT_GE(anchor.y + height, 320);
    EXPECT_EQ(r.bottom, 320);
    EXPECT_EQ(r.left, anchor.x);
}

TEST_F(Picker, ATapOnARowChoosesItAtOnceAndTheFileKeepsIt) {
    std::vector<CurrencyRecord> sorted = SortedDefaults();
    AppSettings defaults;
    int australia = defaults.FindByCountry(u"Australia");

    // What the display shows for 100 Australian dollars on line 0.
    StartWith(australia, 1);
    ExchangeAHundred();
    // The exchanger is on once line 0 shows its symbol box; the taps before
    // it have been taken, and the screen is read once it is drawn.
    session.ScreenWhen([&](const automation::Picture& p) {
        return AreaPixels(p, SymbolArea(0)).front() == OtherLine.symbolBack;
    });
    automation::Picture reference = session.Screen();
    SavedState ignored;
    CloseAndRead(ignored);

    StartWith(defaults.FindByCountry(u"Austria"), 1); // the list's first rows on show
    ExchangeAHundred();
    auto popup = OpenPicker(0);
    ASSERT_TRUE(popup);
    const RECT& r = popup->rect;
    automation::Picture screen =
        session.ScreenWhen([&](const automation::Picture& p) { return RowTops(p, r).size() >= 2; });
    std::vector<int> tops = RowTops(screen, r);
    ASSERT_GE(tops.size(), 2u);
    // Row 0 is Australia: one tap, no confirmation.
    session.device().Tap(r.left + 20, (tops[0] + tops[1]) / 2);
    ASSERT_TRUE(WaitPopupGone());
    automation::Picture after = session.ScreenWhen([&](const automation::Picture& p) {
        return AreaPixels(p, SymbolArea(0)) == AreaPixels(reference, SymbolArea(0));
    });
    EXPECT_EQ(AreaPixels(after, SymbolArea(0)), AreaPixels(reference, SymbolArea(0)))
        << "the new symbol";
    // The hundred is on the source line (line 1, with the pulsing arrow);
    // line 0 shows it converted into the new currency.
    EXPECT_EQ(AreaPixels(after, AmountArea(0)), AreaPixels(reference, AmountArea(0)))
        << "the converted amount";
    auto front = session.Calculator();
    ASSERT_TRUE(front);
    EXPECT_TRUE(front->foreground);

    SavedState saved;
    CloseAndRead(saved);
    EXPECT_EQ(saved.settings.IndexCurrency1, australia);
    EXPECT_EQ(saved.settings.IndexCurrency2, 1);
}

TEST_F(Picker, LineOnesFarDownCurrencyIsHighlightedInViewAndATapOutsideChangesNothing) {
    AppSettings defaults;
    std::vector<CurrencyRecord> sorted = SortedDefaults();
    int last = defaults.FindByCountry(sorted.back().Country); // sorts last: the bottom of the list
    StartWith(0, last);
    session.TapKey(KeyExc);
    auto popup = OpenPicker(1);
    ASSERT_TRUE(popup);
    const RECT& r = popup->rect;
    automation::Picture screen = session.ScreenWhen([&](const automation::Picture& p) {
        return Count(p, r.left, r.top, r.right, r.bottom, CaptionColour) > 100;
    });
    // The highlight is in the lower part of the popup: the list scrolled to it.
    int upper = Count(screen, r.left, r.top, r.right, (r.top + r.bottom) / 2, CaptionColour);
    int lower = Count(screen, r.left, (r.top + r.bottom) / 2, r.right, r.bottom, CaptionColour);
    EXPECT_GT(lower, 100);
    EXPECT_LT(upper, lower);

    // A tap on the calculator's face beside the popup closes it, choosing nothing.
    RECT calc = session.CalculatorRect();
    session.device().Tap(calc.left + 4, calc.bottom - 4);
    ASSERT_TRUE(WaitPopupGone());
    SavedState saved;
    CloseAndRead(saved);
    EXPECT_EQ(saved.settings.IndexCurrency1, 0);
    EXPECT_EQ(saved.settings.IndexCurrency2, last);
}

} // namespace
} // namespace velmo_e2e
