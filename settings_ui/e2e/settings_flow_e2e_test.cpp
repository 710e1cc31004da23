// The settings window's flow as a person meets it, on the real Velmo on a
// headless device: the currency picker and the pages worked from the
// keyboard, what a closing picker leaves on the screen and in the fields, and
// which row an edit changes.

#include "settings_e2e_test.h"
#include "velmo_session.h"

#include "currency/app_settings.h"
#include "platform/dialogs/dialog_units.h"
#include "platform/windows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace velmo_e2e {
namespace {

using std::chrono::milliseconds;
namespace fs = std::filesystem;

constexpr int KeySet = 24; // in the large skin's button table
constexpr std::uint32_t TitleBlue = 0x0000FF;
constexpr std::uint32_t EcBlue = 0x376EA5;
constexpr std::uint32_t White = 0xFFFFFF;
constexpr POINT OkButton{225, 13};

// Table rows of the default currencies the tests pick.
constexpr int RowAustria = 2, RowUnitedStates = 1, RowAustralia = 14, RowSwitzerland = 28;

using velmo_testing::WaitUntil;

using Region = std::vector<std::uint32_t>;

Region Cut(const automation::Picture& p, POINT from, POINT to) {
    Region r;
    for (int y = from.y; y < to.y; ++y)
        for (int x = from.x; x < to.x; ++x)
            r.push_back(p.At(x, y));
    return r;
}

int Count(const Region& r, const std::function<bool(std::uint32_t)>& is) {
    int n = 0;
    for (std::uint32_t c : r)
        n += is(c);
    return n;
}

class SettingsFlow : public SettingsE2eTest {
protected:
    // The blue pixels of the visible page's title, row by row: they tell the
    // pages apart.
    std::vector<int> Title(const automation::Picture& screen) {
        std::vector<int> title;
        std::optional<POINT> origin = SettingsPageOrigin(screen);
        if (!origin)
            return title;
        page = *origin;
        for (int ty = 0; ty < 15; ++ty)
            for (int tx = 10; tx < 100; ++tx)
                if (screen.At(page.x + tx, page.y + ty) == TitleBlue)
                    title.push_back(ty * 100 + tx);
        return title;
    }
    // Waits for a page whose title is not `other`; its title.
    std::vector<int> WaitTitleOtherThan(const std::vector<int>& other) {
        std::vector<int> title;
        WaitUntil([&] {
            title = Title(Shot());
            return !title.empty() && title != other;
        });
        return title;
    }

    // Opens the window with Set, on the Settings page.
    void Open() {
        session.TapKey(KeySet);
        ASSERT_TRUE(WaitUntil([&] { return session.SettingsWindow().has_value(); }));
        settingsTitle = WaitTitleOtherThan({});
        ASSERT_FALSE(settingsTitle.empty());
    }

    POINT PagePoint(int x, int y) const {
        return {page.x + ce::DialogUnitsToPixelsX(x, base),
                page.y + ce::DialogUnitsToPixelsY(y, base)};
    }
    void TapPage(int x, int y) {
        POINT p = PagePoint(x, y);
        session.device().Tap(p.x, p.y);
    }
    void TapTab(int tab) {
        auto d = session.SettingsWindow();
        ASSERT_TRUE(d);
        const int width = ce::DialogUnitsToPixelsX(159, base);
        const int bottom = d->rect.top + ce::DialogUnitsToPixelsY(162, base);
        session.device().Tap(d->rect.left + width * (2 * tab + 1) / 8, bottom - 8);
    }

    // A key or a chord by its ce-ctl name ("tab", "ctrl+shift+tab").
    void Key(const char* name) {
        auto chord = automation::ChordByName(name);
        ASSERT_TRUE(chord) << name;
        ASSERT_TRUE(session.device().Chord(*chord)) << name;
    }
    void Type(std::u16string_view digits) {
        for (char16_t c : digits)
            session.device().Key(c == u'.' ? 0xBE : unsigned(c), c);
    }

    // Taps the navigation bar's ok and waits for the window to go and for the
    // settings file it writes.
    bool Ok() {
        if (!WaitUntil([&] {
                auto d = session.SettingsWindow();
                return d && d->foreground;
            }))
            return false;
        fs::remove(session.settingsPath());
        session.device().Tap(OkButton.x, OkButton.y);
        return WaitUntil([&] { return !session.SettingsWindow().has_value(); }) &&
               WaitUntil([&] { return session.SettingsFileExists(); });
    }

    // The currency picker: a small popup of the program.
    std::optional<automation::WindowEntry> Picker() {
        for (const automation::WindowEntry& w : session.device().Windows())
            if (w.visible && w.pid == session.pid() && w.className == u"Dialog" &&
                w.title != u"Velmo")
                return w;
        return std::nullopt;
    }
    bool WaitPicker(bool open, milliseconds timeout = milliseconds(5000)) {
        return WaitUntil([&] { return Picker().has_value() == open; }, timeout);
    }
    // Taps currency button 1 until its picker opens: a tap that comes within
    // the moment after a picker closed only ends that moment.
    std::optional<automation::WindowEntry> TapButton1ForPicker() {
        for (int attempt = 0; attempt < 3; ++attempt) {
            session.device().Tap(Button1().x, Button1().y);
            if (WaitPicker(true, milliseconds(1000)))
                return Picker();
        }
        return std::nullopt;
    }

    // Currency button 1 of the Settings page, and a point on it.
    POINT Button1() const { return PagePoint(60, 46); }
    // The first currency's group box, where its symbol box is painted.
    POINT Group1() const { return PagePoint(4, 31); }

    // The currency editor, over the Currencies page.
    std::optional<automation::WindowEntry> Editor() {
        for (const automation::WindowEntry& w : session.device().Windows())
            if (w.title == u"Add / Edit Currency" && w.visible)
                return w;
        return std::nullopt;
    }
    bool WaitEditor(bool open) {
        return WaitUntil([&] {
            auto editor = Editor();
            return open ? editor && editor->foreground : !editor;
        });
    }

    POINT page{0, 0};
    std::vector<int> settingsTitle;
};

// What the picker covered is drawn again whole when it goes: the symbol box
// of a line that went from ATS to AUD and back shows ATS as it did at first,
// without a stroke of AUD in it.
TEST_F(SettingsFlow, TheSymbolBoxUnderAClosedPickerShowsOnlyTheNewSymbol) {
    StartWith([](SavedState& s) { s.settings.IndexCurrency1 = RowAustria; });
    ASSERT_NO_FATAL_FAILURE(Open());
    const POINT from{Group1().x + 46, Group1().y + 39}, to{Group1().x + 89, Group1().y + 58};
    auto ink = [](const Region& r) { return Count(r, [](std::uint32_t c) { return c != White; }); };
    auto symbolDrawn = [&](const Region& r) { return ink(r) > 60; };
    Region first, last;
    ASSERT_TRUE(WaitUntil([&] {
        Region now = Cut(Shot(), from, to);
        const bool settled = symbolDrawn(now) && now == last;
        last = std::move(now);
        return settled;
    }));
    // Two reads that agree may both fall inside one painting on a busy
    // machine: the box as it is once the device has composed all there is.
    first = Cut(session.Screen(), from, to);

    // The picker opens with Austria, the second country, highlighted below
    // Australia; a tap on a row chooses it.
    const int rowsFromTop[] = {8, 23}; // Australia, then Austria again
    for (int y : rowsFromTop) {
        std::optional<automation::WindowEntry> popup = TapButton1ForPicker();
        ASSERT_TRUE(popup);
        session.device().Tap(popup->rect.left + 20, popup->rect.top + y);
        ASSERT_TRUE(WaitPicker(false));
    }
    Region now;
    EXPECT_TRUE(WaitUntil([&] { return (now = Cut(Shot(), from, to)) == first; }))
        << ink(now) << " pixels of ink in the box, " << ink(first) << " when it was first drawn";
    ASSERT_TRUE(Ok());
    EXPECT_EQ(Saved().settings.IndexCurrency1, RowAustria);
}

// A rate typed beside a currency button stays when the button's picker is
// closed by a tap outside it: no other currency was chosen.
TEST_F(SettingsFlow, APickerClosedWithoutAChoiceKeepsTheTypedRate) {
    StartWith([](SavedState& s) { s.settings.IndexCurrency1 = RowAustralia; });
    ASSERT_NO_FATAL_FAILURE(Open());
    TapPage(120, 61); // the rate field beside button 1
    Key("END");
    for (int i = 0; i < 10; ++i)
        Key("BACK");
    Type(u"2.5");
    session.device().Tap(Button1().x, Button1().y);
    ASSERT_TRUE(WaitPicker(true));
    session.device().Tap(Button1().x, Button1().y); // outside the popup
    ASSERT_TRUE(WaitPicker(false));
    ASSERT_TRUE(Ok());
    SavedState saved = Saved();
    EXPECT_EQ(saved.settings.IndexCurrency1, RowAustralia);
    EXPECT_EQ(saved.settings.Currencies.Rows[RowAustralia].Rate, 2.5);
}

// The currency button from the keyboard: Tab reaches it and it shows the
// focus; Space or Enter opens its picker (Enter is not the window's ok); the
// picker's keys move the highlight, Enter chooses, Esc leaves all as it was.
TEST_F(SettingsFlow, TheCurrencyPickerIsWorkedByTheKeyboard) {
    struct Case {
        std::vector<const char*> keys; // in the open picker
        int row;                       // the row currency 1 ends on
    };
    // Sorted by country: Australia, Austria, ... Switzerland, United States.
    const Case cases[] = {
        {{"home", "down", "return"}, RowAustria},
        {{"end", "return"}, RowUnitedStates},
        {{"end", "up", "return"}, RowSwitzerland},
        {{"down", "down", "home", "return"}, RowAustralia},
        {{"home", "pagedown", "pageup", "return"}, RowAustralia},
        {{"home", "down", "escape"}, -1}, // unchanged
    };
    StartWith([](SavedState& s) { s.settings.IndexCurrency1 = RowAustralia; });
    int expected = RowAustralia;
    bool bySpace = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.size());
        ASSERT_NO_FATAL_FAILURE(Open());
        const POINT buttonTop{PagePoint(35, 40).x + 4, PagePoint(35, 40).y + 2};
        const POINT buttonEnd{PagePoint(145, 40).x - 16, buttonTop.y + 1};
        auto focusDots = [&] {
            const Region row = Cut(Shot(), buttonTop, buttonEnd);
            return Count(row, [](std::uint32_t p) { return p != White; });
        };
        EXPECT_EQ(focusDots(), 0) << "the button shows a focus it does not have";
        Key("tab"); // from the tax rate field
        EXPECT_TRUE(WaitUntil([&] { return focusDots() > 10; }))
            << "the focused button does not show it";
        Key(bySpace ? "space" : "return");
        bySpace = !bySpace;
        ASSERT_TRUE(WaitPicker(true));
        ASSERT_TRUE(session.SettingsWindow()) << "Enter on the button closed the window";
        for (const char* key : c.keys)
            Key(key);
        ASSERT_TRUE(WaitPicker(false));
        ASSERT_TRUE(Ok());
        if (c.row >= 0)
            expected = c.row;
        EXPECT_EQ(Saved().settings.IndexCurrency1, expected);
    }
}

// Ctrl+Tab and Ctrl+Shift+Tab go round the tabs from wherever the focus is,
// the tax rate field included.
TEST_F(SettingsFlow, CtrlTabGoesRoundTheTabs) {
    StartWith();
    ASSERT_NO_FATAL_FAILURE(Open());
    std::vector<int> titles[4];
    titles[0] = settingsTitle;
    for (int tab : {1, 2, 3}) {
        TapTab(tab);
        titles[tab] = WaitTitleOtherThan(titles[tab - 1]);
    }
    TapTab(0);
    ASSERT_EQ(WaitTitleOtherThan(titles[3]), titles[0]);

    struct Step {
        const char* chord;
        int tab;
    };
    const Step steps[] = {{"ctrl+tab", 1},       {"ctrl+tab", 2},       {"ctrl+shift+tab", 1},
                          {"ctrl+shift+tab", 0}, {"ctrl+shift+tab", 3}, {"ctrl+tab", 0}};
    int at = 0;
    for (const Step& s : steps) {
        Key(s.chord);
        EXPECT_EQ(WaitTitleOtherThan(titles[at]), titles[s.tab]) << s.chord << " from tab " << at;
        at = s.tab;
    }
    // The keys after a switch are the shown page's: a digit typed on the
    // Currencies page does not go into the tax rate field it hid.
    Key("ctrl+tab");
    EXPECT_EQ(WaitTitleOtherThan(titles[0]), titles[1]);
    Key("9");
    ASSERT_TRUE(Ok());
    EXPECT_EQ(Saved().settings.TaxRate, SavedState{}.settings.TaxRate);
}

// Enter on a selected row of the Currencies list edits it, as a double tap
// does, and leaves the window open.
TEST_F(SettingsFlow, EnterOnASelectedRowOpensTheEditor) {
    StartWith();
    ASSERT_NO_FATAL_FAILURE(Open());
    TapTab(1);
    WaitTitleOtherThan(settingsTitle);
    const POINT row = PagePoint(20, 40);
    session.device().Tap(row.x, row.y);
    ASSERT_TRUE(WaitUntil([&] {
        const std::uint32_t c = Shot().At(page.x + 166, row.y);
        return c != White && c != 0xF7F8F3;
    })) << "the row was not selected";
    Key("return");
    ASSERT_TRUE(WaitEditor(true));
    EXPECT_TRUE(session.SettingsWindow());
    Key("escape");
    ASSERT_TRUE(WaitEditor(false));
    ASSERT_TRUE(Ok());
}

// Two rows of one country, Aaland: Alpha (table row 29) and Beta (30, a
// euro-zone row, so that it shows blue). Both sort first in the list.
class TwoRowsOfOneCountry : public SettingsFlow {
protected:
    void SetUp() override {
        SettingsFlow::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartWith([](SavedState& s) {
            CurrencyTable& table = s.settings.Currencies;
            CurrencyRecord alpha{};
            SetField(alpha.Country, u"Aaland");
            SetField(alpha.Currency, u"Alpha");
            SetField(alpha.Symbol, u"AAA");
            alpha.Rate = 2.0;
            alpha.Decimals = 2;
            CurrencyRecord beta = alpha;
            SetField(beta.Currency, u"Beta");
            SetField(beta.Symbol, u"BBB");
            beta.IsEC = 1;
            table.Rows[table.Count++] = alpha;
            table.Rows[table.Count++] = beta;
        }));
        ASSERT_NO_FATAL_FAILURE(Open());
        TapTab(1);
        WaitTitleOtherThan(settingsTitle);
    }

    // Taps Beta's row, whichever of the top two it is, and waits for it to be
    // selected. The rows are the runs of one ground colour in the Symbol
    // column's empty right part.
    void SelectBeta() {
        std::vector<std::pair<int, int>> rows;
        ASSERT_TRUE(WaitUntil([&] {
            automation::Picture shot = Shot();
            rows.clear();
            const int x = page.x + 166, top = PagePoint(0, 14).y, bottom = PagePoint(0, 129).y;
            int start = top;
            for (int y = top + 1; y <= bottom && rows.size() < 2; ++y) {
                const std::uint32_t c = shot.At(x, start);
                if (y < bottom && shot.At(x, y) == c)
                    continue;
                if (y - start >= 10 && (c == White || c == 0xF7F8F3))
                    rows.push_back({start, y});
                start = y;
            }
            return rows.size() == 2;
        }));
        int beta = -1;
        ASSERT_TRUE(WaitUntil([&] {
            automation::Picture shot = Shot();
            for (int i = 0; i < 2; ++i) {
                const POINT from{PagePoint(1, 0).x, rows[i].first};
                const Region row = Cut(shot, from, {PagePoint(150, 0).x, rows[i].second});
                if (Count(row, [](std::uint32_t c) { return c == EcBlue; }) > 0)
                    beta = i;
            }
            return beta >= 0;
        }));
        const int y = (rows[beta].first + rows[beta].second) / 2;
        session.device().Tap(PagePoint(20, 0).x, y);
        ASSERT_TRUE(WaitUntil([&] {
            const std::uint32_t c = Shot().At(page.x + 166, y);
            return c != White && c != 0xF7F8F3;
        })) << "Beta's row was not selected";
    }

    // The message box of the program, above the settings window.
    bool WaitMessageBox(bool open) {
        return WaitUntil([&] {
            for (const automation::WindowEntry& w : session.device().Windows())
                if (w.className == u"Dialog" && w.visible && w.rect.bottom - w.rect.top < 200 &&
                    w.title == u"Velmo")
                    return open;
            return !open;
        });
    }
};

TEST_F(TwoRowsOfOneCountry, EditChangesTheSelectedRowAndNotTheOther) {
    ASSERT_NO_FATAL_FAILURE(SelectBeta());
    TapPage(92 + 15, 137); // Edit
    ASSERT_TRUE(WaitEditor(true));
    // The country field has the focus; Tab goes to the currency's name.
    Key("tab");
    Key("end");
    session.device().Key('S', u's');
    Key("return"); // the editor's default button, after the typing
    ASSERT_TRUE(WaitEditor(false));
    ASSERT_TRUE(Ok());
    SavedState saved = Saved();
    ASSERT_EQ(saved.settings.Currencies.Count, 31);
    const CurrencyRecord& alpha = saved.settings.Currencies.Rows[29];
    const CurrencyRecord& beta = saved.settings.Currencies.Rows[30];
    EXPECT_EQ(std::u16string(FieldText(alpha.Currency)), u"Alpha");
    EXPECT_EQ(alpha.IsEC, 0);
    EXPECT_EQ(std::u16string(FieldText(beta.Currency)), u"Betas");
    EXPECT_EQ(beta.IsEC, 1);
}

TEST_F(TwoRowsOfOneCountry, DeleteRemovesTheSelectedRowAndNotTheOther) {
    ASSERT_NO_FATAL_FAILURE(SelectBeta());
    TapPage(62 + 13, 137); // Delete
    ASSERT_TRUE(WaitMessageBox(true));
    Key("return"); // Yes
    ASSERT_TRUE(WaitMessageBox(false));
    ASSERT_TRUE(Ok());
    SavedState saved = Saved();
    ASSERT_EQ(saved.settings.Currencies.Count, 30);
    EXPECT_EQ(std::u16string(FieldText(saved.settings.Currencies.Rows[29].Currency)), u"Alpha");
}

} // namespace
} // namespace velmo_e2e
