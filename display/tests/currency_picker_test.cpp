// The currency picker on an in-process device: a popup standing in for
// dialog 165 (the dialog procedure, the list control 1072 it holds), placed,
// filled and sorted from the default table, the current currency focused,
// the rows drawn by the list holder, a tap committed by the list's timer and
// the popup's closing when it stops being active.

#include "display/currency_picker.h"

#include "common/messages.h"
#include "currency/app_settings.h"
#include "device/core/testing/test_device.h"
#include "display/list_view_holder.h"
#include "display/picker_request.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// On the 240 by 320 screen a popup of this size lies flush with the right and bottom edges at (90,
// 200).
constexpr int PopupWidth = 150;
constexpr int PopupHeight = 120;
// LVS_OWNERDRAWFIXED makes the list send WM_DRAWITEM to its parent, which is how the rows reach
// the holder. LVS_SHOWSELALWAYS keeps the selection visible while another window has the focus.
constexpr DWORD ListStyle = WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_NOCOLUMNHEADER |
                            LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS | LVS_EDITLABELS;

// What the owner heard.
std::vector<WPARAM> closings;

// Notes the wParam of the closing message: 1 after a choice, 0 when the popup lost the activation.
LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == UM_PICKER_CLOSED)
        closings.push_back(wParam);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// The popup as the dialog manager would run it: the picker's procedure
// first, the default handling when it declines.
LRESULT CALLBACK PopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // As with a dialog procedure, a nonzero answer means the message was handled.
    if (CurrencyPickerProc(hwnd, message, wParam, lParam))
        return 0;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Gives a test its own device, default settings, owner window and font. The test may change the
// settings first, then calls Open, which builds the popup and its list and leaves their handles in
// the fixture. Another Open replaces those handles, so tests that open twice destroy the popup in
// between.
class CurrencyPickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The vector is shared by the tests and would otherwise still hold the closings of the one
        // before.
        closings.clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = OwnerProc;
        wc.lpszClassName = u"PickerTestOwner";
        ASSERT_NE(RegisterClass(&wc), 0);
        wc.lpfnWndProc = PopupProc;
        wc.lpszClassName = u"PickerTestPopup";
        ASSERT_NE(RegisterClass(&wc), 0);
        settings = std::make_unique<AppSettings>();
        owner = CreateWindowEx(0, u"PickerTestOwner", u"", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320,
                               nullptr, nullptr, nullptr, nullptr);
        font = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Tahoma");
    }
    void TearDown() override {
        // The popup may be gone already, destroyed by the test or closed by the picker itself.
        if (popup != nullptr && IsWindow(popup))
            DestroyWindow(popup);
        DestroyWindow(owner);
        // Deleted after the popup, because the list inside it was given this font.
        DeleteObject(font);
        // The holder outlives the test, so its handle is cleared lest the next test find a dead
        // list.
        PickerListHolder().window = nullptr;
    }

    // Opens the popup for a request, as the opener does.
    HWND Open(POINT anchor, int line) {
        // The popup gets only the address of the request, so it must be a member and not a local
        // of this function.
        request = PickerRequest{owner, anchor, line, settings.get()};
        popup = CreateWindowEx(0, u"PickerTestPopup", u"", WS_POPUP | WS_BORDER, 0, 0, PopupWidth,
                               PopupHeight, owner, nullptr, nullptr, nullptr);
        // The border takes some of the popup's size, so the list is fitted to the client area.
        RECT client;
        GetClientRect(popup, &client);
        list = CreateWindowEx(
            0, WC_LISTVIEW, u"", ListStyle, 0, 0, client.right, client.bottom, popup,
            reinterpret_cast<HMENU>(static_cast<std::intptr_t>(PickerListId)), nullptr, nullptr);
        SendMessage(list, WM_SETFONT, WPARAM(font), 0);
        // Sent by hand, as no dialog manager is involved. The list has to exist by now, because
        // the picker fills it, sorts it and sets the focus while handling this message.
        SendMessage(popup, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&request));
        // Shown only after the picker has moved the popup to its place.
        ShowWindow(popup, SW_SHOW);
        dev.Pump();
        return popup;
    }
    std::u16string Cell(int item, int column) {
        char16_t text[100] = {};
        LVITEM lvi;
        lvi.iSubItem = column;
        lvi.pszText = text;
        lvi.cchTextMax = 100;
        // The item number travels in wParam; the structure brings only the column and the buffer.
        // If nothing is written, the zeroed buffer reads as an empty string.
        SendMessage(list, LVM_GETITEMTEXT, WPARAM(item), LPARAM(&lvi));
        return text;
    }
    // The item's data value is the address of its row in the settings' table, so comparing
    // pointers tells which row an item stands for, whatever its place in the sorted list.
    const CurrencyRecord* Record(int item) {
        LVITEM lvi;
        lvi.mask = LVIF_PARAM;
        lvi.iItem = item;
        SendMessage(list, LVM_GETITEM, 0, LPARAM(&lvi));
        return reinterpret_cast<const CurrencyRecord*>(lvi.lParam);
    }
    // The first item showing this country, or -1. Items are in sorted order, so the result is no
    // index into the currency table.
    int ItemOfCountry(const char16_t* country) {
        for (int i = 0; i < ListView_GetItemCount(list); ++i)
            if (Cell(i, 0) == country)
                return i;
        return -1;
    }
    RECT Bounds(int item) {
        RECT r{};
        ListView_GetItemRect(list, item, &r, LVIR_BOUNDS);
        return r;
    }
    void TapItem(int item) {
        // Scrolling moves the rows, so the bounds are read only once the item is in view and the
        // messages are pumped.
        ListView_EnsureVisible(list, item, FALSE);
        dev.Pump();
        RECT r = Bounds(item);
        POINT p{r.left + 10, (r.top + r.bottom) / 2};
        // Item bounds are in the list's client pixels, whereas the tap is given in screen pixels.
        ClientToScreen(list, &p);
        dev.Tap(p.x, p.y);
    }
    int Focused() { return ListView_GetNextItem(list, -1, LVNI_FOCUSED); }
    int Top() { return int(SendMessage(list, LVM_GETTOPINDEX, 0, 0)); }
    int PerPage() { return int(SendMessage(list, LVM_GETCOUNTPERPAGE, 0, 0)); }
    // Pixels of one colour in the part of r the list shows, left of its
    // scroll bar (the whole table never fits).
    int Ink(RECT r, std::uint32_t colour) {
        RECT client;
        GetClientRect(list, &client);
        client.right -= 13;
        // A row scrolled out of view leaves an empty rectangle and counts 0, so an expected count
        // of 0 says something only about a visible row.
        IntersectRect(&r, &r, &client);
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += dev.WindowPixel(list, x, y) == colour;
        return n;
    }

    // Declared first, so it is built before the other members and destroyed after them.
    device::testing::TestDevice dev;
    std::unique_ptr<AppSettings> settings;
    PickerRequest request;
    HWND owner = nullptr;
    HWND popup = nullptr;
    HWND list = nullptr;
    HFONT font = nullptr;
};

TEST(PickerPlacement, KeepsThePopupOnTheScreen) {
    struct Case {
        POINT anchor;
        POINT placed;
    } cases[] = {
        {{50, 60}, {50, 60}},
        {{100, 60}, {90, 60}},   // 100 + 150 reaches the right edge: flush at 240 - 150
        {{89, 60}, {89, 60}},    // ends at 239: stays
        {{90, 60}, {90, 60}},    // ends exactly at the edge: flush, the same place
        {{50, 250}, {50, 200}},  // reaches the bottom: flush at 320 - 120
        {{230, 310}, {90, 200}}, // both
        {{-20, -5}, {0, 0}},     // left of and above the screen
    };
    for (const auto& c : cases) {
        POINT p = PickerPlacement(c.anchor, PopupWidth, PopupHeight);
        EXPECT_EQ(p.x, c.placed.x) << c.anchor.x << "," << c.anchor.y;
        EXPECT_EQ(p.y, c.placed.y) << c.anchor.x << "," << c.anchor.y;
    }
    // A popup wider than the screen goes to its left edge.
    EXPECT_EQ(PickerPlacement({100, 0}, 300, 10).x, 0);
}

TEST_F(CurrencyPickerTest, ThePopupIsMovedToItsPlaceOnOpening) {
    Open({180, 290}, 0);
    RECT r;
    GetWindowRect(popup, &r);
    // 180 + 150 passes 240 and 290 + 120 passes 320, so both coordinates are pulled back, to 90
    // and 200.
    EXPECT_EQ(r.left, ScreenWidth - PopupWidth);
    EXPECT_EQ(r.top, ScreenHeight - PopupHeight);
    // The popup is moved, not resized.
    EXPECT_EQ(r.right - r.left, PopupWidth);
    EXPECT_EQ(PickerListHolder().window, list);
}

TEST_F(CurrencyPickerTest, ListsEveryCurrencySortedByCountryWithItsCells) {
    Open({10, 10}, 0);
    const CurrencyTable& table = settings->Currencies;
    ASSERT_EQ(ListView_GetItemCount(list), table.Count);
    // Neighbours may be equal, as two rows can name the same country.
    for (int i = 1; i < table.Count; ++i)
        EXPECT_LE(lstrcmpiW(Cell(i - 1, 0).c_str(), Cell(i, 0).c_str()), 0) << i;
    EXPECT_LT(ItemOfCountry(u"Australia"), ItemOfCountry(u"Austria"));
    EXPECT_GT(ItemOfCountry(u"Euro Union"), ItemOfCountry(u"Denmark"));
    EXPECT_LT(ItemOfCountry(u"Euro Union"), ItemOfCountry(u"Finland"));
    // Every item is bound to its own row and shows its cells.
    for (int i = 0; i < table.Count; ++i) {
        const CurrencyRecord* r = Record(i);
        ASSERT_NE(r, nullptr);
        // The pointer must lie within the used rows of the settings' own table, which rules out a
        // pointer to a copy.
        ASSERT_GE(r, &table.Rows[0]);
        ASSERT_LT(r, &table.Rows[table.Count]);
        EXPECT_EQ(Cell(i, 0), r->Country);
        EXPECT_EQ(Cell(i, 1), r->Currency);
        EXPECT_EQ(Cell(i, 2), r->Symbol);
    }
    // The loop compares the first three columns with the record; the fourth is checked on one
    // known row.
    EXPECT_EQ(Cell(ItemOfCountry(u"Austria"), 3), u"13.7603");
    // The first two columns fill the popup's 150 pixels (85 + 65). The other two have no width,
    // yet their cells still hold text, as the checks above show.
    const int widths[] = {85, 65, 0, 0};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(SendMessage(list, LVM_GETCOLUMNWIDTH, WPARAM(c), 0), widths[c]);
    EXPECT_EQ(SendMessage(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0),
              LRESULT(LVS_EX_FULLROWSELECT | LVS_EX_TRACKSELECT));
}

TEST_F(CurrencyPickerTest, SortingIgnoresCase) {
    // Both names are set before Open, since the list is filled while the popup opens. By plain
    // character codes the capital Z would come before the small a and the two rows would swap
    // ends.
    SetField(settings->Currencies.Rows[3].Country, u"aardvark land");
    SetField(settings->Currencies.Rows[4].Country, u"ZEBRA COAST");
    Open({10, 10}, 0);
    EXPECT_EQ(Cell(0, 0), u"aardvark land");
    EXPECT_EQ(Cell(ListView_GetItemCount(list) - 1, 0), u"ZEBRA COAST");
}

TEST_F(CurrencyPickerTest, TheLinesCurrentCurrencyIsFocusedAndInViewEvenFarDown) {
    // The row whose country sorts last, for line 1; Austria for line 0.
    int last = 0;
    // Finds the row by the comparison the sort test uses, so it should become the last item of the
    // list.
    for (int i = 1; i < settings->Currencies.Count; ++i)
        if (lstrcmpiW(settings->Currencies.Rows[i].Country,
                      settings->Currencies.Rows[last].Country) > 0)
            last = i;
    settings->IndexCurrency1 = settings->FindByCountry(u"Austria");
    settings->IndexCurrency2 = last;
    struct Case {
        int line;
        int index;
    } cases[] = {{0, settings->IndexCurrency1}, {1, last}};
    for (const auto& c : cases) {
        Open({10, 10}, c.line);
        int item = Focused();
        ASSERT_GE(item, 0) << c.line;
        // Compared by record, because the item's place in the sorted list differs from the row's
        // index in the table.
        EXPECT_EQ(Record(item), &settings->Currencies.Rows[c.index]);
        EXPECT_EQ(PickerListHolder().currentItem, item);
        // In view means from the top item up to, but not including, the top item plus the number
        // that fit on a page.
        EXPECT_GE(item, Top());
        EXPECT_LT(item, Top() + PerPage());
        if (c.line == 1) {
            EXPECT_EQ(item, settings->Currencies.Count - 1);
            EXPECT_GT(Top(), 0) << "scrolled to the end";
        }
        // Frees the place for the popup of the next case.
        DestroyWindow(popup);
    }
}

TEST_F(CurrencyPickerTest, NoRowIsFocusedForAnIndexThatNamesNoRow) {
    // Three past the end of the used rows, so the index matches no item. Both the list and the
    // holder must then report -1.
    settings->IndexCurrency1 = settings->Currencies.Count + 3;
    Open({10, 10}, 0);
    EXPECT_EQ(Focused(), -1);
    EXPECT_EQ(PickerListHolder().currentItem, -1);
}

TEST_F(CurrencyPickerTest, RowsAreShadedInTurnAndEuroZoneRowsBoldAndBlue) {
    settings->IndexCurrency1 = settings->Currencies.Count + 3; // nothing highlighted
    Open({10, 10}, 0);
    const std::uint32_t window = ce::ToPixel(GetSysColor(COLOR_WINDOW));
    const std::uint32_t shaded = ce::ToPixel(ShadedRowColour);
    for (int item = 0; item < 3; ++item) {
        RECT r = Bounds(item);
        // Items count from 0, so the second row is the first shaded one. The corner pixel shows
        // the row's background.
        EXPECT_EQ(dev.WindowPixel(list, r.left, r.top), item % 2 ? shaded : window) << item;
        // The far end of the 85 pixel wide first column, on the row's bottom line: the shading has
        // to reach there too.
        EXPECT_EQ(dev.WindowPixel(list, r.left + 84, r.bottom - 1), item % 2 ? shaded : window)
            << item;
    }
    // Austria is euro-zone, Australia is not: blue against black, and the
    // bold face inks more of the same text.
    int austria = ItemOfCountry(u"Austria");
    int australia = ItemOfCountry(u"Australia");
    ASSERT_TRUE(settings->Currencies.Rows[settings->FindByCountry(u"Austria")].IsEC);
    RECT ec = Bounds(austria);
    RECT plain = Bounds(australia);
    const std::uint32_t blue = ce::ToPixel(EuroZoneTextColour);
    const std::uint32_t black = ce::ToPixel(GetSysColor(COLOR_WINDOWTEXT));
    // More than 20 pixels proves that text was drawn without fixing the exact shape of the
    // letters.
    EXPECT_GT(Ink(ec, blue), 20);
    EXPECT_EQ(Ink(ec, black), 0);
    EXPECT_GT(Ink(plain, black), 20);
    EXPECT_EQ(Ink(plain, blue), 0);
    int boldInk = Ink(ec, blue);
    // The list's items point at the table's rows, so changing the record is enough for the next
    // drawing to see it. The list need not be filled again.
    settings->Currencies.Rows[settings->FindByCountry(u"Austria")].IsEC = 0;
    InvalidateRect(list, nullptr, FALSE);
    // The repaint has to run before the pixels are read.
    dev.Pump();
    // The text is black now, so black ink is compared with the blue counted earlier.
    EXPECT_LT(Ink(ec, black), boldInk) << "the same texts in the normal weight";
}

TEST_F(CurrencyPickerTest, TheFocusedRowIsHighlightedWhiteOnTheCaptionColourForTheEuroZone) {
    settings->IndexCurrency1 = settings->FindByCountry(u"Austria");
    Open({10, 10}, 0);
    RECT r = Bounds(Focused());
    const std::uint32_t caption = ce::ToPixel(GetSysColor(COLOR_ACTIVECAPTION));
    // A point inside the first column, 60 pixels in and two below the row's top, must show the
    // highlight.
    EXPECT_EQ(dev.WindowPixel(list, r.left + 60, r.top + 2), caption);
    EXPECT_GT(Ink(r, 0xFFFFFFu), 20) << "white text";
    // Austria is a euro-zone row, but the highlight's white text takes the place of the blue.
    EXPECT_EQ(Ink(r, ce::ToPixel(EuroZoneTextColour)), 0);
}

TEST_F(CurrencyPickerTest, ATapCommitsTheRowAfterTheListsTimerAndTellsTheOwner) {
    struct Case {
        int line;
        const char16_t* country;
    } cases[] = {{0, u"Australia"}, {1, u"Austria"}};
    for (const auto& c : cases) {
        closings.clear();
        // Remembered for each case, because the first case has already changed one of the two
        // indices when the second starts.
        int before1 = settings->IndexCurrency1, before2 = settings->IndexCurrency2;
        Open({10, 10}, c.line);
        TapItem(ItemOfCountry(c.country));
        // The tap alone must neither commit nor close; both wait until the device's time moves on.
        EXPECT_TRUE(closings.empty()) << "not before the list's timer";
        EXPECT_EQ(settings->IndexCurrency1, before1);
        dev.Step(1000);
        int row = settings->FindByCountry(c.country);
        EXPECT_EQ(c.line == 0 ? settings->IndexCurrency1 : settings->IndexCurrency2, row);
        EXPECT_EQ(c.line == 0 ? settings->IndexCurrency2 : settings->IndexCurrency1,
                  c.line == 0 ? before2 : before1);
        // Comparing the whole vector checks both the value 1 and that it came a single time.
        EXPECT_EQ(closings, std::vector<WPARAM>{1}) << "posted once";
        EXPECT_FALSE(IsWindowVisible(list));
        DestroyWindow(popup);
    }
}

TEST_F(CurrencyPickerTest, TwoRowsOfOneCountryStoreTheFirstRowsIndex) {
    // The copy keeps the country and changes the currency, so two rows share the name Austria. It
    // is appended before Open so that the list includes it.
    CurrencyRecord copy = settings->Currencies.Rows[settings->FindByCountry(u"Austria")];
    SetField(copy.Currency, u"Second Schilling");
    ASSERT_TRUE(settings->Append(copy));
    int second = settings->Currencies.Count - 1;
    int first = settings->FindByCountry(u"Austria");
    ASSERT_LT(first, second);
    Open({10, 10}, 1);
    int item = -1;
    // The item is found by its record, since a search by country could stop at the other Austria.
    for (int i = 0; i < ListView_GetItemCount(list); ++i)
        if (Record(i) == &settings->Currencies.Rows[second])
            item = i;
    ASSERT_GE(item, 0);
    TapItem(item);
    dev.Step(1000);
    // The second row was tapped, yet the stored index is the first one bearing that country, the
    // same answer FindByCountry gives.
    EXPECT_EQ(settings->IndexCurrency2, first);
}

TEST_F(CurrencyPickerTest, LosingTheActivationClosesThePopupAndChangesNothing) {
    int before1 = settings->IndexCurrency1, before2 = settings->IndexCurrency2;
    Open({10, 10}, 0);
    // The low word of wParam holds the new state. Only WA_INACTIVE may close the popup.
    SendMessage(popup, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);
    EXPECT_TRUE(IsWindow(popup)) << "becoming active is left alone";
    EXPECT_TRUE(closings.empty());
    SendMessage(popup, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), LPARAM(owner));
    // The notice is already there without pumping any messages, and its 0 says that nothing was
    // chosen.
    EXPECT_EQ(closings, std::vector<WPARAM>{0});
    EXPECT_FALSE(IsWindow(popup));
    // Gives a timer still pending the chance to fire: it must neither change an index nor send a
    // second notice.
    dev.Step(1000);
    EXPECT_EQ(settings->IndexCurrency1, before1);
    EXPECT_EQ(settings->IndexCurrency2, before2);
    EXPECT_EQ(closings.size(), 1u);
}

TEST_F(CurrencyPickerTest, HandleDrawItemDrawsOnlyForALiveList) {
    Open({10, 10}, 0);
    ListViewHolder& holder = PickerListHolder();
    DRAWITEMSTRUCT dis{};
    dis.hwndItem = list;
    // The right control but the wrong message.
    EXPECT_FALSE(holder.HandleDrawItem(WM_PAINT, &dis));
    // Another owner-drawn control's drawing is not the list's.
    dis.hwndItem = popup;
    EXPECT_FALSE(holder.HandleDrawItem(WM_DRAWITEM, &dis));
    dis.hwndItem = list;
    // This call really draws, so it needs a device context. The zeroed structure names item 0.
    dis.hDC = GetDC(list);
    EXPECT_TRUE(holder.HandleDrawItem(WM_DRAWITEM, &dis));
    ReleaseDC(list, dis.hDC);
    DestroyWindow(popup);
    // The context went away with the list, so the holder has to decline before it draws anything.
    dis.hDC = nullptr;
    EXPECT_FALSE(holder.HandleDrawItem(WM_DRAWITEM, &dis)) << "the list is gone";
}

TEST_F(CurrencyPickerTest, SelectItemSetsAndClearsTheTwoBits) {
    settings->IndexCurrency1 = settings->Currencies.Count + 3; // no row focused
    Open({10, 10}, 0);
    ListViewHolder& holder = PickerListHolder();
    EXPECT_TRUE(holder.SelectItem(4, true));
    // The mask 0xFF covers more than the two bits, so equality also shows that no other low bit is
    // set. On a focused row the focus bit would appear here, which is why no row is focused.
    EXPECT_EQ(ListView_GetItemState(list, 4, 0xFF), SelectItemBits);
    EXPECT_TRUE(holder.SelectItem(4, false));
    EXPECT_EQ(ListView_GetItemState(list, 4, SelectItemBits), 0u);
    // The list has no item 500 and refuses, and SelectItem passes that on as false.
    EXPECT_FALSE(holder.SelectItem(500, true)) << "no such item";
}

} // namespace
