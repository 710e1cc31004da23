// The drop-down list combo box: choosing with two taps, closing unchanged with
// a tap elsewhere, the list scrolling when it is longer than its room, keys
// open and closed, the item messages, and the pixels of field and list.

#include "platform/controls/combo_box.h"
#include "platform/dialogs/dialog.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/windowing/tests/window_test_support.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace window_tests;

namespace {

constexpr std::uint32_t White = 0xFFFFFF, Black = 0x000000;
constexpr int ComboId = 1135;
constexpr DWORD DropDownList = CBS_DROPDOWNLIST | CBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP;

class ComboBoxTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        parent = MakeWindow({0, 26, 240, 160}); // a dialog's worth of screen
        dev.Pump();
    }

    HWND MakeCombo(std::vector<std::u16string> items, RECT r = {100, 60, 150, 165},
                   DWORD style = DropDownList) {
        HWND h = CreateWindowEx(0, u"COMBOBOX", u"", WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                                r.right - r.left, r.bottom - r.top, parent,
                                reinterpret_cast<HMENU>(static_cast<std::intptr_t>(ComboId)),
                                nullptr, nullptr);
        EXPECT_NE(h, nullptr);
        for (const auto& s : items)
            SendMessage(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
        dev.Pump();
        return h;
    }
    static std::vector<std::u16string> Digits(int n) {
        std::vector<std::u16string> out;
        for (int i = 0; i < n; ++i)
            out.push_back(std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) +
                          (i >= 10 ? u"+" : u""));
        return out;
    }

    static RECT ScreenRectOf(HWND h) {
        RECT r;
        GetWindowRect(h, &r);
        return r;
    }
    // The centre of a row of the open list, which drops below the field.
    static POINT RowCentre(HWND combo, int row) {
        RECT field = ScreenRectOf(combo);
        auto height = static_cast<int>(SendMessage(combo, CB_GETITEMHEIGHT, 0, 0));
        return {field.left + 10, field.bottom + 1 + row * height + height / 2};
    }
    static POINT FieldCentre(HWND combo) {
        RECT r = ScreenRectOf(combo);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    static bool Dropped(HWND combo) {
        return SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0) != FALSE;
    }
    static LRESULT Selection(HWND combo) { return SendMessage(combo, CB_GETCURSEL, 0, 0); }

    static std::vector<WORD> Notes(HWND combo) {
        std::vector<WORD> out;
        for (const Seen& s : Record().Of(WM_COMMAND))
            if (reinterpret_cast<HWND>(s.lParam) == combo) {
                EXPECT_EQ(LOWORD(s.wParam), ComboId);
                out.push_back(HIWORD(s.wParam));
            }
        return out;
    }
    static std::size_t Count(const std::vector<WORD>& notes, WORD code) {
        return static_cast<std::size_t>(std::count(notes.begin(), notes.end(), code));
    }
    void Press(UINT key) {
        dev.device().Key(key, true);
        dev.device().Key(key, false);
        dev.Pump();
    }

    HWND parent = nullptr;
};

TEST_F(ComboBoxTest, TheFieldKeepsItsOwnHeightAndTheGivenHeightIsTheDroppedRoom) {
    HWND combo = MakeCombo(Digits(5));
    RECT r = ScreenRectOf(combo);
    EXPECT_EQ(r.bottom - r.top, SendMessage(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    EXPECT_LT(r.bottom - r.top, 40);
    EXPECT_EQ(r.right - r.left, 50);
    RECT dropped{};
    SendMessage(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    EXPECT_EQ(dropped.top, r.top);
    EXPECT_EQ(dropped.bottom - dropped.top, 105);
}

// A dialog gives its font after the box is made: the room its template gave
// stays the dropped list's, whether the font makes the field lower or higher.
TEST_F(ComboBoxTest, AFontGivenAfterCreationKeepsTheGivenRoomForTheList) {
    for (int fontHeight : {-11, -16}) {
        HFONT font = CreateFont(fontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET,
                                OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                                DEFAULT_PITCH | FF_SWISS, u"Tahoma");
        HWND combo = MakeCombo(Digits(5));
        SendMessage(combo, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        dev.Pump();
        RECT r = ScreenRectOf(combo);
        EXPECT_EQ(r.bottom - r.top,
                  SendMessage(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0))
            << fontHeight;
        RECT dropped{};
        SendMessage(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
        EXPECT_EQ(dropped.bottom - dropped.top, 105) << fontHeight;

        // The list takes the room below the field: with the dialog's smaller
        // font all five items show at once, and a tap on the last chooses it.
        auto item = static_cast<int>(SendMessage(combo, CB_GETITEMHEIGHT, 0, 0));
        int rows = std::min(5, (105 - static_cast<int>(r.bottom - r.top) - 2) / item);
        if (fontHeight == -11) {
            EXPECT_EQ(rows, 5);
        }
        POINT field = FieldCentre(combo);
        dev.Tap(field.x, field.y);
        ASSERT_TRUE(Dropped(combo)) << fontHeight;
        POINT last = RowCentre(combo, rows - 1);
        HWND list = dev.device().WindowAt(last.x, last.y);
        EXPECT_NE(list, nullptr) << fontHeight;
        EXPECT_NE(list, parent) << fontHeight;
        dev.Tap(last.x, last.y);
        EXPECT_EQ(Selection(combo), rows - 1) << fontHeight;
        DestroyWindow(combo);
        DeleteObject(font);
    }
}

TEST_F(ComboBoxTest, TwoTapsChooseAnItemAndTheParentHearsSelChange) {
    HWND combo = MakeCombo(Digits(5));
    SendMessage(combo, CB_SETCURSEL, 2, 0);
    Record().seen.clear();

    POINT field = FieldCentre(combo);
    dev.Tap(field.x, field.y);
    EXPECT_TRUE(Dropped(combo));
    EXPECT_EQ(GetFocus(), combo);
    // The list is a window of its own, reaching below the parent.
    POINT last = RowCentre(combo, 4);
    EXPECT_GT(last.y, 160);
    HWND list = dev.device().WindowAt(last.x, last.y);
    EXPECT_NE(list, nullptr);
    EXPECT_NE(list, parent);

    POINT row = RowCentre(combo, 4);
    dev.Tap(row.x, row.y);
    EXPECT_FALSE(Dropped(combo));
    EXPECT_EQ(Selection(combo), 4);
    EXPECT_FALSE(IsWindow(list));
    EXPECT_EQ(dev.device().WindowAt(last.x, last.y), nullptr);
    EXPECT_EQ(Notes(combo), (std::vector<WORD>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_CLOSEUP,
                                               CBN_SELENDOK, CBN_SELCHANGE}));
    WCHAR text[8] = {};
    EXPECT_EQ(GetWindowText(combo, text, 8), 1);
    EXPECT_EQ(std::u16string(text), u"4");
    // The taps went to the combo box and its list, none to the parent.
    EXPECT_TRUE(Record().Of(WM_LBUTTONDOWN).empty());

    // Choosing the item already chosen is no change.
    Record().seen.clear();
    dev.Tap(field.x, field.y);
    dev.Tap(row.x, row.y);
    EXPECT_EQ(Selection(combo), 4);
    EXPECT_EQ(Count(Notes(combo), CBN_SELCHANGE), 0u);
    EXPECT_EQ(Count(Notes(combo), CBN_SELENDOK), 1u);
}

TEST_F(ComboBoxTest, ATapOutsideTheListClosesItAndChangesNothing) {
    HWND combo = MakeCombo(Digits(5));
    dev.AddForeignWindow(u"OtherProgram", u"Other", {0, 200, 90, 240}, WS_EX_NOACTIVATE);
    struct Case {
        const char* name;
        POINT where;
    } cases[] = {
        {"on the parent", {20, 40}},
        {"on the field itself", FieldCentre(combo)},
        {"on the desktop", {20, 280}},
        {"on another program's window", {20, 220}},
        {"right of the list", {RowCentre(combo, 2).x + 80, RowCentre(combo, 2).y}},
    };
    for (const Case& c : cases) {
        SendMessage(combo, CB_SETCURSEL, 1, 0);
        POINT field = FieldCentre(combo);
        dev.Tap(field.x, field.y);
        ASSERT_TRUE(Dropped(combo)) << c.name;
        Record().seen.clear();
        dev.Tap(c.where.x, c.where.y);
        EXPECT_FALSE(Dropped(combo)) << c.name;
        EXPECT_EQ(Selection(combo), 1) << c.name;
        std::vector<WORD> notes = Notes(combo);
        EXPECT_EQ(Count(notes, CBN_SELCHANGE), 0u) << c.name;
        EXPECT_EQ(Count(notes, CBN_SELENDCANCEL), 1u) << c.name;
        // The closing tap is not passed on to what lies beneath.
        EXPECT_TRUE(Record().Of(WM_LBUTTONDOWN).empty()) << c.name;
    }

    // A pen that goes down on an item and comes up off the list chooses nothing
    // and leaves the list open.
    POINT field = FieldCentre(combo);
    dev.Tap(field.x, field.y);
    POINT row = RowCentre(combo, 3);
    Record().seen.clear();
    dev.Down(row.x, row.y);
    dev.Move(row.x + 100, row.y);
    dev.Up(row.x + 100, row.y);
    EXPECT_TRUE(Dropped(combo));
    EXPECT_EQ(Selection(combo), 1);
    EXPECT_TRUE(Notes(combo).empty());
}

TEST_F(ComboBoxTest, ALongListScrollsWithTheStylusAndTheKeys) {
    // Room for five rows below a field of 21 pixels.
    HWND combo = MakeCombo(Digits(20));
    auto height = static_cast<int>(SendMessage(combo, CB_GETITEMHEIGHT, 0, 0));
    RECT field = ScreenRectOf(combo);
    MoveWindow(combo, 100, 60, 50, (field.bottom - field.top) + 2 + 5 * height, TRUE);
    field = ScreenRectOf(combo);
    POINT centre = FieldCentre(combo);
    dev.Tap(centre.x, centre.y);
    ASSERT_TRUE(Dropped(combo));
    EXPECT_EQ(SendMessage(combo, CB_GETTOPINDEX, 0, 0), 0);
    // Nothing shows below the fifth row.
    EXPECT_EQ(dev.device().WindowAt(RowCentre(combo, 5).x, RowCentre(combo, 5).y + 2), nullptr);

    // The scroll bar's lower arrow, at the list's bottom right.
    int listBottom = field.bottom + 2 + 5 * height;
    dev.Tap(field.right - 4, listBottom - 4);
    EXPECT_EQ(SendMessage(combo, CB_GETTOPINDEX, 0, 0), 1);
    // A tap on the track below the thumb goes a page further.
    dev.Tap(field.right - 4, listBottom - 16);
    EXPECT_GE(SendMessage(combo, CB_GETTOPINDEX, 0, 0), 5);
    dev.Tap(field.right - 4, field.bottom + 4); // the upper arrow
    LRESULT top = SendMessage(combo, CB_GETTOPINDEX, 0, 0);
    EXPECT_GE(top, 4);
    // The first row shown is the item at the top index.
    POINT first = RowCentre(combo, 0);
    dev.Tap(first.x, first.y);
    EXPECT_EQ(Selection(combo), top);

    // Dragging the pen below the list scrolls it a row per move.
    SendMessage(combo, CB_SETCURSEL, 0, 0);
    dev.Tap(centre.x, centre.y);
    POINT row = RowCentre(combo, 2);
    dev.Down(row.x, row.y);
    for (int i = 0; i < 3; ++i)
        dev.Move(row.x, listBottom + 10);
    EXPECT_EQ(SendMessage(combo, CB_GETTOPINDEX, 0, 0), 3);
    dev.Move(row.x, RowCentre(combo, 4).y);
    dev.Up(row.x, RowCentre(combo, 4).y);
    EXPECT_EQ(Selection(combo), 7);

    // Opened on a late item, the list shows it; the arrows move through it
    // and scroll, Enter chooses.
    SendMessage(combo, CB_SETCURSEL, 15, 0);
    dev.Tap(centre.x, centre.y);
    top = SendMessage(combo, CB_GETTOPINDEX, 0, 0);
    EXPECT_LE(top, 15);
    EXPECT_GE(top, 11);
    for (int i = 0; i < 6; ++i)
        Press(VK_DOWN);
    EXPECT_EQ(SendMessage(combo, CB_GETTOPINDEX, 0, 0), 15);
    EXPECT_TRUE(Dropped(combo));
    EXPECT_EQ(Selection(combo), 15);
    Record().seen.clear();
    Press(VK_RETURN);
    EXPECT_FALSE(Dropped(combo));
    EXPECT_EQ(Selection(combo), 19);
    EXPECT_EQ(Count(Notes(combo), CBN_SELCHANGE), 1u);
}

TEST_F(ComboBoxTest, KeysChangeTheSelectionWhenClosedAndEscClosesUnchanged) {
    HWND combo = MakeCombo(Digits(5));
    SetFocus(combo);
    struct Step {
        UINT key;
        LRESULT selection;
        std::size_t selChanges;
    } steps[] = {
        {VK_DOWN, 0, 1}, {VK_DOWN, 1, 1}, {VK_UP, 0, 1},   {VK_UP, 0, 0},
        {VK_END, 4, 1},  {VK_DOWN, 4, 0}, {VK_HOME, 0, 1},
    };
    for (const Step& s : steps) {
        Record().seen.clear();
        Press(s.key);
        EXPECT_EQ(Selection(combo), s.selection) << s.key;
        EXPECT_EQ(Count(Notes(combo), CBN_SELCHANGE), s.selChanges) << s.key;
    }
    // Typing a character picks the item that begins with it.
    dev.device().Type(u"3");
    dev.Pump();
    EXPECT_EQ(Selection(combo), 3);

    SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
    dev.Pump();
    ASSERT_TRUE(Dropped(combo));
    EXPECT_NE(SendMessage(combo, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS,
              0); // wants Esc and Enter now
    Press(VK_DOWN);
    Record().seen.clear();
    Press(VK_ESCAPE);
    EXPECT_FALSE(Dropped(combo));
    EXPECT_EQ(Selection(combo), 3);
    EXPECT_EQ(Count(Notes(combo), CBN_SELCHANGE), 0u);
    EXPECT_EQ(SendMessage(combo, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS, 0);
}

TEST_F(ComboBoxTest, AnEmptyBoxTakesKeysAndTapsWithoutChoosing) {
    HWND combo = MakeCombo({});
    SetFocus(combo);
    Record().seen.clear();
    for (UINT key : {VK_DOWN, VK_UP, VK_END, VK_HOME})
        Press(key);
    dev.device().Type(u"a");
    dev.Pump();
    POINT field = FieldCentre(combo);
    dev.Tap(field.x, field.y);
    EXPECT_TRUE(Dropped(combo));
    POINT row = RowCentre(combo, 0);
    dev.Tap(row.x, row.y); // the list's one empty row
    EXPECT_TRUE(Dropped(combo));
    Press(VK_DOWN);
    Press(VK_RETURN);
    EXPECT_FALSE(Dropped(combo));
    EXPECT_EQ(Selection(combo), CB_ERR);
    EXPECT_EQ(Count(Notes(combo), CBN_SELCHANGE), 0u);
    EXPECT_EQ(Count(Notes(combo), CBN_SELENDCANCEL), 1u);
}

TEST_F(ComboBoxTest, TheItemMessagesAnswerAsTheProgramsExpect) {
    HWND combo = MakeCombo({});
    auto send = [&](UINT m, WPARAM w, const char16_t* s) {
        return SendMessage(combo, m, w, reinterpret_cast<LPARAM>(s));
    };
    EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(Selection(combo), CB_ERR);
    EXPECT_EQ(send(CB_ADDSTRING, 0, u"Black on green"), 0);
    EXPECT_EQ(send(CB_ADDSTRING, 0, u"White on blue"), 1);
    EXPECT_EQ(send(CB_INSERTSTRING, 0, u"Grey"), 0);
    EXPECT_EQ(send(CB_INSERTSTRING, static_cast<WPARAM>(-1), u"Last"), 3);
    EXPECT_EQ(send(CB_INSERTSTRING, 9, u"Nowhere"), CB_ERR);
    EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 4);

    struct Case {
        WPARAM index;
        LRESULT length;
        std::u16string text;
    } cases[] = {{0, 4, u"Grey"},
                 {1, 14, u"Black on green"},
                 {3, 4, u"Last"},
                 {4, CB_ERR, u""},
                 {static_cast<WPARAM>(-1), CB_ERR, u""}};
    for (const Case& c : cases) {
        EXPECT_EQ(SendMessage(combo, CB_GETLBTEXTLEN, c.index, 0), c.length);
        WCHAR buffer[32] = {u'x', 0};
        LRESULT got = SendMessage(combo, CB_GETLBTEXT, c.index, reinterpret_cast<LPARAM>(buffer));
        EXPECT_EQ(got, c.length);
        if (got != CB_ERR) {
            EXPECT_EQ(std::u16string(buffer), c.text);
        }
    }

    EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(GetWindowTextLength(combo), 13);
    // Inserting before the selection keeps the same item chosen.
    send(CB_INSERTSTRING, 0, u"First");
    EXPECT_EQ(Selection(combo), 3);
    // An index that names no item clears the selection.
    EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, 7, 0), CB_ERR);
    EXPECT_EQ(Selection(combo), CB_ERR);
    EXPECT_EQ(GetWindowTextLength(combo), 0);
    SendMessage(combo, CB_SETCURSEL, 3, 0);
    EXPECT_EQ(SendMessage(combo, CB_DELETESTRING, 3, 0), 4);
    EXPECT_EQ(Selection(combo), CB_ERR);
    EXPECT_EQ(SendMessage(combo, CB_DELETESTRING, 4, 0), CB_ERR);

    EXPECT_EQ(send(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), u"grey"), 1);
    EXPECT_EQ(send(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), u"Gre"), CB_ERR);
    EXPECT_EQ(SendMessage(combo, CB_SETITEMDATA, 1, 77), TRUE);
    EXPECT_EQ(SendMessage(combo, CB_GETITEMDATA, 1, 0), 77);
    EXPECT_EQ(SendMessage(combo, CB_GETITEMDATA, 9, 0), CB_ERR);

    EXPECT_EQ(SendMessage(combo, CB_RESETCONTENT, 0, 0), CB_OKAY);
    EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(Selection(combo), CB_ERR);

    // A sorted box keeps its items in order, whatever the case.
    HWND sorted = MakeCombo({u"delta", u"Alpha", u"charlie", u"Bravo"}, {10, 60, 90, 160},
                            DropDownList | CBS_SORT);
    std::vector<std::u16string> order;
    for (int i = 0; i < 4; ++i) {
        WCHAR buffer[16] = {};
        SendMessage(sorted, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
        order.emplace_back(buffer);
    }
    EXPECT_EQ(order, (std::vector<std::u16string>{u"Alpha", u"Bravo", u"charlie", u"delta"}));
}

TEST_F(ComboBoxTest, TheFieldAndTheListAreDrawnInTheHandheldsLook) {
    HWND combo = MakeCombo(Digits(5));
    SendMessage(combo, CB_SETCURSEL, 3, 0);
    dev.Pump();
    RECT client;
    GetClientRect(combo, &client);
    int w = client.right, h = client.bottom;
    // The thin black frame, white inside.
    for (int x = 0; x < w; x += 5) {
        EXPECT_EQ(dev.WindowPixel(combo, x, 0), Black);
        EXPECT_EQ(dev.WindowPixel(combo, x, h - 1), Black);
    }
    EXPECT_EQ(dev.WindowPixel(combo, 0, h / 2), Black);
    EXPECT_EQ(dev.WindowPixel(combo, w - 1, h / 2), Black);
    EXPECT_EQ(dev.WindowPixel(combo, 1, 1), White);
    // The arrow button: a black line on its left and a black arrow inside.
    EXPECT_EQ(dev.WindowPixel(combo, w - 13, h / 2 - 4), Black);
    int arrow = 0;
    for (int y = 1; y < h - 1; ++y)
        for (int x = w - 12; x < w - 1; ++x)
            arrow += dev.WindowPixel(combo, x, y) == Black;
    EXPECT_EQ(arrow, 7 + 5 + 3 + 1);
    // The chosen item's text in black left in the field.
    int ink = 0, minX = w;
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 13; ++x)
            if (dev.WindowPixel(combo, x, y) == Black) {
                ++ink;
                minX = std::min(minX, x);
            }
    EXPECT_GT(ink, 5);
    EXPECT_GE(minX, 2);
    EXPECT_LE(minX, 5);

    // Focused, the field shows its item marked.
    SetFocus(combo);
    dev.Pump();
    std::uint32_t highlight = ce::ToPixel(GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(dev.WindowPixel(combo, 1, 1), highlight);

    // Open, the list shows the chosen item marked and the others plain.
    POINT centre = FieldCentre(combo);
    dev.Tap(centre.x, centre.y);
    POINT chosen = RowCentre(combo, 3), plain = RowCentre(combo, 1);
    EXPECT_EQ(dev.ScreenPixel(chosen.x - 8, chosen.y - 5), highlight);
    EXPECT_EQ(dev.ScreenPixel(plain.x - 8, plain.y - 5), White);
    RECT field = ScreenRectOf(combo);
    EXPECT_EQ(dev.ScreenPixel(field.left, plain.y), Black); // the list's frame
    EXPECT_EQ(dev.ScreenPixel(field.right - 1, plain.y), Black);
}

TEST_F(ComboBoxTest, DestroyingAnOpenBoxTakesItsListAndLeavesNoObjectsBehind) {
    int before = ce::LiveGdiObjectCount();
    HWND combo = MakeCombo(Digits(5));
    POINT centre = FieldCentre(combo);
    dev.Tap(centre.x, centre.y);
    POINT row = RowCentre(combo, 4); // below the parent
    HWND list = dev.device().WindowAt(row.x, row.y);
    ASSERT_NE(list, nullptr);
    DestroyWindow(combo);
    dev.Pump();
    EXPECT_FALSE(IsWindow(list));
    EXPECT_EQ(dev.device().WindowAt(row.x, row.y), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(ce::LiveGdiObjectCount(), before);
    // The stylus works as before for the parent.
    Record().seen.clear();
    dev.Tap(20, 40);
    EXPECT_EQ(Record().Of(WM_LBUTTONDOWN).size(), 1u);
}

TEST_F(ComboBoxTest, AParentThatDestroysTheBoxWhenToldIsSafe) {
    struct Case {
        const char* name;
        WORD code;
        bool byKey; // chosen with Enter instead of a tap
    } cases[] = {
        {"on drop down", CBN_DROPDOWN, false},
        {"on close up", CBN_CLOSEUP, false},
        {"on sel change", CBN_SELCHANGE, false},
        {"on sel change, by key", CBN_SELCHANGE, true},
    };
    for (const Case& c : cases) {
        int before = ce::LiveGdiObjectCount();
        HWND combo = MakeCombo(Digits(5));
        Record().handler = [&](HWND, UINT m, WPARAM w, LPARAM l, LRESULT&) {
            if (m == WM_COMMAND && HIWORD(w) == c.code)
                DestroyWindow(reinterpret_cast<HWND>(l));
            return false;
        };
        POINT field = FieldCentre(combo), row = RowCentre(combo, 4);
        dev.Tap(field.x, field.y);
        if (c.byKey) {
            Press(VK_DOWN);
            Press(VK_RETURN);
        } else {
            dev.Tap(row.x, row.y);
        }
        dev.Pump();
        Record().handler = nullptr;
        EXPECT_FALSE(IsWindow(combo)) << c.name;
        EXPECT_EQ(dev.device().WindowAt(row.x, row.y), nullptr) << c.name;
        EXPECT_EQ(GetCapture(), nullptr) << c.name;
        EXPECT_EQ(ce::LiveGdiObjectCount(), before) << c.name;
    }
}

} // namespace
