// The tab control as a child of a program's window: its tabs and their fields,
// the selection and its notifications, the display area in both directions,
// the stylus and the focus, and what it draws around a page.

#include "platform/windowing/tests/window_test_support.h"
#include "platform/windows.h"

#include <functional>
#include <string>

using namespace window_tests;

namespace {

// The tests drive a tab control through its messages, through taps and through keys, and check its
// answers, the notifications its parent receives and the pixels it draws. MakeTabs creates the
// parent and the control, and KeepHeaders installs a handler in the shared message record that
// copies each notification sent to that parent. The handler compares windows with the fixture's
// parent, so it is of use only once MakeTabs has run. Tests that go through several styles destroy
// the parent at the end of each round, which takes the control with it.
constexpr int TabId = 1080;

class TabControlTest : public WindowTest {
protected:
    // Each call makes a new parent and overwrites the member, so a caller that wants a second
    // control destroys the first parent beforehand. The default rectangle is 160 wide and 180
    // high. Nothing is pumped here; callers do that before they read pixels.
    HWND MakeTabs(DWORD extraStyle, RECT r = {10, 20, 170, 200}) {
        parent = MakeWindow({0, 0, 240, 320});
        HWND tab = CreateWindowEx(0, WC_TABCONTROL, u"Tab1", WS_CHILD | WS_VISIBLE | extraStyle,
                                  r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                                  reinterpret_cast<HMENU>(static_cast<std::intptr_t>(TabId)),
                                  nullptr, nullptr);
        EXPECT_NE(tab, nullptr);
        return tab;
    }
    static int Insert(HWND tab, int index, const char16_t* text, UINT mask = TCIF_TEXT,
                      int image = 0, LPARAM param = 0) {
        // The item's text pointer is not const, hence a writable copy. It dies when Insert
        // returns, so the control must have taken the text for itself by then.
        std::u16string copy = text;
        TCITEM item;
        // All the fields are filled in whatever the mask says, which lets a test show that the
        // control ignores those the mask leaves out.
        item.mask = mask;
        item.pszText = copy.data();
        item.iImage = image;
        item.lParam = param;
        return TabCtrl_InsertItem(tab, index, &item);
    }
    static void InsertFour(HWND tab) {
        const char16_t* labels[] = {u"Settings", u"Currencies", u"Properties", u"About"};
        for (int i = 0; i < 4; ++i)
            Insert(tab, i, labels[i]);
    }
    // The centre of a tab, in screen pixels.
    POINT TabCentre(HWND tab, int index) {
        RECT r{};
        EXPECT_TRUE(SendMessage(tab, TCM_GETITEMRECT, static_cast<WPARAM>(index),
                                reinterpret_cast<LPARAM>(&r)));
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        // The tab's rectangle is in the control's client coordinates, while a tap is given in
        // screen pixels.
        ClientToScreen(tab, &p);
        return p;
    }
    // The headers the parent was sent, copied while they were alive.
    void KeepHeaders(std::function<bool(const NMHDR&, LRESULT&)> answer = nullptr) {
        // This replaces any handler set before, but keeps the headers already gathered. Messages
        // other than the parent's WM_NOTIFY are left unanswered.
        Record().handler = [this, answer](HWND h, UINT m, WPARAM, LPARAM l, LRESULT& result) {
            if (h != parent || m != WM_NOTIFY)
                return false;
            const NMHDR& header = *reinterpret_cast<const NMHDR*>(l);
            headers.push_back(header);
            // The control is asked in the middle of the notification, which records whether the
            // selection had already moved when the parent was told.
            selectedWhenTold.push_back(TabCtrl_GetCurSel(header.hwndFrom));
            // Without an answer function the notification counts as unhandled, as with a parent
            // that ignores it.
            return answer ? answer(header, result) : false;
        };
    }

    // Both lists get one entry for each notification, so equal indexes belong together as long as
    // neither list is cleared alone.
    std::vector<NMHDR> headers;
    std::vector<int> selectedWhenTold;

    HWND parent = nullptr;
};

TEST_F(TabControlTest, InsertsTabsWithTheFieldsTheMaskNames) {
    HWND tab = MakeTabs(0);
    EXPECT_EQ(Insert(tab, 0, u"First", TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM, 7, 1234), 0);
    // Inserting at 0 moves "First" to index 1, which is where the table below expects it.
    EXPECT_EQ(Insert(tab, 0, u"Before", TCIF_TEXT), 0); // in front
    EXPECT_EQ(Insert(tab, 9, u"Appended", TCIF_PARAM, 3, 55),
              2); // past the end: appended, text not taken
    // A missing item is refused and adds nothing, so the count below stays at 3.
    EXPECT_EQ(TabCtrl_InsertItem(tab, 0, nullptr), -1);
    EXPECT_EQ(TabCtrl_InsertItem(tab, -1, nullptr), -1);
    EXPECT_EQ(TabCtrl_GetItemCount(tab), 3);

    // Fields left out of the mask read back as empty text, image -1 and parameter 0. "Appended"
    // was given image 3 without TCIF_IMAGE, so it reads back as -1.
    struct Expect {
        int index;
        std::u16string text;
        int image;
        LPARAM param;
    } expected[] = {{0, u"Before", -1, 0}, {1, u"First", 7, 1234}, {2, u"", -1, 55}};
    for (const auto& e : expected) {
        // The buffer starts with other text so that the empty label must really be written, not
        // merely left alone.
        char16_t buffer[24] = u"junk";
        TCITEM item;
        item.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM;
        item.pszText = buffer;
        item.cchTextMax = 24;
        ASSERT_TRUE(SendMessage(tab, TCM_GETITEMW, static_cast<WPARAM>(e.index),
                                reinterpret_cast<LPARAM>(&item)));
        EXPECT_EQ(std::u16string(buffer), e.text) << e.index;
        EXPECT_EQ(item.iImage, e.image) << e.index;
        EXPECT_EQ(item.lParam, e.param) << e.index;
    }
    // A short buffer gets a cut, terminated text.
    char16_t small[4];
    TCITEM item;
    item.mask = TCIF_TEXT;
    item.pszText = small;
    // The size counts the terminator: four characters hold "Fir" and the closing zero.
    item.cchTextMax = 4;
    SendMessage(tab, TCM_GETITEMW, 1, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(std::u16string(small), u"Fir");
}

TEST_F(TabControlTest, SetCurSelAnswersThePreviousTabAndTellsNobody) {
    HWND tab = MakeTabs(TCS_BOTTOM);
    EXPECT_EQ(TabCtrl_GetCurSel(tab), -1); // nothing chosen before the program chooses
    InsertFour(tab);
    Record().seen.clear();
    // The answer is the tab selected before, or -1. With four tabs, 4 and -1 are out of range:
    // both answer -1 and leave tab 3 selected, which the last case confirms by answering 3.
    struct Case {
        int index;
        int answer;
        int selectedAfter;
    } cases[] = {{2, -1, 2}, {3, 2, 3}, {4, -1, 3}, {-1, -1, 3}, {0, 3, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(TabCtrl_SetCurSel(tab, c.index), c.answer) << c.index;
        EXPECT_EQ(TabCtrl_GetCurSel(tab), c.selectedAfter) << c.index;
    }
    // Pumping first gives a notification that was merely queued the chance to arrive before the
    // record is checked.
    dev.Pump();
    EXPECT_TRUE(Record().Of(WM_NOTIFY).empty());

    // Inserting in front of the selected tab keeps the same tab selected.
    Insert(tab, 0, u"New");
    EXPECT_EQ(TabCtrl_GetCurSel(tab), 1);
}

TEST_F(TabControlTest, AdjustRectShrinksToTheDisplayAreaAndGrowsBack) {
    // DWORD{0} gives both entries the same type, which a braced list in a range-based for needs.
    for (DWORD style : {DWORD{0}, TCS_BOTTOM}) {
        HWND tab = MakeTabs(style);
        InsertFour(tab);
        RECT window;
        GetWindowRect(tab, &window);
        POINT corners[2] = {{window.left, window.top}, {window.right, window.bottom}};
        // The window's corners are turned into client coordinates, the same ones the tab
        // rectangles use, so the two can be compared.
        ScreenToClient(tab, &corners[0]);
        ScreenToClient(tab, &corners[1]);
        RECT r{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
        RECT whole = r;
        // FALSE turns a window rectangle into the display area inside it, and TRUE goes the other
        // way.
        TabCtrl_AdjustRect(tab, FALSE, &r);
        RECT tabRect{};
        SendMessage(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&tabRect));
        EXPECT_LT(r.right - r.left, whole.right - whole.left);
        EXPECT_GT(r.left, whole.left);
        if (style & TCS_BOTTOM) {
            EXPECT_LE(r.bottom, tabRect.top) << "the page stays above the tabs";
            EXPECT_GT(r.top, whole.top);
            // The page must be a real area and not a sliver: its top lies more than 100 pixels
            // above the tabs in a control 180 high.
            EXPECT_LT(r.top, tabRect.top - 100);
        } else {
            EXPECT_GE(r.top, tabRect.bottom) << "the page stays below the tabs";
            EXPECT_LT(r.bottom, whole.bottom);
        }
        TabCtrl_AdjustRect(tab, TRUE, &r);
        // Growing must undo shrinking exactly, edge by edge, so both directions have to use the
        // same margins.
        EXPECT_EQ(r.left, whole.left);
        EXPECT_EQ(r.top, whole.top);
        EXPECT_EQ(r.right, whole.right);
        EXPECT_EQ(r.bottom, whole.bottom);
        // Growing works from any page rectangle, not only the control's own.
        RECT other{0, 0, 100, 50};
        TabCtrl_AdjustRect(tab, TRUE, &other);
        TabCtrl_AdjustRect(tab, FALSE, &other);
        EXPECT_EQ(other.right - other.left, 100);
        EXPECT_EQ(other.bottom - other.top, 50);
        DestroyWindow(parent);
    }
}

TEST_F(TabControlTest, ATapOnATabAsksTheParentThenSelectsAndTellsIt) {
    HWND tab = MakeTabs(TCS_BOTTOM);
    InsertFour(tab);
    TabCtrl_SetCurSel(tab, 0);
    dev.Pump();
    KeepHeaders();
    // Drops what the set-up above caused, so that only the tap's messages are counted.
    Record().seen.clear();
    POINT p = TabCentre(tab, 2);
    dev.Tap(p.x, p.y);
    auto notes = Record().Of(WM_NOTIFY);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(headers[0].code, TCN_SELCHANGING);
    EXPECT_EQ(headers[1].code, TCN_SELCHANGE);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(notes[i].hwnd, parent);
        EXPECT_EQ(notes[i].wParam, static_cast<WPARAM>(TabId));
        EXPECT_EQ(headers[i].hwndFrom, tab);
        EXPECT_EQ(headers[i].idFrom, static_cast<UINT_PTR>(TabId));
    }
    // The parent is asked while tab 0 is still selected and told once tab 2 is.
    EXPECT_EQ(selectedWhenTold, (std::vector<int>{0, 2}));
    EXPECT_EQ(TabCtrl_GetCurSel(tab), 2);

    // A tap on the selected tab or beside the tabs changes nothing.
    Record().seen.clear();
    dev.Tap(p.x, p.y);
    RECT last{};
    SendMessage(tab, TCM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&last));
    // Five pixels right of the last tab at half its height is level with the tabs but on none of
    // them.
    POINT beside{last.right + 5, (last.top + last.bottom) / 2};
    ClientToScreen(tab, &beside);
    dev.Tap(beside.x, beside.y);
    EXPECT_TRUE(Record().Of(WM_NOTIFY).empty());

    // A parent that refuses the change keeps the old tab.
    headers.clear();
    // TRUE in answer to TCN_SELCHANGING forbids the change; other notifications stay unhandled.
    KeepHeaders([](const NMHDR& header, LRESULT& result) {
        if (header.code != TCN_SELCHANGING)
            return false;
        result = TRUE;
        return true;
    });
    POINT q = TabCentre(tab, 1);
    dev.Tap(q.x, q.y);
    EXPECT_EQ(TabCtrl_GetCurSel(tab), 2);
    // A refused change ends with the question: no TCN_SELCHANGE follows.
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(headers[0].code, TCN_SELCHANGING);
}

TEST_F(TabControlTest, OnlyAControlWithoutFocusNeverTakesTheFocusOnATap) {
    struct Case {
        DWORD style;
        bool takesFocus;
    } cases[] = {{TCS_BOTTOM | TCS_FOCUSNEVER, false}, {TCS_BOTTOM, true}, {TCS_FOCUSNEVER, false}};
    for (const auto& c : cases) {
        HWND tab = MakeTabs(c.style);
        InsertFour(tab);
        TabCtrl_SetCurSel(tab, 0);
        // The focus starts on the parent in each round, so finding it on the tab control
        // afterwards can only be the tap's doing.
        SetFocus(parent);
        dev.Pump();
        POINT p = TabCentre(tab, 1);
        dev.Tap(p.x, p.y);
        // The tap selects the tab in all three cases; the style decides about the focus alone.
        EXPECT_EQ(TabCtrl_GetCurSel(tab), 1) << c.style;
        EXPECT_EQ(GetFocus() == tab, c.takesFocus) << c.style;
        DestroyWindow(parent);
    }
}

TEST_F(TabControlTest, DrawsThePageInsideTheFrameAndTheSelectedTabInThePageColour) {
    for (DWORD style : {DWORD{0}, TCS_BOTTOM}) {
        HWND tab = MakeTabs(style);
        InsertFour(tab);
        TabCtrl_SetCurSel(tab, 1);
        RECT area;
        GetClientRect(tab, &area);
        // The client area shrinks to the display area, and the page is then created at exactly
        // that place as a child of the tab control.
        TabCtrl_AdjustRect(tab, FALSE, &area);
        constexpr COLORREF PageColour = RGB(10, 200, 30);
        HWND page = CreateWindowEx(0, RecordingClass, u"", WS_CHILD | WS_VISIBLE, area.left,
                                   area.top, area.right - area.left, area.bottom - area.top, tab,
                                   nullptr, nullptr, nullptr);
        // The page's window handle is captured by value, so this handler serves only the page of
        // the current round.
        Record().handler = [page](HWND h, UINT m, WPARAM, LPARAM, LRESULT& result) {
            if (h != page || m != WM_PAINT)
                return false;
            PAINTSTRUCT ps;
            // BeginPaint also marks the window as up to date; without it WM_PAINT would keep
            // coming and the pump might not run dry.
            HDC dc = BeginPaint(h, &ps);
            HBRUSH b = CreateSolidBrush(PageColour);
            RECT c;
            GetClientRect(h, &c);
            FillRect(dc, &c, b);
            DeleteObject(b);
            EndPaint(h, &ps);
            result = 0;
            return true;
        };
        dev.Pump();
        // The tab control is drawn again with the page already on it, so the pixels read below
        // show how the two share the area.
        InvalidateRect(tab, nullptr, TRUE);
        dev.Pump();
        auto pixel = [&](int x, int y) { return dev.WindowPixel(tab, x, y); };
        EXPECT_EQ(pixel(area.left + 2, area.top + 2), ce::ToPixel(PageColour)) << style;
        EXPECT_EQ(pixel(area.right - 2, area.bottom - 2), ce::ToPixel(PageColour)) << style;
        // The column just left of the display area belongs to the frame; five rows down keeps
        // clear of its corner.
        EXPECT_EQ(pixel(area.left - 1, area.top + 5), ce::ToPixel(GetSysColor(COLOR_WINDOWFRAME)))
            << style;
        RECT selected{}, other{};
        SendMessage(tab, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&selected));
        SendMessage(tab, TCM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&other));
        // One row inside the tabs' outer edge, clear of the labels.
        auto nearOuterEdge = [style](const RECT& r) {
            // The outer edge is the one away from the page. The bottom is exclusive, so with a
            // bottom of 180 the last row is 179 and row 178 is read; with tabs on top it is the
            // second row.
            return style & TCS_BOTTOM ? r.bottom - 2 : r.top + 1;
        };
        EXPECT_EQ(pixel(selected.left + 2, nearOuterEdge(selected)),
                  ce::ToPixel(GetSysColor(COLOR_WINDOW)))
            << style;
        EXPECT_EQ(pixel(other.left + 2, nearOuterEdge(other)),
                  ce::ToPixel(GetSysColor(COLOR_BTNFACE)))
            << style;
        // 160 is the control's width from MakeTabs, and tab 3 is the last one, so its right edge
        // speaks for the whole row.
        EXPECT_LE(other.right, 160) << "every tab fits on the control";
        if (style & TCS_BOTTOM)
            EXPECT_GT(selected.top, area.bottom);
        else
            EXPECT_LT(selected.bottom, area.top);
        // The handler goes before the windows do, so it sees none of the messages of their
        // destruction.
        Record().handler = nullptr;
        DestroyWindow(parent);
    }
}

} // namespace

namespace {

// Reached by the keyboard (a tab stop of its dialog), the tab row shows a
// focus ring in the focused tab; Left and Right choose the tab beside it as a
// tap does, the parent asked and told, and the ring follows.
TEST_F(TabControlTest, WithTheFocusTheArrowsChooseTabsAndARingShowsWhere) {
    // TCS_FOCUSNEVER only keeps a tap from taking the focus; the control still accepts it from
    // SetFocus, as the ring below shows.
    HWND tab = MakeTabs(TCS_BOTTOM | TCS_FOCUSNEVER | WS_TABSTOP);
    InsertFour(tab);
    TabCtrl_SetCurSel(tab, 1);
    // With this answer a dialog leaves the arrow keys to the control instead of using them to move
    // between controls.
    EXPECT_EQ(SendMessage(tab, WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS, DLGC_WANTARROWS);
    const std::uint32_t dot =
        ce::ToPixel(GetSysColor(COLOR_WINDOW)) ^ 0xFFFFFF; // the selected tab's ground, inverted
    // Counts the ring's dots along one row, two pixels below the tab's top and clear of its sides.
    // The ring is dotted, so the tests ask for more than five dots rather than a full line.
    auto ringIn = [&](int index) {
        RECT r{};
        SendMessage(tab, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        int dots = 0;
        for (LONG x = r.left + 2; x < r.right - 2; ++x)
            dots += dev.WindowPixel(tab, x, r.top + 2) == dot;
        return dots;
    };
    // Pumping after the key lets the notifications and the repaint finish before anything is
    // checked.
    auto press = [&](UINT key) {
        dev.device().Key(key, true);
        dev.device().Key(key, false);
        dev.Pump();
    };
    dev.Pump();
    EXPECT_EQ(ringIn(1), 0) << "no ring without the focus";
    SetFocus(tab);
    dev.Pump();
    EXPECT_GT(ringIn(1), 5);

    KeepHeaders();
    press(VK_RIGHT);
    EXPECT_EQ(TabCtrl_GetCurSel(tab), 2);
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers[0].code, TCN_SELCHANGING);
    EXPECT_EQ(headers[1].code, TCN_SELCHANGE);
    EXPECT_GT(ringIn(2), 5);
    EXPECT_EQ(ringIn(1), 0);
    // Two presses go from tab 2 over 1 to 0; each is a full change with its own question and
    // notice.
    press(VK_LEFT);
    press(VK_LEFT);
    EXPECT_EQ(TabCtrl_GetCurSel(tab), 0);
    press(VK_LEFT);
    EXPECT_EQ(TabCtrl_GetCurSel(tab), 0) << "not before the first";
    // Three moves, one to the right and two to the left, give two notifications each. The fourth
    // press, already at the first tab, does not even ask the parent.
    EXPECT_EQ(headers.size(), 6u);

    SetFocus(parent);
    dev.Pump();
    EXPECT_EQ(ringIn(0), 0) << "the ring goes with the focus";
}

} // namespace
