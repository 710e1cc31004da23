// The settings window as a person uses it: the real Velmo on a headless
// device, opened with its keys, driven by taps and typing, and judged by the
// screen, the window list and the settings file it writes.

#include "settings_e2e_test.h"
#include "velmo_session.h"

#include "currency/app_settings.h"
#include "platform/dialogs/dialog_units.h"
#include "platform/resources/bmp.h"
#include "platform/windows.h"
#include "storage/settings_file.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace velmo_e2e {
namespace {

using std::chrono::milliseconds;
namespace fs = std::filesystem;

// Key indexes of the large skin's button table.
constexpr int Key0 = 0, Key1 = 1;
constexpr int KeyTaxPlus = 20, KeySet = 24, KeyWindowIcon = 30;

constexpr std::uint32_t TitleBlue = 0x0000FF;
constexpr std::uint32_t EcBlue = 0x376EA5;
constexpr std::uint32_t HeaderGrey = 0xC0C0C0;
constexpr POINT OkButton{225, 13};

// What the screen says of the open settings window: where its page's client
// area starts, and which title the page painted.
struct PageView {
    POINT origin{0, 0};
    std::vector<int> title; // the blue pixels of the title's rectangle, row by row
};

using velmo_testing::WaitUntil;

std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A folder that neither this process nor the programs it starts can write, as
// an installed copy's folder is: by its permissions for an ordinary user, by a
// read-only mount of its own for the superuser, whom permissions do not stop.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(fs::path folder) : folder_(std::move(folder)) {
        if (geteuid() != 0) {
            fs::permissions(
                folder_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                fs::perm_options::remove);
            ok_ = true;
            return;
        }
        mounted_ = unshare(CLONE_NEWNS) == 0 &&
                   mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   mount(folder_.c_str(), folder_.c_str(), nullptr, MS_BIND, nullptr) == 0;
        ok_ = mounted_ && mount(nullptr, folder_.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY,
                                nullptr) == 0;
    }
    ~ReadOnlyFolder() {
        if (mounted_)
            umount2(folder_.c_str(), MNT_DETACH);
        else if (ok_)
            fs::permissions(folder_, fs::perms::owner_write, fs::perm_options::add);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    bool ok() const { return ok_; }

private:
    fs::path folder_;
    bool mounted_ = false;
    bool ok_ = false;
};

class SettingsWindow : public SettingsE2eTest {
protected:
    std::string SettingsBytes() { return FileBytes(session.settingsPath()); }

    std::optional<automation::WindowEntry> Dialog() { return session.SettingsWindow(); }

    // A message box: a small dialog of the program, above everything else.
    std::optional<automation::WindowEntry> MessageBoxWindow() {
        for (const automation::WindowEntry& w : session.device().Windows())
            if (w.className == u"Dialog" && w.visible && w.rect.bottom - w.rect.top < 200)
                return w;
        return std::nullopt;
    }

    bool WaitMessageBox() {
        return WaitUntil([&] { return MessageBoxWindow().has_value(); });
    }
    bool WaitNoMessageBox() {
        return WaitUntil([&] { return !MessageBoxWindow().has_value(); });
    }

    // Opens the window with a key of the calculator's face and waits for its page.
    bool OpenWith(int key) {
        session.TapKey(key);
        return WaitUntil([&] { return Dialog().has_value(); }) && WaitPage();
    }

    bool OpenOnTab(int tab) {
        auto calc = session.Calculator();
        if (!calc)
            return false;
        session.device().Post(calc->hwnd, 1043, 0, tab);
        return WaitUntil([&] { return Dialog().has_value(); }) && WaitPage();
    }

    // The visible page and its title, found on the screen.
    std::optional<PageView> ReadPage(const automation::Picture& screen) {
        std::optional<POINT> origin = SettingsPageOrigin(screen);
        if (!origin)
            return std::nullopt;
        PageView view;
        view.origin = *origin;
        for (int ty = 0; ty < 15; ++ty)
            for (int tx = 10; tx < 100; ++tx)
                if (screen.At(view.origin.x + tx, view.origin.y + ty) == TitleBlue)
                    view.title.push_back(ty * 100 + tx);
        return view;
    }

    bool WaitPage() {
        return WaitUntil([&] {
            auto shot = session.device().Screenshot();
            if (!shot)
                return false;
            page = ReadPage(*shot);
            return page.has_value() && !page->title.empty();
        });
    }

    // A page point given in its template's dialog units, on the screen.
    POINT PagePoint(int x, int y) const {
        return {page->origin.x + ce::DialogUnitsToPixelsX(x, base),
                page->origin.y + ce::DialogUnitsToPixelsY(y, base)};
    }
    void TapPage(int x, int y) {
        POINT p = PagePoint(x, y);
        session.device().Tap(p.x, p.y);
    }

    // The tabs share the bottom strip of the tab control, which fills the window.
    void TapTab(int tab) {
        auto d = Dialog();
        ASSERT_TRUE(d);
        const int width = ce::DialogUnitsToPixelsX(159, base);
        const int bottom = d->rect.top + ce::DialogUnitsToPixelsY(162, base);
        session.device().Tap(d->rect.left + width * (2 * tab + 1) / 8, bottom - 8);
    }

    std::vector<int> TitleAfterTab(int tab) {
        std::vector<int> before = page ? page->title : std::vector<int>{};
        TapTab(tab);
        WaitUntil([&] {
            auto shot = session.device().Screenshot();
            if (!shot)
                return false;
            page = ReadPage(*shot);
            return page && !page->title.empty() && page->title != before;
        });
        return page ? page->title : std::vector<int>{};
    }

    // Taps the navigation bar's ok and waits for the window to go and for the
    // settings file it writes (taken away first, so that even an unchanged
    // file is seen being written).
    bool Ok(const fs::path& settingsFile = {}) {
        const fs::path file =
            settingsFile.empty() ? fs::path(session.settingsPath()) : settingsFile;
        // The navigation bar's ok is the foreground dialog's.
        if (!WaitUntil([&] {
                auto d = Dialog();
                return d && d->foreground;
            }))
            return false;
        fs::remove(file);
        session.device().Tap(OkButton.x, OkButton.y);
        return WaitUntil([&] { return !Dialog().has_value(); }) &&
               WaitUntil([&] { return fs::exists(file); });
    }

    // Text typed key by key: keys and taps reach the program in the order
    // they were made, which typed text as a whole does not keep.
    void Type(std::u16string_view text) {
        for (char16_t c : text) {
            unsigned vk = 0;
            if (c >= u'a' && c <= u'z')
                vk = c - u'a' + 'A';
            else if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
                vk = c;
            else if (c == u',')
                vk = 0xBC; // VK_OEM_COMMA
            else if (c == u'.')
                vk = 0xBE; // VK_OEM_PERIOD
            else if (c == u'-')
                vk = 0xBD; // VK_OEM_MINUS
            ASSERT_NE(vk, 0u) << "no key types " << int(c);
            session.device().Key(vk, c);
        }
    }

    // The ok reaches the program as a posted command, which goes ahead of
    // typing still queued: before it, wait for what was typed to show, that
    // is for the field's pixels to differ from before and hold still.
    bool WaitFieldShows(POINT from, POINT to, const automation::Picture& before) {
        auto region = [&](const automation::Picture& p) {
            std::vector<std::uint32_t> v;
            for (int y = from.y; y < to.y; ++y)
                for (int x = from.x; x < to.x; ++x)
                    v.push_back(p.At(x, y));
            return v;
        };
        const std::vector<std::uint32_t> old = region(before);
        std::vector<std::uint32_t> last;
        return WaitUntil([&] {
            auto shot = session.device().Screenshot();
            if (!shot)
                return false;
            std::vector<std::uint32_t> now = region(*shot);
            const bool settled = now != old && now == last;
            last = std::move(now);
            return settled;
        });
    }
    // Types into the tax rate field (whose text is selected when the page opens).
    void TypeTaxRate(std::u16string_view text) {
        const automation::Picture before = Shot();
        Key("DELETE");
        Type(text);
        EXPECT_TRUE(WaitFieldShows(PagePoint(49, 17), PagePoint(95, 27), before));
    }
    void Key(const char* name) {
        auto k = automation::KeyByName(name);
        ASSERT_TRUE(k) << name;
        session.device().Key(k->virtualKey, k->character);
    }

    // The calculator's face once it is drawn and holds still.
    std::vector<std::uint32_t> SettledFace() {
        std::vector<std::uint32_t> last, now;
        WaitUntil([&] {
            now = CalculatorFace();
            const bool drawn = !now.empty() && std::count(now.begin(), now.end(), now.front()) <
                                                   long(now.size()) / 2;
            const bool settled = drawn && now == last;
            last = now;
            return settled;
        });
        return now;
    }

    // The calculator's window as the screen shows it, row by row.
    std::vector<std::uint32_t> CalculatorFace() {
        std::vector<std::uint32_t> face;
        auto calc = session.Calculator();
        auto shot = session.device().Screenshot();
        if (!calc || !shot)
            return face;
        for (int y = calc->rect.top; y < calc->rect.bottom; ++y)
            for (int x = calc->rect.left; x < calc->rect.right; ++x)
                face.push_back(shot->At(x, y));
        return face;
    }

    int CountColour(const automation::Picture& screen, POINT from, POINT to, std::uint32_t colour) {
        int n = 0;
        for (int y = from.y; y < to.y; ++y)
            for (int x = from.x; x < to.x; ++x)
                n += screen.At(x, y) == colour;
        return n;
    }

    std::optional<PageView> page;
};

TEST_F(SettingsWindow, EachWayInOpensItsTabAndTabsSwitchPagesWithoutStoring) {
    StartWith();
    ASSERT_TRUE(OpenWith(KeySet));
    std::vector<int> titles[4];
    titles[0] = page->title;
    const std::string before = SettingsBytes();
    for (int tab : {1, 2, 3})
        titles[tab] = TitleAfterTab(tab);
    EXPECT_EQ(TitleAfterTab(0), titles[0]);
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            EXPECT_NE(titles[i], titles[j])
                << "tabs " << i << " and " << j << " show the same page";
    EXPECT_EQ(SettingsBytes(), before) << "a tab switch wrote the settings";
    ASSERT_TRUE(Ok());

    ASSERT_TRUE(OpenWith(KeyWindowIcon));
    EXPECT_EQ(page->title, titles[2]);
    ASSERT_TRUE(Ok());
    ASSERT_TRUE(OpenOnTab(3));
    EXPECT_EQ(page->title, titles[3]);
    ASSERT_TRUE(Ok());
    ASSERT_TRUE(OpenOnTab(0)); // the launcher's "Properties"
    EXPECT_EQ(page->title, titles[2]);
    ASSERT_TRUE(Ok());
}

TEST_F(SettingsWindow, OkWithNoTabVisitedStoresTheTaxRateAndBothRatesAsShown) {
    StartWith([](SavedState& s) {
        s.settings.TaxRate = 7.123456;
        s.settings.IndexCurrency1 = 14; // Australia
        s.settings.IndexCurrency2 = 19; // Great Britain
        s.settings.Currencies.Rows[14].Rate = 1.88643;
        s.settings.Currencies.Rows[19].Rate = 0.70049;
    });
    ASSERT_TRUE(OpenWith(KeyWindowIcon));
    ASSERT_TRUE(Ok());
    SavedState saved = Saved();
    EXPECT_DOUBLE_EQ(saved.settings.TaxRate, 7.1235);
    EXPECT_DOUBLE_EQ(saved.settings.Currencies.Rows[14].Rate, 1.8864);
    EXPECT_DOUBLE_EQ(saved.settings.Currencies.Rows[19].Rate, 0.7005);
    EXPECT_EQ(saved.settings.Currencies.Count, 29);
}

// An installed copy keeps its file in the device's Program Files/Velmo: ok
// writes that file, the one the calculator loads, and shows nothing.
TEST_F(SettingsWindow, OkOfAnInstalledCopyWritesTheFileTheCalculatorUses) {
    const fs::path installed =
        fs::path(session.programDir()).parent_path() / "root" / "Program Files" / "Velmo";
    const fs::path file = installed / "calcSettings.dat";
    SavedState state;
    state.settings.ShowIcon = 0;
    state.settings.TaxRate = 7.5;
    ASSERT_TRUE(session.WriteSettings(state));
    fs::create_directories(installed);
    fs::rename(session.settingsPath(), file);
    ReadOnlyFolder readOnly(session.programDir());
    if (!readOnly.ok())
        GTEST_SKIP() << "no read-only folder for an installed copy (no mount namespace of our own)";
    ASSERT_TRUE(session.Start());
    for (int i = 0; i < 3; ++i)
        session.TapKey(Key1);
    ASSERT_TRUE(OpenWith(KeySet));
    ASSERT_TRUE(WaitUntil([&] {
        auto d = Dialog();
        return d && d->foreground;
    }));
    fs::remove(file);
    session.device().Tap(OkButton.x, OkButton.y);
    ASSERT_TRUE(WaitUntil([&] { return !Dialog().has_value(); }));
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(file); })) << "ok wrote no file in Program Files";
    EXPECT_FALSE(MessageBoxWindow().has_value()) << "ok showed an error";
    EXPECT_FALSE(session.SettingsFileExists());

    SavedState saved;
    LoadSettingsFile(saved.settings, saved.exchanger, saved.exchangerMode, saved.engine,
                     automation::Widen(file.string()));
    EXPECT_EQ(saved.settings.TaxRate, 7.5);
    EXPECT_EQ(saved.engine.CurrentRegister().PaddedText(), u"          111.");
}

TEST_F(SettingsWindow, ATaxRateTypedWithACommaIsWhatTaxPlusAdds) {
    StartWith();
    ASSERT_TRUE(OpenWith(KeySet));
    TypeTaxRate(u"12,5");
    ASSERT_TRUE(Ok());
    EXPECT_EQ(Saved().settings.TaxRate, 12.5);

    for (int key : {Key1, Key0, Key0, KeyTaxPlus})
        session.TapKey(key);
    ASSERT_TRUE(session.LongPressMenu(100, 40, 0));
    EXPECT_EQ(session.WaitClipboard(u"112.5"), u"112.5");
}

// Whether a rate box shows the painted, left-aligned rate (its field is
// hidden) rather than the right-aligned text of the field over it.
bool PaintedRateShows(const automation::Picture& screen, POINT group) {
    int ink = 0;
    for (int y = group.y + 41; y < group.y + 56; ++y)
        for (int x = group.x + 141; x < group.x + 166; ++x)
            ink += (screen.At(x, y) & 0xFFFFFF) != 0xFFFFFF;
    return ink > 0;
}

TEST_F(SettingsWindow, EcAndBaseCurrenciesShowTheirRatePaintedAndTheEcNamesInBoldBlue) {
    StartWith([](SavedState& s) {
        s.settings.IndexCurrency1 = 6; // Germany, a euro-zone row
        s.settings.IndexCurrency2 = 1; // the base currency
    });
    ASSERT_TRUE(OpenWith(KeySet));
    const POINT button1 = PagePoint(35, 40), button1End = PagePoint(145, 52);
    const POINT button2 = PagePoint(35, 81), button2End = PagePoint(145, 93);
    automation::Picture screen = session.ScreenWhen([&](const automation::Picture& shot) {
        return CountColour(shot, button1, button1End, EcBlue) > 0 &&
               PaintedRateShows(shot, PagePoint(4, 31));
    });
    EXPECT_GT(CountColour(screen, button1, button1End, EcBlue), 20);
    EXPECT_EQ(CountColour(screen, button2, button2End, EcBlue), 0);
    EXPECT_TRUE(PaintedRateShows(screen, PagePoint(4, 31))) << "field 1008 is shown for an EC row";
    EXPECT_TRUE(PaintedRateShows(screen, PagePoint(4, 72)))
        << "field 1009 is shown for the base row";
    ASSERT_TRUE(Ok());
}

TEST_F(SettingsWindow, AnOrdinaryCurrencyHasItsRateInAField) {
    StartWith([](SavedState& s) { s.settings.IndexCurrency1 = 14; });
    ASSERT_TRUE(OpenWith(KeySet));
    automation::Picture screen = session.ScreenWhen([&](const automation::Picture& shot) {
        return PaintedRateShows(shot, PagePoint(4, 72)); // the base row's painted rate is there
    });
    EXPECT_FALSE(PaintedRateShows(screen, PagePoint(4, 31)));
    ASSERT_TRUE(Ok());
}

TEST_F(SettingsWindow, WhatIsTypedNeverStoresAValueTheFileCannotGiveBack) {
    struct Case {
        std::u16string typed;
        double taxRate;
    };
    const Case cases[] = {
        {u"", 5.0},    // an empty field keeps the rate
        {u".", 5.0},   // so does a lone point
        {u"-3a", 3.0}, // the filter drops the sign and the letter
    };
    StartWith();
    for (const Case& c : cases) {
        ASSERT_TRUE(OpenWith(KeySet));
        TypeTaxRate(c.typed);
        ASSERT_TRUE(Ok());
        SavedState saved = Saved();
        EXPECT_EQ(saved.settings.TaxRate, c.taxRate) << automation::Narrow(c.typed);
        EXPECT_EQ(saved.settings.Currencies.Count, 29);
    }
    // A field without automatic scrolling takes the digits that fit; what it
    // took is stored and read back whole.
    ASSERT_TRUE(OpenWith(KeySet));
    const std::string digits = "1234567890123456789012345";
    TypeTaxRate(automation::Widen(digits));
    ASSERT_TRUE(Ok());
    char stored[64];
    std::snprintf(stored, sizeof stored, "%.0f", Saved().settings.TaxRate);
    EXPECT_GE(std::strlen(stored), 5u);
    EXPECT_EQ(digits.rfind(stored, 0), 0u) << stored << " is not what was typed";
}

// The currency list: rows found by their alternate shading, so the test
// taps the row it means whatever height the rows have.
class CurrencyList : public SettingsWindow {
protected:
    void OpenList() {
        ASSERT_TRUE(OpenWith(KeySet));
        TitleAfterTab(1);
    }

    // The y ranges of the rows in view, top first: the runs of one ground
    // colour in the Symbol column's empty right part, below the grey header.
    std::vector<std::pair<int, int>> Rows(const automation::Picture& screen) {
        std::vector<std::pair<int, int>> rows;
        const int x = page->origin.x + 166;
        const int top = PagePoint(0, 14).y, bottom = PagePoint(0, 129).y;
        int start = top;
        for (int y = top + 1; y <= bottom; ++y) {
            const std::uint32_t c = screen.At(x, start);
            if (y < bottom && screen.At(x, y) == c)
                continue;
            if (y - start >= 10 && c != HeaderGrey)
                rows.push_back({start, y});
            start = y;
        }
        return rows;
    }

    std::vector<std::pair<int, int>> RowsNow() {
        std::vector<std::pair<int, int>> rows;
        WaitUntil([&] {
            auto shot = session.device().Screenshot();
            if (shot)
                rows = Rows(*shot);
            return rows.size() >= 8;
        });
        return rows;
    }

    // Taps a row and waits for the list to show it selected. A second tap on
    // the selected row is a double tap, whose editor may cover the row at
    // once: there is no selection to wait for then.
    void TapRow(int row, bool waitSelected = true) {
        auto rows = RowsNow();
        ASSERT_GT(rows.size(), std::size_t(row));
        const int y = (rows[row].first + rows[row].second) / 2;
        session.device().Tap(PagePoint(20, 0).x, y);
        if (!waitSelected)
            return;
        EXPECT_TRUE(WaitUntil([&] {
            auto shot = session.device().Screenshot();
            if (!shot)
                return false;
            const std::uint32_t c = shot->At(page->origin.x + 166, y);
            return c != 0xFFFFFF && c != 0xF7F8F3;
        })) << "row "
            << row << " was not selected";
    }

    // Waits for the rows in view drawn in the euro-zone blue to be these.
    ::testing::AssertionResult EcRowsAre(const std::vector<int>& expected) {
        std::vector<int> seen;
        if (WaitUntil([&] { return (seen = EcRows()) == expected; }))
            return ::testing::AssertionSuccess();
        auto failure = ::testing::AssertionFailure() << "EC rows in view:";
        for (int r : seen)
            failure << " " << r;
        return failure;
    }

    // Which rows in view are drawn in the euro-zone blue.
    std::vector<int> EcRows() {
        auto shot = session.device().Screenshot();
        std::vector<int> ec;
        if (!shot)
            return ec;
        auto rows = Rows(*shot);
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (CountColour(*shot, {PagePoint(1, 0).x, rows[i].first},
                            {PagePoint(150, 0).x, rows[i].second}, EcBlue) > 0)
                ec.push_back(int(i));
        return ec;
    }

    // A tap on a column header, and the sorted rows it shows: with the
    // default table the euro-zone rows in view tell the orders apart.
    void SortByRate() {
        TapPage(130, 18);
        // Nine rows show above the horizontal scroll bar.
        EXPECT_TRUE(EcRowsAre({1, 8})); // GBP, IEP*, USD, EUR, CAD, CHF, SGD, AUD, DEM*
    }
    void SortByCountry() {
        TapPage(20, 18);
        EXPECT_TRUE(EcRowsAre({1, 2, 8})); // Australia, Austria*, Belgium*, ... Finland*
    }
    void TapButton(int x, int width) { TapPage(x + width / 2, 137); }
    void Add() { TapButton(30, 29); }
    void Delete() { TapButton(62, 27); }
    void Edit() { TapButton(92, 30); }

    std::optional<automation::WindowEntry> Editor() {
        for (const automation::WindowEntry& w : session.device().Windows())
            if (w.title == u"Add / Edit Currency" && w.visible)
                return w;
        return std::nullopt;
    }
    // Waits for the editor to be in front (its ok is then the navigation
    // bar's), or gone.
    bool WaitEditor(bool open) {
        bool ok = WaitUntil([&] {
            auto editor = Editor();
            return open ? editor && editor->foreground : !editor;
        });
        return ok;
    }
    // A point of the editor given in its template's dialog units.
    POINT EditorPoint(int x, int y) {
        auto editor = Editor();
        if (!editor)
            return {0, 0};
        const int left = editor->rect.left + 1;
        const int top = editor->rect.bottom - 1 - ce::DialogUnitsToPixelsY(137, base);
        return {left + ce::DialogUnitsToPixelsX(x, base), top + ce::DialogUnitsToPixelsY(y, base)};
    }
    // Taps into a field of the editor, given by its template's top-left corner.
    void TapEditorField(int x, int y) {
        POINT p = EditorPoint(x + 39, y + 6);
        session.device().Tap(p.x, p.y);
    }
    void TapEditorOk() {
        ASSERT_TRUE(WaitEditor(true));
        session.device().Tap(OkButton.x, OkButton.y);
    }
    // Adds Poland's zloty through the editor, typed key by key, and confirms it.
    void AddZloty() {
        Add();
        ASSERT_TRUE(WaitEditor(true));
        // The country field has the focus; the tab key goes from field to field.
        Type(u"Poland");
        Key("TAB");
        Type(u"Zloty");
        Key("TAB");
        Type(u"PLNX"); // three characters at most
        Key("TAB");
        const automation::Picture before = Shot();
        Key("END");
        for (int i = 0; i < 6; ++i)
            Key("BACK");
        Type(u"3,9");
        EXPECT_TRUE(WaitFieldShows(EditorPoint(48, 47), EditorPoint(125, 57), before));
        TapEditorOk();
        ASSERT_TRUE(WaitEditor(false));
    }
};

TEST_F(CurrencyList, TheEuroAndTheBaseRowOnlyShowTheirRefusal) {
    StartWith();
    OpenList();
    SortByRate(); // GBP, IEP, USD, EUR, ...
    for (int row : {2, 3}) {
        TapRow(row);
        Delete();
        ASSERT_TRUE(WaitMessageBox()) << "row " << row;
        Key("RETURN");
        ASSERT_TRUE(WaitNoMessageBox());
    }
    ASSERT_TRUE(Ok());
    SavedState saved = Saved();
    EXPECT_EQ(saved.settings.Currencies.Count, 29);
}

TEST_F(CurrencyList, DeletingCurrencyOnesRowAfterYesMakesItTheBaseAndNoChangesNothing) {
    StartWith([](SavedState& s) {
        s.settings.IndexCurrency1 = 19; // Great Britain, the lowest rate
        s.settings.IndexCurrency2 = 24; // Norway, after it in the table
    });
    OpenList();
    SortByRate();
    TapRow(0);
    Delete();
    ASSERT_TRUE(WaitMessageBox());
    Key("ESCAPE"); // No
    ASSERT_TRUE(WaitNoMessageBox());
    Delete();
    ASSERT_TRUE(WaitMessageBox());
    Key("RETURN"); // Yes
    ASSERT_TRUE(WaitNoMessageBox());
    ASSERT_TRUE(Ok());
    SavedState saved = Saved();
    ASSERT_EQ(saved.settings.Currencies.Count, 28);
    EXPECT_EQ(saved.settings.IndexCurrency1, 1);
    EXPECT_EQ(std::u16string(
                  FieldText(saved.settings.Currencies.Rows[saved.settings.IndexCurrency2].Country)),
              u"Norway");
    EXPECT_EQ(saved.settings.Currencies.Rows[19].Country, std::u16string(u"Hong Kong"));
}

TEST_F(CurrencyList, AfterDeletingAMiddleRowTheRowsBehindItKeepTheirOwnData) {
    StartWith();
    OpenList();
    SortByRate();
    SortByCountry();
    TapRow(1); // Austria, the first EC row of the table: every row after it moves up
    Delete();
    ASSERT_TRUE(WaitMessageBox());
    Key("RETURN");
    ASSERT_TRUE(WaitNoMessageBox());
    // Sorting reads each item's own row, and the moved EC rows stay bold.
    SortByRate();
    ASSERT_TRUE(Ok());
    SavedState saved = Saved();
    ASSERT_EQ(saved.settings.Currencies.Count, 28);
    EXPECT_EQ(std::u16string(FieldText(saved.settings.Currencies.Rows[2].Country)), u"Belgium");
}

TEST_F(CurrencyList, AddWithBlankFieldsIsRefusedAndACancelledAddAddsNothing) {
    StartWith();
    OpenList();
    Add();
    TapEditorOk();
    ASSERT_TRUE(WaitMessageBox());
    Key("RETURN");
    ASSERT_TRUE(WaitNoMessageBox());
    ASSERT_TRUE(Editor()) << "a refused ok keeps the editor open";
    Key("ESCAPE");
    ASSERT_TRUE(WaitEditor(false));
    ASSERT_TRUE(Ok());
    EXPECT_EQ(Saved().settings.Currencies.Count, 29);
}

TEST_F(CurrencyList, AConfirmedAddIsAppendedToTheTable) {
    StartWith();
    OpenList();
    ASSERT_NO_FATAL_FAILURE(AddZloty());
    ASSERT_TRUE(Ok());
    SavedState saved = Saved();
    ASSERT_EQ(saved.settings.Currencies.Count, 30);
    const CurrencyRecord& added = saved.settings.Currencies.Rows[29];
    EXPECT_EQ(std::u16string(FieldText(added.Country)), u"Poland");
    EXPECT_EQ(std::u16string(FieldText(added.Currency)), u"Zloty");
    EXPECT_EQ(std::u16string(FieldText(added.Symbol)), u"PLN");
    EXPECT_EQ(added.Rate, 3.9);
    EXPECT_EQ(added.IsEC, 0);
    EXPECT_EQ(added.Decimals, 2) << "a new currency rounds to two decimals unless told otherwise";
}

TEST_F(CurrencyList, AnAddToAFullTableIsRefusedWithAMessage) {
    StartWith([](SavedState& s) {
        CurrencyTable& table = s.settings.Currencies;
        for (int i = table.Count; i < MaxCurrencies; ++i) {
            CurrencyRecord row = table.Rows[0];
            SetField(row.Country, u"Land " + std::u16string(1, char16_t(u'A' + i / 26)) +
                                      std::u16string(1, char16_t(u'a' + i % 26)));
            table.Rows[i] = row;
        }
        table.Count = MaxCurrencies;
    });
    OpenList();
    ASSERT_NO_FATAL_FAILURE(AddZloty());
    ASSERT_TRUE(WaitMessageBox()) << "a full table says so";
    Key("RETURN");
    ASSERT_TRUE(WaitNoMessageBox());
    ASSERT_TRUE(Ok());
    SavedState saved = Saved();
    EXPECT_EQ(saved.settings.Currencies.Count, MaxCurrencies);
    EXPECT_EQ(saved.settings.FindByCountry(u"Poland"), MaxCurrencies);
}

TEST_F(CurrencyList, ADoubleTapEditsAndAnEcRatesFieldTakesNoTyping) {
    StartWith();
    OpenList();
    SortByRate();
    TapRow(1); // Ireland, EC
    TapRow(1, false);
    ASSERT_TRUE(WaitEditor(true));
    TapEditorField(47, 46);
    Key("END");
    Type(u"9");
    // The read-only field shows nothing to wait for; a letter added to the
    // currency name after it does, and keys are read in order.
    TapEditorField(47, 18);
    const automation::Picture before = Shot();
    Key("END");
    Type(u"s");
    EXPECT_TRUE(WaitFieldShows(EditorPoint(48, 19), EditorPoint(125, 29), before));
    TapEditorOk();
    ASSERT_TRUE(WaitEditor(false));
    ASSERT_TRUE(Ok());
    // The field shows four decimals, which ok keeps; the typed 9 went nowhere.
    SavedState saved = Saved();
    EXPECT_EQ(saved.settings.Currencies.Rows[7].Rate, 0.7876);
    EXPECT_EQ(std::u16string(FieldText(saved.settings.Currencies.Rows[7].Currency)), u"Punts");
}

class Properties : public SettingsWindow {
protected:
    void OpenProperties() { ASSERT_TRUE(OpenWith(KeyWindowIcon)); }
    void TapBox(int y) { TapPage(15, y + 5); }
    std::string ShortcutPath() const { return session_root() + "/Windows/StartUp/Velmo.lnk"; }
    std::string session_root() const {
        return fs::path(session.programDir()).parent_path().string() + "/root";
    }
    // A device started on the session's root runs its Startup shortcut: the
    // calculator shows there (and is closed again).
    void ASecondDeviceOnTheRootStartsTheCalculator() {
        automation::DeviceStartOptions options;
        options.extraArgs = {"--root", session_root()};
        std::string error;
        auto second = automation::TestDevice::Start(options, &error);
        ASSERT_TRUE(second) << error;
        std::optional<automation::WindowEntry> started;
        EXPECT_TRUE(second->session().WaitWindow(u"VELMO_CALCULATOR", u"Velmo",
                                                 automation::WindowState::Visible,
                                                 milliseconds(5000), &started));
        if (started) {
            second->session().Post(started->hwnd, WM_CLOSE, 0, 0);
            EXPECT_TRUE(second->session().WaitWindow(
                u"VELMO_CALCULATOR", u"Velmo", automation::WindowState::Gone, milliseconds(5000)));
        }
        second->Stop();
    }
};

TEST_F(Properties, RegisterToStartupWritesTheShortcutAndTheDeviceRunsIt) {
    StartWith();
    OpenProperties();
    TapBox(22);
    ASSERT_TRUE(Ok());
    EXPECT_EQ(FileBytes(ShortcutPath()), "17#\"" + session.programDir() + "/Velmo.exe\"");

    // Reopened, the box shows the file is there: ok keeps it.
    OpenProperties();
    ASSERT_TRUE(Ok());
    EXPECT_TRUE(fs::exists(ShortcutPath()));

    // A device started on the same root starts the calculator by itself.
    ASSERT_NO_FATAL_FAILURE(ASecondDeviceOnTheRootStartsTheCalculator());

    OpenProperties();
    TapBox(22);
    ASSERT_TRUE(Ok());
    EXPECT_FALSE(fs::exists(ShortcutPath()));
}

// A folder named beyond Latin-1: the shortcut names it whole, the page reads
// it back as registered, and a device started on the same root runs it.
TEST_F(Properties, AShortcutToAFolderBeyondLatin1IsReadBackAndRunByTheDevice) {
    const fs::path folder =
        fs::path(session.programDir()).parent_path() / u8"p_\u00e4_\u00f6_\u7a7a_\u20ac";
    fs::create_directories(folder);
    fs::copy_file(fs::path(session.programDir()) / "Velmo", folder / "Velmo");
    const fs::path file = folder / "calcSettings.dat";
    SavedState state;
    state.settings.ShowIcon = 0;
    ASSERT_TRUE(SaveSettingsFile(state.settings, state.exchanger, false, state.engine,
                                 automation::Widen(file.string())));
    const pid_t velmo = session.testDevice().Spawn((folder / "Velmo").string());
    ASSERT_TRUE(session.device().WaitWindow(u"VELMO_CALCULATOR", u"Velmo",
                                            automation::WindowState::Visible, milliseconds(5000)));
    OpenProperties();
    TapBox(22);
    ASSERT_TRUE(Ok(file));
    EXPECT_EQ(FileBytes(ShortcutPath()), "17#\"" + folder.string() + "/Velmo.exe\"");

    // A device started on the same root starts this calculator by itself.
    ASSERT_NO_FATAL_FAILURE(ASecondDeviceOnTheRootStartsTheCalculator());

    // Shown ticked, so a tap clears the box and ok removes the shortcut.
    OpenProperties();
    TapBox(22);
    ASSERT_TRUE(Ok(file));
    EXPECT_FALSE(fs::exists(ShortcutPath())) << "the shortcut did not read back as registered";

    auto calc = session.Calculator();
    ASSERT_TRUE(calc);
    session.device().Post(calc->hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(session.WaitExit(velmo, milliseconds(5000)), 0);
}

// Another copy's shortcut shows unticked, and an ok that leaves the box so
// leaves that copy's shortcut as it was.
TEST_F(Properties, AnotherCopysShortcutIsNeitherShownAsThisOnesNorRemoved) {
    const std::string other = "17#\"/opt/other/Velmo.exe\"";
    fs::create_directories(fs::path(ShortcutPath()).parent_path());
    std::ofstream(ShortcutPath(), std::ios::binary) << other;
    StartWith();
    OpenProperties();
    ASSERT_TRUE(Ok());
    EXPECT_EQ(FileBytes(ShortcutPath()), other);
}

// A Startup folder that cannot be written: ok says that the shortcut was not
// written, instead of a box found unticked at the next opening.
TEST_F(Properties, AShortcutThatCannotBeWrittenIsReported) {
    const fs::path startup = fs::path(session_root()) / "Windows" / "StartUp";
    fs::create_directories(startup);
    ReadOnlyFolder readOnly(startup);
    if (!readOnly.ok())
        GTEST_SKIP() << "no read-only folder (no mount namespace of our own)";
    StartWith();
    OpenProperties();
    TapBox(22);
    ASSERT_TRUE(WaitUntil([&] {
        auto d = Dialog();
        return d && d->foreground;
    }));
    session.device().Tap(OkButton.x, OkButton.y);
    ASSERT_TRUE(WaitMessageBox()) << "the failed write was not reported";
    EXPECT_EQ(MessageBoxWindow()->title, u"Velmo");
    Key("RETURN");
    EXPECT_TRUE(WaitNoMessageBox());
    EXPECT_TRUE(WaitUntil([&] { return !Dialog().has_value(); }));
    EXPECT_TRUE(WaitUntil([&] { return session.SettingsFileExists(); }))
        << "ok still saves the settings";
    EXPECT_FALSE(fs::exists(startup / "Velmo.lnk"));
}

TEST_F(Properties, AlwaysOnTopHoldsAtOnceWithoutMovingAndAfterARestart) {
    StartWith();
    const RECT before = session.CalculatorRect();
    OpenProperties();
    TapBox(41);
    ASSERT_TRUE(Ok());
    auto calc = session.Calculator();
    ASSERT_TRUE(calc);
    EXPECT_TRUE(calc->topmost);
    EXPECT_EQ(calc->rect.left, before.left);
    EXPECT_EQ(calc->rect.top, before.top);
    EXPECT_EQ(Saved().settings.OnTop, 1);

    session.device().Post(calc->hwnd, WM_CLOSE, 0, 0);
    ASSERT_TRUE(session.WaitGone(milliseconds(5000)));
    ASSERT_TRUE(session.Start());
    calc = session.Calculator();
    ASSERT_TRUE(calc);
    EXPECT_TRUE(calc->topmost);
}

TEST_F(Properties, WhiteIsStoredAndTheDisplayTurnsWhiteWhenTheWindowCloses) {
    // The face of a calculator that starts on the white scheme.
    StartWith([](SavedState& s) { s.settings.ScreenColor = 3; });
    const std::vector<std::uint32_t> white = SettledFace();
    ASSERT_FALSE(white.empty());
    auto calc = session.Calculator();
    ASSERT_TRUE(calc);
    session.device().Post(calc->hwnd, WM_CLOSE, 0, 0);
    ASSERT_TRUE(session.WaitGone(milliseconds(5000)));

    StartWith();
    ASSERT_NE(SettledFace(), white);
    OpenProperties();
    auto listOpen = [&] {
        for (const automation::WindowEntry& w : session.device().Windows())
            if (w.className == u"ce_ComboList" && w.visible)
                return true;
        return false;
    };
    const automation::Picture before = Shot();
    TapPage(70, 86); // the colour list drops
    ASSERT_TRUE(WaitUntil(listOpen));
    Key("END");
    Key("RETURN");
    ASSERT_TRUE(WaitUntil([&] { return !listOpen(); }));
    EXPECT_TRUE(WaitFieldShows(PagePoint(47, 82), PagePoint(90, 90), before));
    ASSERT_TRUE(Ok());
    EXPECT_EQ(Saved().settings.ScreenColor, 3);
    EXPECT_TRUE(WaitUntil([&] { return CalculatorFace() == white; }));
}

TEST_F(Properties, TheIconOptionWithoutALauncherStaysOff) {
    StartWith();
    OpenProperties();
    TapBox(59);
    ASSERT_TRUE(Ok());
    EXPECT_EQ(Saved().settings.ShowIcon, 0);
}

TEST_F(SettingsWindow, AboutShowsTheProgramsIcon) {
    StartWith();
    ASSERT_TRUE(OpenOnTab(3));
    EXPECT_TRUE(session.WaitAboutIcon(page->origin))
        << "the icon is not drawn where the page puts it";
    ASSERT_TRUE(Ok());
}

// The currency picker a currency button opens: a small popup of the program.
std::optional<automation::WindowEntry> Picker(VelmoSession& session) {
    for (const automation::WindowEntry& w : session.device().Windows())
        if (w.visible && w.pid == session.pid() && w.className == u"Dialog" && w.title != u"Velmo")
            return w;
    return std::nullopt;
}

TEST_F(SettingsWindow, ACurrencyButtonPicksAndTheTapThatClosedItsPickerDoesNotReopenIt) {
    StartWith([](SavedState& s) { s.settings.IndexCurrency1 = 14; }); // Australia
    ASSERT_TRUE(OpenWith(KeySet));
    const POINT button = PagePoint(60, 46);
    session.device().Tap(button.x, button.y);
    ASSERT_TRUE(WaitUntil([&] { return Picker(session).has_value(); }));

    // The tap on the button outside the popup closes it, and only that.
    session.device().Tap(button.x, button.y);
    ASSERT_TRUE(WaitUntil([&] { return !Picker(session).has_value(); }));
    EXPECT_FALSE(WaitUntil([&] { return Picker(session).has_value(); }, milliseconds(500)));

    // A later tap opens it again, with Australia, the first country, on top;
    // a tap on the row below chooses Austria.
    session.device().Tap(button.x, button.y);
    std::optional<automation::WindowEntry> popup;
    ASSERT_TRUE(WaitUntil([&] { return (popup = Picker(session)).has_value(); }));
    EXPECT_NEAR(popup->rect.left, PagePoint(35, 0).x, 1)
        << "the popup hangs from the button's left edge";
    session.device().Tap(popup->rect.left + 20, popup->rect.top + 23);
    ASSERT_TRUE(WaitUntil([&] { return !Picker(session).has_value(); }));
    // The line now shows an EC currency: its name in the euro-zone blue.
    const POINT button1 = PagePoint(35, 40), button1End = PagePoint(145, 52);
    session.ScreenWhen([&](const automation::Picture& shot) {
        return CountColour(shot, button1, button1End, EcBlue) > 0;
    });
    ASSERT_TRUE(Ok());
    EXPECT_EQ(Saved().settings.IndexCurrency1, 2);
}

} // namespace
} // namespace velmo_e2e
