// The standard controls on the real pages: the real Velmo (and its launcher)
// on a headless device, the screen read for the texts the controls show, the
// focus they mark and the colours they paint.

#include "settings_e2e_test.h"
#include "velmo_session.h"

#include "platform/dialogs/dialog_units.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/windowing/ui_style.h"
#include "platform/windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace velmo_e2e {
namespace {

using std::chrono::milliseconds;

constexpr int KeySet = 24, KeyWindowIcon = 30;
constexpr std::uint32_t White = 0xFFFFFF;

using velmo_testing::WaitUntil;

// A text as the pages draw it (the templates' Tahoma 8, or its bold; the
// layer's own windows draw in Tahoma of 12 pixels): which pixels of its box
// are ink, row by row.
struct Ink {
    int width = 0;
    int height = 0;
    std::vector<bool> ink;
    bool At(int x, int y) const { return ink[static_cast<std::size_t>(y) * width + x]; }
};

Ink InkOf(const std::u16string& text, bool bold = false,
          int fontHeight = ce::FontHeightForPoints(8)) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(200, 40, 1, 32, nullptr);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    RECT all{0, 0, 200, 40};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HFONT font = CreateFont(fontHeight, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, 0, 0, 0,
                            DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                            NONANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, u"Tahoma");
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    RECT r{2, 2, 198, 38};
    DrawText(dc, text.c_str(), -1, &r, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    // The ink's box with one pixel of ground round it.
    int left = 200, top = 40, right = -1, bottom = -1;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x)
            if (GetPixel(dc, x, y) != RGB(255, 255, 255)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    Ink out;
    if (right >= left) {
        --left, --top, ++right, ++bottom;
        out.width = right - left + 1;
        out.height = bottom - top + 1;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                out.ink.push_back(GetPixel(dc, x, y) != RGB(255, 255, 255));
    }
    SelectObject(dc, oldFont);
    DeleteObject(font);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return out;
}

// Where the screen shows the text whole in the area (the centre of its
// ink's box): a place where the ink's pixels are one colour and all the
// others the ground's.
std::optional<POINT> Find(const automation::Picture& screen, RECT area, const Ink& text) {
    if (text.width == 0)
        return std::nullopt;
    for (int y = std::max<int>(0, area.top);
         y + text.height <= std::min<int>(area.bottom, screen.height); ++y)
        for (int x = std::max<int>(0, area.left);
             x + text.width <= std::min<int>(area.right, screen.width); ++x) {
            const std::uint32_t ground = screen.At(x, y);
            std::optional<std::uint32_t> ink;
            bool match = true;
            for (int ty = 0; match && ty < text.height; ++ty)
                for (int tx = 0; match && tx < text.width; ++tx) {
                    const std::uint32_t p = screen.At(x + tx, y + ty);
                    if (!text.At(tx, ty)) {
                        match = p == ground;
                    } else {
                        if (!ink)
                            ink = p;
                        match = p == *ink && p != ground;
                    }
                }
            if (match)
                return POINT{x + text.width / 2, y + text.height / 2};
        }
    return std::nullopt;
}

bool Shows(const automation::Picture& screen, RECT area, const Ink& text) {
    return Find(screen, area, text).has_value();
}

int CountColour(const automation::Picture& screen, RECT r, std::uint32_t colour) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += screen.At(x, y) == colour;
    return n;
}

class Controls : public SettingsE2eTest {
protected:
    // The currency editor once it is in front: the corner its template's
    // units count from (it stands on the menu bar, 137 units tall).
    std::optional<POINT> EditorOrigin() {
        if (!WaitUntil([&] {
                auto e = WindowTitled(u"Add / Edit Currency");
                return e && e->foreground;
            }))
            return std::nullopt;
        auto editor = WindowTitled(u"Add / Edit Currency");
        if (!editor)
            return std::nullopt;
        return POINT{editor->rect.left + 1,
                     editor->rect.bottom - 1 - ce::DialogUnitsToPixelsY(137, base)};
    }
    // Opens the settings window with a key of the calculator's face and waits
    // for its page.
    bool OpenWith(int key) {
        session.TapKey(key);
        return WaitUntil([&] { return session.SettingsWindow().has_value(); }) && WaitPage();
    }
    bool WaitPage() {
        return WaitUntil([&] {
            auto shot = session.device().Screenshot();
            page = shot ? SettingsPageOrigin(*shot) : std::nullopt;
            return page.has_value();
        });
    }
    // The tabs share the bottom strip of the tab control, which fills the window.
    void TapTab(int tab) {
        auto d = session.SettingsWindow();
        ASSERT_TRUE(d);
        const int width = ce::DialogUnitsToPixelsX(159, base);
        const int bottom = d->rect.top + ce::DialogUnitsToPixelsY(162, base);
        session.device().Tap(d->rect.left + width * (2 * tab + 1) / 8, bottom - 8);
    }

    POINT PagePoint(int x, int y) const {
        return {page->x + ce::DialogUnitsToPixelsX(x, base),
                page->y + ce::DialogUnitsToPixelsY(y, base)};
    }
    RECT PageRect(int x, int y, int cx, int cy) const {
        POINT a = PagePoint(x, y), b = PagePoint(x + cx, y + cy);
        return {a.x, a.y, b.x, b.y};
    }
    void TapPage(int x, int y) {
        POINT p = PagePoint(x, y);
        session.device().Tap(p.x, p.y);
    }
    void Key(const char* name) {
        auto k = automation::KeyByName(name);
        ASSERT_TRUE(k) << name;
        session.device().Key(k->virtualKey, k->character);
    }

    std::optional<automation::WindowEntry> WindowOfClass(const std::u16string& name) {
        for (const automation::WindowEntry& w : session.device().Windows())
            if (w.className == name && w.visible)
                return w;
        return std::nullopt;
    }
    std::optional<automation::WindowEntry> WindowTitled(const std::u16string& title) {
        for (const automation::WindowEntry& w : session.device().Windows())
            if (w.title == title && w.visible)
                return w;
        return std::nullopt;
    }

    // Waits until the screen shows every text in the area at once.
    ::testing::AssertionResult ShowsAll(const std::function<RECT()>& area,
                                        const std::vector<std::u16string>& texts,
                                        bool bold = false) {
        std::vector<Ink> inks;
        for (const auto& t : texts)
            inks.push_back(InkOf(t, bold));
        std::vector<std::u16string> missing;
        bool all = WaitUntil([&] {
            automation::Picture screen = Shot();
            missing.clear();
            for (std::size_t i = 0; i < texts.size(); ++i)
                if (!Shows(screen, area(), inks[i]))
                    missing.push_back(texts[i]);
            return missing.empty();
        });
        if (all)
            return ::testing::AssertionSuccess();
        auto failure = ::testing::AssertionFailure() << "not shown:";
        for (const auto& m : missing)
            failure << " \"" << automation::Narrow(m) << "\"";
        return failure;
    }

    std::optional<POINT> page; // where the visible page's client area starts
};

// --- drop-down lists ---

// The template's height of a drop-down list is the room of its list: every
// item shows at once, none needs the arrows.
TEST_F(Controls, TheLcdColourListShowsItsFourColoursAtOnce) {
    StartWith();
    ASSERT_TRUE(OpenWith(KeyWindowIcon)); // the Properties page
    TapPage(46 + 20, 81 + 5);
    ASSERT_TRUE(WaitUntil([&] { return WindowOfClass(u"ce_ComboList").has_value(); }));
    EXPECT_TRUE(ShowsAll(
        [&] {
            auto w = WindowOfClass(u"ce_ComboList");
            return w ? w->rect : RECT{};
        },
        {u"LCD Classic", u"Indigo Blue", u"Yellow", u"White"}));
    Key("ESCAPE");
    EXPECT_TRUE(WaitUntil([&] { return !WindowOfClass(u"ce_ComboList").has_value(); }));
}

TEST_F(Controls, TheEditorsDecimalsListShowsItsFiveItemsAtOnce) {
    StartWith();
    ASSERT_TRUE(OpenWith(KeySet));
    TapTab(1);
    ASSERT_TRUE(ShowsAll([&] { return PageRect(0, 0, 154, 146); }, {u"Country", u"Rate"}));
    TapPage(30 + 14, 137); // Add
    const std::optional<POINT> origin = EditorOrigin();
    ASSERT_TRUE(origin);
    const int left = origin->x, top = origin->y;
    session.device().Tap(left + ce::DialogUnitsToPixelsX(67 + 8, base),
                         top + ce::DialogUnitsToPixelsY(63 + 5, base));
    ASSERT_TRUE(WaitUntil([&] { return WindowOfClass(u"ce_ComboList").has_value(); }));
    EXPECT_TRUE(ShowsAll(
        [&] {
            auto w = WindowOfClass(u"ce_ComboList");
            return w ? w->rect : RECT{};
        },
        {u"0", u"1", u"2", u"3", u"4"}));
}

// --- the currency list sideways ---

// The four columns are wider than the list beside its vertical bar: the
// horizontal bar's arrow brings the rest of the Rate column into view.
TEST_F(Controls, TheRateColumnIsReadWholeAfterASidewaysScroll) {
    StartWith();
    ASSERT_TRUE(OpenWith(KeySet));
    TapTab(1);
    ASSERT_TRUE(ShowsAll([&] { return PageRect(0, 0, 154, 146); }, {u"Country", u"Rate"}));
    const RECT list = PageRect(0, 14, 153, 115);
    // Austria and Belgium, euro-zone rows drawn in bold, near the top.
    const std::vector<std::u16string> rates{u"15.5959", u"45.7212"};
    const Ink austria = InkOf(rates[0], true);
    EXPECT_FALSE(Shows(Shot(), list, austria)) << "the whole rate shows before any scroll";
    // The right arrow of the bar along the list's bottom, left of the corner.
    const POINT right{list.right - 1 - 13 - 6, list.bottom - 1 - 6};
    for (int i = 0; i < 4; ++i)
        session.device().Tap(right.x, right.y);
    EXPECT_TRUE(ShowsAll([&] { return list; }, rates, true));
    // The header went along: its "Rate" still stands over the column.
    EXPECT_TRUE(ShowsAll(
        [&] {
            return RECT{list.left, list.top, list.right, list.top + 20};
        },
        {u"Rate"}));
}

// --- the focus ---

// A focus ring is the button face's grey inverted, dot by dot.
constexpr std::uint32_t FocusDot = 0x3F3F3F;

int FocusDots(const automation::Picture& screen, RECT r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += screen.At(x, y) == FocusDot;
    return n;
}

// The focus leaves a button whose page is hidden with it, though nothing
// else takes it then: a button that had it before Delete and a tab switch
// must not still show it beside the one that has it after the question.
TEST_F(Controls, AfterDeleteAndYesOnlyOneButtonShowsTheFocus) {
    StartWith();
    ASSERT_TRUE(OpenWith(KeySet));
    TapTab(1);
    ASSERT_TRUE(ShowsAll([&] { return PageRect(0, 0, 154, 146); }, {u"Country", u"Rate"}));
    TapPage(20, 40);       // Austria: neither the euro's row nor the base's
    TapPage(92 + 15, 137); // Edit, then Cancel: the focus comes back to Edit
    ASSERT_TRUE(WaitUntil([&] {
        auto e = WindowTitled(u"Add / Edit Currency");
        return e && e->foreground;
    }));
    Key("ESCAPE");
    ASSERT_TRUE(WaitUntil([&] { return !WindowTitled(u"Add / Edit Currency"); }));
    TapTab(0);
    ASSERT_TRUE(ShowsAll([&] { return PageRect(0, 0, 154, 146); }, {u"Tax rate %:"}));
    TapTab(1);
    ASSERT_TRUE(ShowsAll([&] { return PageRect(0, 0, 154, 146); }, {u"Country", u"Rate"}));

    TapPage(62 + 13, 137); // Delete, on the row still selected
    const Ink yesInk = InkOf(u"Yes", false, -ce::ui::TextHeight);
    std::optional<POINT> yes;
    ASSERT_TRUE(WaitUntil([&] {
        return (yes = Find(Shot(), {0, 26, 240, 294}, yesInk)).has_value();
    }));
    session.device().Tap(yes->x, yes->y);
    ASSERT_TRUE(WaitUntil([&] {
        for (const automation::WindowEntry& w : session.device().Windows())
            if (w.className == u"Dialog" && w.visible && w.rect.bottom - w.rect.top < 200)
                return false;
        return true;
    }));
    // The row is gone once the list has drawn again; the buttons are drawn by then.
    const Ink austria = InkOf(u"Austria");
    ASSERT_TRUE(WaitUntil([&] { return !Shows(Shot(), PageRect(0, 14, 153, 115), austria); }));
    const std::vector<RECT> buttons{PageRect(30, 131, 29, 13), PageRect(62, 131, 27, 13),
                                    PageRect(92, 131, 30, 13)};
    automation::Picture screen = Shot();
    int ringed = 0;
    for (const RECT& b : buttons)
        ringed += FocusDots(screen, b) > 0;
    EXPECT_LE(ringed, 1);
}

// --- the keyboard ---

// Tab goes through the page's controls in the template's order (Add, Edit,
// Delete, the list); arriving on the list selects a row, which shows.
TEST_F(Controls, TabReachesTheCurrencyListWhichSelectsARow) {
    StartWith();
    ASSERT_TRUE(OpenWith(KeySet));
    TapTab(1);
    ASSERT_TRUE(ShowsAll([&] { return PageRect(0, 0, 154, 146); }, {u"Country", u"Rate"}));
    const RECT rows = PageRect(1, 30, 150, 90);
    const std::uint32_t highlight = 0x000080; // the selected row of the currency list
    EXPECT_EQ(CountColour(Shot(), rows, highlight), 0)
        << "a row is selected before the list has the focus";
    for (int i = 0; i < 4; ++i)
        Key("TAB");
    EXPECT_TRUE(WaitUntil([&] { return CountColour(Shot(), rows, highlight) > 200; }))
        << "no row is selected";
    // The focus is the list's alone: none of the buttons shows it.
    const std::vector<RECT> buttons{PageRect(30, 131, 29, 13), PageRect(62, 131, 27, 13),
                                    PageRect(92, 131, 30, 13)};
    automation::Picture screen = Shot();
    for (const RECT& b : buttons)
        EXPECT_EQ(FocusDots(screen, b), 0);
}

// The row of tabs is a stop of the window's tab order, after the page's
// fields: reached by Tab it shows its focus, and Right goes to the next tab.
TEST_F(Controls, TabReachesTheRowOfTabsAndRightTurnsThePage) {
    StartWith();
    ASSERT_TRUE(OpenWith(KeySet)); // the Settings page, its tax rate field focused
    auto d = session.SettingsWindow();
    ASSERT_TRUE(d);
    const int bottom = d->rect.top + ce::DialogUnitsToPixelsY(162, base);
    const RECT strip{d->rect.left, bottom - 18, d->rect.right, bottom};
    auto pixels = [&](const automation::Picture& p) {
        std::vector<std::uint32_t> v;
        for (int y = strip.top; y < strip.bottom; ++y)
            for (int x = strip.left; x < strip.right; ++x)
                v.push_back(p.At(x, y));
        return v;
    };
    const std::vector<std::uint32_t> plain = pixels(Shot());
    bool reached = false;
    for (int i = 0; i < 8 && !reached; ++i) {
        Key("TAB");
        reached = WaitUntil([&] { return pixels(Shot()) != plain; }, milliseconds(300));
    }
    ASSERT_TRUE(reached) << "Tab never showed the focus on the row of tabs";
    Key("RIGHT");
    EXPECT_TRUE(ShowsAll([&] { return PageRect(0, 0, 154, 146); }, {u"Country", u"Rate"}))
        << "Right did not turn to the Currencies page";
}

// --- a field that takes no typing ---

// The editor's rate of a euro-zone row cannot be typed into, and looks it:
// the grey face, where the fields that take typing are white.
TEST_F(Controls, TheEditorsRateOfAEuroZoneRowShowsTheGreyFace) {
    StartWith();
    ASSERT_TRUE(OpenWith(KeySet));
    TapTab(1);
    ASSERT_TRUE(ShowsAll([&] { return PageRect(0, 0, 154, 146); }, {u"Country", u"Rate"}));
    TapPage(20, 40);       // Austria, a euro-zone row
    TapPage(92 + 15, 137); // Edit
    const std::optional<POINT> origin = EditorOrigin();
    ASSERT_TRUE(origin);
    const int left = origin->x, top = origin->y;
    auto field = [&](int y) {
        return RECT{left + ce::DialogUnitsToPixelsX(47, base) + 2,
                    top + ce::DialogUnitsToPixelsY(y, base) + 2,
                    left + ce::DialogUnitsToPixelsX(47 + 79, base) - 2,
                    top + ce::DialogUnitsToPixelsY(y + 12, base) - 2};
    };
    const RECT rate = field(46), currency = field(18);
    const int area = (rate.right - rate.left) * (rate.bottom - rate.top);
    const std::uint32_t grey = 0xC0C0C0;
    EXPECT_TRUE(WaitUntil([&] {
        automation::Picture screen = Shot();
        return CountColour(screen, rate, grey) > area / 2 &&
               CountColour(screen, currency, White) > area / 2;
    })) << "the rate field is not grey beside a white one";
    EXPECT_TRUE(ShowsAll([&] { return rate; }, {u"13.7603"}));
}

// --- the system colours ---

// The launcher's icon window is painted in the button face beside the
// input-panel button: the menu bar is that face too, so no square shows
// round the icon.
TEST_F(Controls, TheIconWindowSitsOnTheMenuBarWithoutASeam) {
    ASSERT_TRUE(session.CopyProgram(VELMO_ICON_EXECUTABLE, "VelmoIcon"));
    SavedState state;
    state.settings.ShowIcon = 1;
    ASSERT_TRUE(session.WriteSettings(state));
    // The calculator hands itself over to the launcher it starts.
    ASSERT_GT(session.Spawn(), 0);
    ASSERT_TRUE(WaitUntil([&] { return WindowOfClass(u"VELMO_RESIDENT").has_value(); },
                          milliseconds(8000)));
    RECT icon = WindowOfClass(u"VELMO_RESIDENT")->rect;
    ASSERT_GT(icon.left, 0);
    // The picture's top-left pixel is its transparent colour: the window's
    // own ground shows there.
    std::uint32_t ground = 0, bar = 1;
    EXPECT_TRUE(WaitUntil([&] {
        automation::Picture screen = Shot();
        ground = screen.At(icon.left, icon.top);
        bar = screen.At(icon.left - 2, icon.top);
        return ground == bar;
    })) << std::hex
        << "icon ground " << ground << ", menu bar " << bar;
}

} // namespace
} // namespace velmo_e2e
