// The list view in report view as a child of a program's window: columns and
// items, state bits and the selection mark, sorting, geometry and scrolling,
// owner-drawn rows, the stylus, the keys and the track-selection timer.

#include "platform/windowing/tests/window_test_support.h"
#include "platform/windows.h"

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

using namespace window_tests;
using ::testing::ElementsAre;

namespace {

// Exercises the list view in report view, through messages sent to it and through pen and key
// input on a simulated device. MakeList creates a parent window, the list inside it and the font
// the list is given, and MakeFilled adds two columns and numbered rows. Row positions and page
// sizes are mostly asked of the list itself, so few checks depend on exact font metrics. KeepNotes
// copies the parent's notifications into a member, because the records they point to last no
// longer than the call. A test that makes a second list goes on with that one alone, since the
// parent and font members then belong to it.
constexpr int ListId = 1072;
// Tests of multiple selection take LVS_SINGLESEL out of this value, and others add to it.
// LVS_SHOWSELALWAYS keeps the selection drawn when the focus is elsewhere.
constexpr DWORD ReportStyle =
    WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS;

class ListViewTest : public WindowTest {
protected:
    // WM_SETFONT does not hand the font over to the list, so the fixture deletes it.
    void TearDown() override {
        if (font != nullptr)
            DeleteObject(font);
        WindowTest::TearDown();
    }

    // Each call replaces the parent and font members. The font of an earlier list is deleted here,
    // so a loop that makes several lists destroys the parent at the end of each pass, and the list
    // goes with it.
    HWND MakeList(DWORD style = ReportStyle, RECT r = {10, 20, 170, 140}, int fontHeight = 12) {
        parent = MakeWindow({0, 0, 240, 320});
        HWND list = CreateWindowEx(
            0, WC_LISTVIEW, u"List1", style, r.left, r.top, r.right - r.left, r.bottom - r.top,
            parent, reinterpret_cast<HMENU>(static_cast<std::intptr_t>(ListId)), nullptr, nullptr);
        EXPECT_NE(list, nullptr);
        if (font != nullptr)
            DeleteObject(font);
        // A negative height asks for the height of the characters and not of the whole cell, so
        // rows come out at least as tall as the number given.
        font = CreateFont(-fontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                          u"Tahoma");
        SendMessage(list, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        return list;
    }
    static void AddColumn(HWND list, int index, const char16_t* text, int width) {
        // The record wants a writable pointer, so the literal is copied. The copy ends with this
        // call, which means the list must keep a text of its own.
        std::u16string copy = text;
        LVCOLUMN c;
        c.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        c.fmt = LVCFMT_LEFT;
        c.cx = width;
        c.pszText = copy.data();
        c.iSubItem = index;
        // The answer is the position the column was given. It matches the index only if columns
        // are added from 0 upwards without gaps.
        EXPECT_EQ(SendMessage(list, LVM_INSERTCOLUMN, static_cast<WPARAM>(index),
                              reinterpret_cast<LPARAM>(&c)),
                  index);
    }
    // Returns the position the row was given, which differs from the one asked for when that lies
    // past the end. The data value goes with the row through sorting and deletion, so tests use it
    // to tell rows apart.
    static int AddItem(HWND list, int index, const char16_t* text, LPARAM param, UINT state = 0) {
        std::u16string copy = text;
        LVITEM item;
        item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
        item.iItem = index;
        item.pszText = copy.data();
        item.lParam = param;
        item.state = state;
        item.stateMask = 0xFFFF;
        return static_cast<int>(
            SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item)));
    }
    static void SetCell(HWND list, int index, int subItem, const char16_t* text) {
        std::u16string copy = text;
        LVITEM item;
        item.iSubItem = subItem;
        item.pszText = copy.data();
        // The row goes in wParam and the column in the record.
        EXPECT_TRUE(SendMessage(list, LVM_SETITEMTEXT, static_cast<WPARAM>(index),
                                reinterpret_cast<LPARAM>(&item)));
    }
    // The '#' filling makes a text the list never wrote stand out. A cell that was not set, or a
    // column that does not exist, must therefore be answered with a written terminator to read as
    // empty.
    static std::u16string Cell(HWND list, int index, int subItem, int size = 100) {
        std::vector<char16_t> buffer(static_cast<std::size_t>(size) + 1, u'#');
        LVITEM item;
        item.iSubItem = subItem;
        item.pszText = buffer.data();
        item.cchTextMax = size;
        SendMessage(list, LVM_GETITEMTEXT, static_cast<WPARAM>(index),
                    reinterpret_cast<LPARAM>(&item));
        return buffer.data();
    }
    static LPARAM Param(HWND list, int index) {
        LVITEM item;
        item.mask = LVIF_PARAM;
        item.iItem = index;
        EXPECT_TRUE(SendMessage(list, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item)));
        return item.lParam;
    }
    // A list of `count` rows "Row 0".."Row n" with data values 100 + i, in two columns.
    HWND MakeFilled(int count, DWORD style = ReportStyle, RECT r = {10, 20, 170, 140}) {
        HWND list = MakeList(style, r);
        AddColumn(list, 0, u"Name", 90);
        AddColumn(list, 1, u"Code", 50);
        for (int i = 0; i < count; ++i) {
            // The letters start again after 26 rows, so row 26 is "Row A" like row 0. The data
            // value 100 + i stays distinct.
            std::u16string text = u"Row " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
            AddItem(list, i, text.c_str(), 100 + i);
        }
        return list;
    }
    // The whole row in the list's client coordinates, as it is scrolled at the moment, so the
    // answer goes stale once the list scrolls.
    static RECT Bounds(HWND list, int index) {
        RECT r{};
        EXPECT_TRUE(ListView_GetItemRect(list, index, &r, LVIR_BOUNDS));
        return r;
    }
    POINT OnScreen(HWND list, int x, int y) {
        POINT p{x, y};
        ClientToScreen(list, &p);
        return p;
    }
    // Taps 20 pixels in from the row's left edge and halfway down it. The row has to be in view,
    // since nothing scrolls it there first.
    void TapRow(HWND list, int index) {
        RECT r = Bounds(list, index);
        POINT p = OnScreen(list, r.left + 20, (r.top + r.bottom) / 2);
        dev.Tap(p.x, p.y);
    }
    // The search begins after the given row, so -1 finds the first one and passing the last hit
    // moves on to the next. It ends when the list answers -1.
    static std::vector<int> Selected(HWND list) {
        std::vector<int> out;
        for (int i = ListView_GetNextItem(list, -1, LVNI_SELECTED); i >= 0;
             i = ListView_GetNextItem(list, i, LVNI_SELECTED))
            out.push_back(i);
        return out;
    }
    // The notification codes (and their items) the parent was sent, copied
    // while the records were alive.
    void KeepNotes() {
        // The handler watches and returns false, so the notification goes on as if it were not
        // there. It reads the parent member at each call and so follows a list made later.
        Record().handler = [this](HWND h, UINT m, WPARAM, LPARAM l, LRESULT&) {
            if (h == parent && m == WM_NOTIFY) {
                const auto* hdr = reinterpret_cast<const NMHDR*>(l);
                // The -2 marks a notification without a row or column. It cannot be mistaken for
                // -1, which the list itself sends as the row of a header click.
                Note n{hdr->code, hdr->hwndFrom, hdr->idFrom, -2, -2};
                // The larger record is read for these three codes alone, because for others no
                // more than the common header may be there.
                if (hdr->code == LVN_ITEMACTIVATE || hdr->code == LVN_COLUMNCLICK ||
                    hdr->code == LVN_ITEMCHANGED) {
                    const auto* lv = reinterpret_cast<const NMLISTVIEW*>(l);
                    n.item = lv->iItem;
                    n.subItem = lv->iSubItem;
                }
                notes.push_back(n);
            }
            return false;
        };
    }
    struct Note {
        UINT code;
        HWND from;
        UINT_PTR id;
        int item;
        int subItem;
    };
    std::vector<Note> NotesOf(UINT code) const {
        std::vector<Note> out;
        for (const auto& n : notes)
            if (n.code == code)
                out.push_back(n);
        return out;
    }

    HWND parent = nullptr;
    HFONT font = nullptr;
    std::vector<Note> notes;
};

TEST_F(ListViewTest, KeepsItemTextsSubItemTextsAndDataValues) {
    HWND list = MakeList();
    AddColumn(list, 0, u"Country", 85);
    AddColumn(list, 1, u"Currency", 65);
    AddColumn(list, 2, u"Symbol", 0);
    EXPECT_EQ(AddItem(list, 0, u"Austria", 11), 0);
    // A list of one row is asked for position 5, so the row is appended at 1. The next one goes in
    // at 0 and pushes both down, which gives the data values 33, 11, 22.
    EXPECT_EQ(AddItem(list, 5, u"Belgium", 22), 1); // past the end: appended
    EXPECT_EQ(AddItem(list, 0, u"Andorra", 33), 0); // in front
    SetCell(list, 1, 1, u"Schilling");
    SetCell(list, 1, 2, u"ATS");
    EXPECT_EQ(ListView_GetItemCount(list), 3);

    // The last two cells have no text of their own: one was never set, and the other names a
    // column that does not exist. Both must read as empty.
    struct Expect {
        int index, subItem;
        std::u16string text;
    } cells[] = {{0, 0, u"Andorra"}, {1, 0, u"Austria"}, {1, 1, u"Schilling"}, {1, 2, u"ATS"},
                 {2, 0, u"Belgium"}, {2, 1, u""},        {2, 7, u""}};
    for (const auto& c : cells)
        EXPECT_EQ(Cell(list, c.index, c.subItem), c.text) << c.index << "/" << c.subItem;
    EXPECT_THAT((std::vector<LPARAM>{Param(list, 0), Param(list, 1), Param(list, 2)}),
                ElementsAre(33, 11, 22));

    // A short buffer: the text is cut and terminated, and the count says so.
    char16_t small[4] = {u'#', u'#', u'#', u'#'};
    LVITEM get;
    get.iSubItem = 1;
    get.pszText = small;
    // The size counts the terminator, so four units hold "Sch" and a zero, and the answer of 3
    // leaves the terminator out.
    get.cchTextMax = 4;
    EXPECT_EQ(SendMessage(list, LVM_GETITEMTEXT, 1, reinterpret_cast<LPARAM>(&get)), 3);
    EXPECT_EQ(std::u16string(small), u"Sch");

    // LVM_SETITEM changes the data value and a sub-item's text by mask.
    std::u16string franc = u"Franc";
    LVITEM set;
    set.mask = LVIF_PARAM;
    set.iItem = 2;
    set.lParam = 44;
    EXPECT_TRUE(SendMessage(list, LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&set)));
    // The same record is used again and still holds 44 and the row number. With the mask on text
    // alone, the data value must stay as the first call left it.
    set.mask = LVIF_TEXT;
    set.iSubItem = 1;
    set.pszText = franc.data();
    EXPECT_TRUE(SendMessage(list, LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&set)));
    EXPECT_EQ(Param(list, 2), 44);
    EXPECT_EQ(Cell(list, 2, 1), u"Franc");
    EXPECT_EQ(Cell(list, 2, 0), u"Belgium");

    // Refused: no record, a sub-item insertion, items that do not exist.
    LVITEM sub;
    // A row can only be inserted as a whole, so a record that names a sub-item is refused.
    sub.iSubItem = 1;
    EXPECT_EQ(SendMessage(list, LVM_INSERTITEM, 0, 0), -1);
    EXPECT_EQ(SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&sub)), -1);
    LVITEM missing;
    missing.mask = LVIF_PARAM;
    // With three rows, 3 is the first index past the end.
    missing.iItem = 3;
    EXPECT_FALSE(SendMessage(list, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&missing)));
    EXPECT_FALSE(SendMessage(list, LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&missing)));
    EXPECT_FALSE(SendMessage(list, LVM_DELETEITEM, 3, 0));
    EXPECT_EQ(ListView_GetItemCount(list), 3);

    // Deleting moves the later items up with their data.
    EXPECT_TRUE(SendMessage(list, LVM_DELETEITEM, 0, 0));
    // Row 0 is gone, so Austria moves up to 0 and Belgium to 1, bringing along the 44 it was given
    // above.
    EXPECT_EQ(Cell(list, 0, 0), u"Austria");
    EXPECT_EQ(Param(list, 1), 44);
    EXPECT_TRUE(SendMessage(list, LVM_DELETEALLITEMS, 0, 0));
    EXPECT_EQ(ListView_GetItemCount(list), 0);
    EXPECT_EQ(ListView_GetSelectionMark(list), -1);
}

TEST_F(ListViewTest, ColumnsKeepTheirWidthsZeroIncluded) {
    HWND list = MakeList();
    AddColumn(list, 0, u"Country", 85);
    AddColumn(list, 1, u"Currency", 65);
    AddColumn(list, 2, u"Symbol", 0);
    AddColumn(list, 3, u"Rate", 0);
    AddItem(list, 0, u"Austria", 1);
    // The left edges add up from the widths: 0, 85 and 85 + 65 = 150. The two hidden columns take
    // no room, so both start at 150.
    struct Case {
        int column, width, left;
    } cases[] = {{0, 85, 0}, {1, 65, 85}, {2, 0, 150}, {3, 0, 150}};
    for (const auto& c : cases) {
        EXPECT_EQ(SendMessage(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c.column), 0), c.width);
        // The rectangle serves as input as well: left holds the kind of bounds wanted and top the
        // column. The list overwrites both with the answer, so it is filled afresh for each
        // request.
        RECT r{LVIR_BOUNDS, c.column, 0, 0};
        ASSERT_TRUE(SendMessage(list, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&r)));
        // Column 0 is left out because the bounds asked for it are those of the whole row.
        if (c.column > 0) {
            EXPECT_EQ(r.left, c.left) << c.column;
            EXPECT_EQ(r.right - r.left, c.width) << c.column;
        }
    }
    char16_t header[16];
    LVCOLUMN c;
    c.mask = LVCF_TEXT | LVCF_WIDTH;
    c.pszText = header;
    c.cchTextMax = 16;
    ASSERT_TRUE(SendMessage(list, LVM_GETCOLUMN, 1, reinterpret_cast<LPARAM>(&c)));
    EXPECT_EQ(std::u16string(header), u"Currency");
    EXPECT_EQ(c.cx, 65);
    EXPECT_EQ(Bounds(list, 0).right - Bounds(list, 0).left, 150)
        << "a row is as wide as its columns";
}

TEST_F(ListViewTest, StateBitsKeepOneFocusAndInASingleSelectionListOneSelection) {
    // Rows 1 and 3 are selected and focused in turn. With single selection the second call takes
    // the selection from row 1, otherwise both keep it, and the focus moves to row 3 in either
    // case.
    struct Case {
        DWORD style;
        std::vector<int> selectedAfter;
    } cases[] = {{ReportStyle, {3}}, {ReportStyle & ~LVS_SINGLESEL, {1, 3}}};
    for (const auto& c : cases) {
        HWND list = MakeFilled(5, c.style);
        ListView_SetItemState(list, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        ListView_SetItemState(list, 3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        EXPECT_EQ(Selected(list), c.selectedAfter) << c.style;
        EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_FOCUSED), 3);
        EXPECT_EQ(ListView_GetItemState(list, 1, LVIS_FOCUSED), 0u);
        EXPECT_EQ(ListView_GetItemState(list, 3, 0xFFFF), LVIS_SELECTED | LVIS_FOCUSED);
        EXPECT_EQ(ListView_GetItemState(list, 3, LVIS_FOCUSED), LVIS_FOCUSED)
            << "the mask limits the answer";
        // Only the bits under the mask change.
        ListView_SetItemState(list, 3, 0, LVIS_SELECTED);
        // The mask named the selection alone, so the focus bit survives although the new state was
        // 0.
        EXPECT_EQ(ListView_GetItemState(list, 3, 0xFFFF), LVIS_FOCUSED);
        // Item -1 is every item.
        ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        EXPECT_TRUE(Selected(list).empty());
        EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_FOCUSED), -1);
        // The list has rows 0 to 4, so 5 is refused.
        EXPECT_FALSE(ListView_SetItemState(list, 5, LVIS_SELECTED, LVIS_SELECTED));
        // Takes the list down with its parent, so the next case starts with a fresh pair.
        DestroyWindow(parent);
    }
}

TEST_F(ListViewTest, GetNextItemFindsByStateAndDirection) {
    // Multiple selection is needed here because rows 1 and 4 must be selected together.
    HWND list = MakeFilled(6, ReportStyle & ~LVS_SINGLESEL);
    for (int i : {1, 4})
        ListView_SetItemState(list, i, LVIS_SELECTED, LVIS_SELECTED);
    ListView_SetItemState(list, 4, LVIS_FOCUSED, LVIS_FOCUSED);
    // The starting row is never an answer itself, and -1 begins before the first row. Combined
    // flags must hold together: from 4 upwards the nearest selected row is 1, while from 1 upwards
    // there is just the unselected row 0, hence -1.
    struct Case {
        int start;
        UINT flags;
        int found;
    } cases[] = {
        {-1, LVNI_ALL, 0},
        {2, LVNI_ALL, 3},
        {5, LVNI_ALL, -1},
        {-1, LVNI_SELECTED, 1},
        {1, LVNI_SELECTED, 4},
        {4, LVNI_SELECTED, -1},
        {-1, LVNI_FOCUSED, 4},
        {-1, LVNI_SELECTED | LVNI_FOCUSED, 4},
        {4, LVNI_ABOVE | LVNI_SELECTED, 1},
        {1, LVNI_ABOVE | LVNI_SELECTED, -1},
        {3, LVNI_ABOVE, 2},
        {0, LVNI_BELOW | LVNI_SELECTED, 1},
        {4, LVNI_BELOW, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ListView_GetNextItem(list, c.start, c.flags), c.found)
            << c.start << " " << c.flags;
}

TEST_F(ListViewTest, TheSelectionMarkFollowsItsItemThroughInsertionDeletionAndSorting) {
    HWND list = MakeFilled(5);
    TapRow(list, 2);
    EXPECT_EQ(ListView_GetSelectionMark(list), 2);
    // A row inserted in front moves the marked row from 2 to 3, and deleting it again brings the
    // mark back to 2.
    AddItem(list, 0, u"New", 7);
    EXPECT_EQ(ListView_GetSelectionMark(list), 3);
    SendMessage(list, LVM_DELETEITEM, 0, 0);
    EXPECT_EQ(ListView_GetSelectionMark(list), 2);
    // Reversed, the marked item (102) keeps the mark at its new place.
    auto descending = [](LPARAM a, LPARAM b, LPARAM) { return a > b ? -1 : a < b ? 1 : 0; };
    // The plus sign turns the lambda, which captures nothing, into a plain function pointer that
    // can travel in lParam. The data values now run from 104 down to 100, so 102, in the middle of
    // five, is at index 2 again.
    ASSERT_TRUE(SendMessage(list, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(+descending)));
    SendMessage(list, LVM_DELETEITEM, 4, 0); // 100, last after reversing
    EXPECT_EQ(Param(list, ListView_GetSelectionMark(list)), 102);
    // The selection must be on the same row as the mark, so the state bits were carried along as
    // well.
    EXPECT_EQ(Selected(list), std::vector<int>{ListView_GetSelectionMark(list)});
    SendMessage(list, LVM_DELETEITEM, static_cast<WPARAM>(ListView_GetSelectionMark(list)), 0);
    EXPECT_EQ(ListView_GetSelectionMark(list), -1) << "a deleted item takes the mark with it";
}

TEST_F(ListViewTest, SortItemsOrdersByTheCompareOfDataValuesAndKeepsTiesInOrder) {
    HWND list = MakeList();
    AddColumn(list, 0, u"Name", 90);
    // Data values: tens decide the order, units tell equal ones apart.
    const int values[] = {31, 12, 33, 11, 22, 32};
    for (int i = 0; i < 6; ++i)
        AddItem(list, i, std::u16string(1, static_cast<char16_t>(u'a' + i)).c_str(), values[i]);
    ListView_SetItemState(list, 3, LVIS_FOCUSED, LVIS_FOCUSED); // value 11
    // Static, because the compare must capture nothing to become a function pointer and could not
    // write to an ordinary local.
    static LPARAM seenParam;
    auto byTens = [](LPARAM a, LPARAM b, LPARAM sortParam) {
        seenParam = sortParam;
        // The division drops the units, so 31 and 33 give 3 - 3 = 0 and count as equal.
        return static_cast<int>(a / 10 - b / 10);
    };
    ASSERT_TRUE(SendMessage(list, LVM_SORTITEMS, 77, reinterpret_cast<LPARAM>(+byTens)));
    // The value in wParam of the sort message reaches the compare as its third argument.
    EXPECT_EQ(seenParam, 77);
    std::vector<LPARAM> order;
    for (int i = 0; i < 6; ++i)
        order.push_back(Param(list, i));
    EXPECT_THAT(order, ElementsAre(12, 11, 22, 31, 33, 32));
    // The row with data value 11 was inserted fourth as "d" and is now second.
    EXPECT_EQ(Cell(list, 1, 0), u"d") << "texts travel with their items";
    EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_FOCUSED), 1) << "and so do the state bits";
    // Without a compare function there is no order to sort by, and the message is refused.
    EXPECT_FALSE(SendMessage(list, LVM_SORTITEMS, 0, 0));
}

TEST_F(ListViewTest, ExtendedStylesChangeUnderTheMaskAndAnswerThePreviousOnes) {
    HWND list = MakeList();
    // A mask of 0 replaces the whole set of styles, while any other mask limits the change to its
    // bits. The third case asks for track selection outside its mask, so that bit is ignored. The
    // cases build on each other, each expecting as previous what the one before left.
    struct Case {
        DWORD mask, style, previous, after;
    } cases[] = {
        {0, LVS_EX_FULLROWSELECT | LVS_EX_TRACKSELECT, 0,
         LVS_EX_FULLROWSELECT | LVS_EX_TRACKSELECT},
        {LVS_EX_TRACKSELECT, 0, LVS_EX_FULLROWSELECT | LVS_EX_TRACKSELECT, LVS_EX_FULLROWSELECT},
        {LVS_EX_GRIDLINES, LVS_EX_GRIDLINES | LVS_EX_TRACKSELECT, LVS_EX_FULLROWSELECT,
         LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES},
        {0, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            SendMessage(list, LVM_SETEXTENDEDLISTVIEWSTYLE, c.mask, static_cast<LPARAM>(c.style)),
            static_cast<LRESULT>(c.previous));
        EXPECT_EQ(SendMessage(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0),
                  static_cast<LRESULT>(c.after));
    }
}

TEST_F(ListViewTest, RowsAreAsTallAsTheFontAndStartBelowTheHeaderUnlessThereIsNone) {
    // The case with font height 12 and no header must come before the one with 20, because its row
    // height is kept for the comparison.
    struct Case {
        DWORD style;
        int fontHeight;
        bool header;
    } cases[] = {{ReportStyle, 12, true},
                 {ReportStyle | LVS_NOCOLUMNHEADER, 12, false},
                 {ReportStyle | LVS_NOCOLUMNHEADER, 20, false}};
    int smallRow = 0;
    for (const auto& c : cases) {
        HWND list = MakeList(c.style, {10, 20, 170, 140}, c.fontHeight);
        AddColumn(list, 0, u"Name", 90);
        AddItem(list, 0, u"a", 1);
        AddItem(list, 1, u"b", 2);
        RECT first = Bounds(list, 0), second = Bounds(list, 1);
        int height = first.bottom - first.top;
        // Rows touch each other, with no gap between them.
        EXPECT_EQ(second.top, first.bottom);
        EXPECT_GE(height, c.fontHeight);
        if (c.header) {
            EXPECT_GE(first.top, c.fontHeight) << "below the header";
        } else {
            EXPECT_EQ(first.top, 0);
        }
        if (c.fontHeight == 12 && !c.header)
            smallRow = height;
        if (c.fontHeight == 20) {
            // The 8 is the difference between the two font heights, 20 - 12.
            EXPECT_GE(height, smallRow + 8) << "a larger font makes taller rows";
        }
        DestroyWindow(parent);
    }
}

TEST_F(ListViewTest, EnsureVisibleScrollsJustEnoughAndRedrawItemsTakesAnyRange) {
    HWND list = MakeFilled(40, ReportStyle | LVS_NOCOLUMNHEADER);
    int perPage = static_cast<int>(SendMessage(list, LVM_GETCOUNTPERPAGE, 0, 0));
    // With at least three rows to a page, row 7 is in view when row 5 is on top, which one of the
    // cases below relies on. The upper bound makes sure there is something to scroll.
    ASSERT_GT(perPage, 2);
    ASSERT_LT(perPage, 40);
    // Each case starts from the scroll position of the one before. A row below the view is brought
    // in as the last one, so 39 gives a top of 40 - perPage. A row above the view becomes the top
    // itself, and row 7 moves nothing because it is already on show.
    struct Case {
        int item, top;
    } cases[] = {{perPage - 1, 0}, {perPage, 1}, {39, 40 - perPage}, {5, 5}, {7, 5}, {0, 0}};
    for (const auto& c : cases) {
        EXPECT_TRUE(ListView_EnsureVisible(list, c.item, FALSE));
        EXPECT_EQ(SendMessage(list, LVM_GETTOPINDEX, 0, 0), c.top) << c.item;
        RECT r = Bounds(list, c.item);
        RECT client;
        GetClientRect(list, &client);
        EXPECT_GE(r.top, 0);
        EXPECT_LE(r.bottom, client.bottom);
    }
    EXPECT_FALSE(ListView_EnsureVisible(list, 40, FALSE));
    EXPECT_TRUE(SendMessage(list, LVM_REDRAWITEMS, 0, 100))
        << "a range past the end is cut to the items";
    dev.Pump();
}

TEST_F(ListViewTest, OwnerDrawnRowsAreDrawnByTheParentWithRowStateAndPlace) {
    HWND list = MakeFilled(30, ReportStyle | LVS_OWNERDRAWFIXED | LVS_NOCOLUMNHEADER);
    ListView_SetItemState(list, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    SetFocus(list);
    // The record is copied because it belongs to the call. Its context is afterwards compared with
    // null and not drawn on.
    struct Drawn {
        DRAWITEMSTRUCT dis;
        UINT_PTR wParam;
    };
    std::vector<Drawn> drawn;
    Record().handler = [&](HWND h, UINT m, WPARAM w, LPARAM l, LRESULT& result) {
        if (h != parent || m != WM_DRAWITEM)
            return false;
        const auto& dis = *reinterpret_cast<const DRAWITEMSTRUCT*>(l);
        // The order of the calls is kept as well, since the checks below expect the rows from top
        // to bottom.
        drawn.push_back({dis, w});
        // Odd rows in one colour, even rows in another.
        HBRUSH b = CreateSolidBrush(dis.itemID % 2 ? RGB(200, 0, 0) : RGB(0, 0, 200));
        FillRect(dis.hDC, &dis.rcItem, b);
        DeleteObject(b);
        // Setting TRUE and returning true reports the row as drawn by the parent.
        result = TRUE;
        return true;
    };
    InvalidateRect(list, nullptr, TRUE);
    dev.Pump();
    int perPage = static_cast<int>(SendMessage(list, LVM_GETCOUNTPERPAGE, 0, 0));
    ASSERT_GE(drawn.size(), static_cast<std::size_t>(perPage));
    // One more than a page is allowed for a row cut off by the bottom edge.
    EXPECT_LE(drawn.size(), static_cast<std::size_t>(perPage + 1)) << "only the rows on show";
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const auto& d = drawn[i].dis;
        EXPECT_EQ(d.CtlType, ODT_LISTVIEW);
        EXPECT_EQ(d.CtlID, static_cast<UINT>(ListId));
        EXPECT_EQ(drawn[i].wParam, static_cast<UINT_PTR>(ListId));
        // The list is not scrolled yet, so the rows are drawn in order from 0 and the position in
        // the vector is the row number.
        EXPECT_EQ(d.itemID, i);
        EXPECT_EQ(d.itemAction, ODA_DRAWENTIRE);
        EXPECT_EQ(d.hwndItem, list);
        EXPECT_NE(d.hDC, nullptr);
        EXPECT_EQ(d.itemData, static_cast<ULONG_PTR>(100 + i));
        RECT r = Bounds(list, static_cast<int>(i));
        EXPECT_TRUE(EqualRect(&d.rcItem, &r)) << i;
        // Row 1 was given both bits before the paint, and the others must be reported with no
        // state at all.
        EXPECT_EQ(d.itemState, i == 1 ? (ODS_SELECTED | ODS_FOCUS) : 0u) << i;
    }
    RECT r0 = Bounds(list, 0), r1 = Bounds(list, 1);
    // WindowPixel has red in the high byte and blue in the low one, the reverse of RGB(). The even
    // rows' blue of 200 therefore reads as 0x0000C8, and the odd rows' red as 0xC80000.
    EXPECT_EQ(dev.WindowPixel(list, 5, r0.top + 2), 0x0000C8u);
    EXPECT_EQ(dev.WindowPixel(list, 5, r1.top + 2), 0xC80000u);
    // Scrolled, the rows drawn are the ones now on show.
    drawn.clear();
    ListView_EnsureVisible(list, 29, FALSE);
    dev.Pump();
    ASSERT_FALSE(drawn.empty());
    // Row 29 is the last one, so after scrolling it must be drawn last, and the first row drawn
    // must be the new top.
    EXPECT_EQ(drawn.back().dis.itemID, 29u);
    EXPECT_EQ(drawn.front().dis.itemID,
              static_cast<UINT>(SendMessage(list, LVM_GETTOPINDEX, 0, 0)));
}

TEST_F(ListViewTest, ATapSelectsAndFocusesAndADoubleTapActivates) {
    HWND list = MakeFilled(5);
    dev.Pump();
    // Set up after the pump, so nothing from the list's creation gets among the notes.
    KeepNotes();
    TapRow(list, 2);
    EXPECT_EQ(Selected(list), std::vector<int>{2});
    EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_FOCUSED), 2);
    EXPECT_EQ(ListView_GetSelectionMark(list), 2);
    EXPECT_EQ(GetFocus(), list);
    EXPECT_TRUE(NotesOf(LVN_ITEMACTIVATE).empty());

    // The cases follow one another in time, starting from the tap on row 2 above. A second tap on
    // that row after 100 activates it. The tap on row 3 comes just as soon but on another row, the
    // next one comes too late at 600, and the last, 200 after it, completes a double tap.
    struct Case {
        int row;
        std::uint64_t wait;
        bool activates;
    } cases[] = {{2, 100, true}, {3, 100, false}, {3, 600, false}, {3, 200, true}};
    for (const auto& c : cases) {
        notes.clear();
        dev.Step(c.wait);
        TapRow(list, c.row);
        auto activations = NotesOf(LVN_ITEMACTIVATE);
        EXPECT_EQ(activations.size(), c.activates ? 1u : 0u) << c.row << " after " << c.wait;
        if (!activations.empty()) {
            EXPECT_EQ(activations[0].item, c.row);
            EXPECT_EQ(activations[0].from, list);
            EXPECT_EQ(activations[0].id, static_cast<UINT_PTR>(ListId));
        }
    }
    // A tap below the last row clears the selection.
    notes.clear();
    // Five rows leave room at the bottom of the list, so a point 5 pixels under the last one hits
    // no row.
    RECT last = Bounds(list, 4);
    POINT below = OnScreen(list, 20, last.bottom + 5);
    dev.Tap(below.x, below.y);
    EXPECT_TRUE(Selected(list).empty());
}

TEST_F(ListViewTest, ATapOnTheHeaderNamesTheColumnUnlessThereIsNoHeader) {
    HWND list = MakeFilled(3);
    KeepNotes();
    // The columns are 90 and 50 wide, so x from 0 to 89 belongs to column 0 and from 90 to 139 to
    // column 1.
    struct Case {
        int x;
        int column;
    } cases[] = {{10, 0}, {89, 0}, {95, 1}, {139, 1}};
    for (const auto& c : cases) {
        notes.clear();
        POINT p = OnScreen(list, c.x, 3);
        dev.Tap(p.x, p.y);
        auto clicks = NotesOf(LVN_COLUMNCLICK);
        ASSERT_EQ(clicks.size(), 1u) << c.x;
        EXPECT_EQ(clicks[0].subItem, c.column);
        // A header click concerns no row, which the list reports as -1.
        EXPECT_EQ(clicks[0].item, -1);
    }
    EXPECT_TRUE(Selected(list).empty()) << "the header selects nothing";

    // The same point, 3 pixels from the top, now falls on row 0, because rows start at the top
    // when there is no header.
    HWND bare = MakeFilled(3, ReportStyle | LVS_NOCOLUMNHEADER);
    KeepNotes();
    notes.clear();
    POINT p = OnScreen(bare, 10, 3);
    dev.Tap(p.x, p.y);
    EXPECT_TRUE(NotesOf(LVN_COLUMNCLICK).empty());
    EXPECT_EQ(Selected(bare), std::vector<int>{0});
}

TEST_F(ListViewTest, ArrowKeysMoveTheFocusFromNoneAndScrollItIntoView) {
    HWND list = MakeFilled(40, ReportStyle | LVS_NOCOLUMNHEADER);
    int perPage = static_cast<int>(SendMessage(list, LVM_GETCOUNTPERPAGE, 0, 0));
    // The key messages are sent straight to the list, so it needs no focus and no pump for them.
    auto press = [&](UINT key, int times) {
        for (int i = 0; i < times; ++i) {
            SendMessage(list, WM_KEYDOWN, key, 0);
            SendMessage(list, WM_KEYUP, key, 0);
        }
    };
    auto focused = [&] { return ListView_GetNextItem(list, -1, LVNI_FOCUSED); };
    auto top = [&] { return static_cast<int>(SendMessage(list, LVM_GETTOPINDEX, 0, 0)); };
    press(VK_DOWN, 1);
    EXPECT_EQ(focused(), 0) << "the first press focuses the first row";
    // The first press went from no row to row 0, so 29 more lead to row 29.
    press(VK_DOWN, 29);
    EXPECT_EQ(focused(), 29);
    EXPECT_EQ(ListView_GetSelectionMark(list), 29);
    EXPECT_EQ(Selected(list), std::vector<int>{29});
    // Row 29 has come in at the bottom as the last whole row, so the top is 29 - perPage + 1.
    EXPECT_EQ(top(), 29 - perPage + 1);
    // Twenty presses from 29 would lead to 49, so the focus must stop at the last row, 39.
    press(VK_DOWN, 20);
    EXPECT_EQ(focused(), 39) << "the last row stays focused";
    press(VK_UP, 39);
    EXPECT_EQ(focused(), 0);
    EXPECT_EQ(top(), 0);
    press(VK_UP, 1);
    EXPECT_EQ(focused(), 0);
    // Keys never start the track-selection timer.
    SendMessage(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_TRACKSELECT);
    press(VK_DOWN, 3);
    EXPECT_FALSE(ce::NextTimerDeadline().has_value());
}

TEST_F(ListViewTest, TheScrollBarScrollsByRowPageAndThumb) {
    HWND list = MakeFilled(40, ReportStyle | LVS_NOCOLUMNHEADER);
    dev.Pump();
    RECT client;
    GetClientRect(list, &client);
    int perPage = static_cast<int>(SendMessage(list, LVM_GETCOUNTPERPAGE, 0, 0));
    auto top = [&] { return static_cast<int>(SendMessage(list, LVM_GETTOPINDEX, 0, 0)); };
    auto tap = [&](int x, int y) {
        POINT p = OnScreen(list, x, y);
        dev.Tap(p.x, p.y);
    };
    // Six pixels from the right edge is about the middle of the bar, whose arrow boxes are 13
    // pixels high.
    int barX = client.right - 6;
    tap(barX, client.bottom - 4); // down arrow
    EXPECT_EQ(top(), 1);
    tap(barX, 4); // up arrow
    EXPECT_EQ(top(), 0);
    tap(barX, 4);
    EXPECT_EQ(top(), 0) << "not above the first row";
    // The bottom arrow takes up the last 13 pixels, so 20 above the edge is on the track. The
    // thumb is at the top at this point, and one tap moves on by a whole page.
    tap(barX, client.bottom - 20); // the track below the thumb
    EXPECT_EQ(top(), perPage);
    // The thumb dragged to the bottom shows the last rows.
    int y = 13 + 1; // below the up arrow: the thumb's frame is the first dark line
    for (; y < client.bottom; ++y)
        if (dev.WindowPixel(list, barX, y) == ce::ToPixel(GetSysColor(COLOR_WINDOWFRAME)))
            break;
    // If the scan ran into the lower arrow, no thumb was found and the drag below would grab
    // something else.
    ASSERT_LT(y, client.bottom - 13);
    POINT grab = OnScreen(list, barX, y + 2);
    dev.Down(grab.x, grab.y);
    // The drag goes 40 pixels past the end of the list, so the thumb must stop at the bottom and
    // the last page be shown, with 40 - perPage on top.
    POINT end = OnScreen(list, barX, client.bottom + 40);
    dev.Move(end.x, end.y);
    dev.Up(end.x, end.y);
    EXPECT_EQ(top(), 40 - perPage);
    EXPECT_TRUE(Selected(list).empty()) << "scrolling selects nothing";
    // The scroll bar is only there when the rows do not fit: a short list's
    // rows reach the right edge.
    HWND shortList = MakeFilled(2, ReportStyle | LVS_NOCOLUMNHEADER, {10, 20, 100, 140});
    SendMessage(shortList, LVM_SETCOLUMNWIDTH, 0, 200);
    dev.Pump();
    // The list is 90 pixels wide, so x 88 is where the vertical bar would stand. Background colour
    // there means the row extends over that place.
    EXPECT_EQ(dev.WindowPixel(shortList, 88, 2), ce::ToPixel(GetSysColor(COLOR_WINDOW)));
}

TEST_F(ListViewTest, DraggingThePenPastTheBottomScrollsAndSelectsAlong) {
    HWND list = MakeFilled(40, ReportStyle | LVS_NOCOLUMNHEADER);
    dev.Pump();
    RECT client;
    GetClientRect(list, &client);
    POINT start = OnScreen(list, 20, 3);
    dev.Down(start.x, start.y);
    POINT past = OnScreen(list, 20, client.bottom + 10);
    // Each move below the list scrolls by one row, even though the pen stays at the same point, so
    // five moves bring row 5 to the top.
    for (int i = 0; i < 5; ++i)
        dev.Move(past.x, past.y);
    dev.Up(past.x, past.y);
    EXPECT_EQ(SendMessage(list, LVM_GETTOPINDEX, 0, 0), 5);
    int perPage = static_cast<int>(SendMessage(list, LVM_GETCOUNTPERPAGE, 0, 0));
    // The selection follows the pen to the last whole row in view and, with single selection,
    // leaves no trail behind.
    EXPECT_EQ(Selected(list), std::vector<int>{5 + perPage - 1});
}

// The procedure put in front of a list, as a program replaces it.
std::vector<WPARAM> timersSeen;
WNDPROC previousProc = nullptr;
// Notes the timer ids and passes everything on, so the list still acts on its own timer. The
// procedure to call and the ids are kept outside the function because a window procedure has no
// place for a test's locals.
LRESULT FrontProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_TIMER)
        timersSeen.push_back(wParam);
    return CallWindowProc(previousProc, hwnd, msg, wParam, lParam);
}

TEST_F(ListViewTest, WithTrackSelectionATappedRowIsFollowedByTheListsOwnTimer) {
    struct Case {
        DWORD exStyle;
        std::size_t timers;
    } cases[] = {{LVS_EX_FULLROWSELECT | LVS_EX_TRACKSELECT, 1}, {LVS_EX_FULLROWSELECT, 0}};
    for (const auto& c : cases) {
        HWND list = MakeFilled(10);
        // The mask of 0 sets exactly the styles of the case, so the second one runs without track
        // selection.
        SendMessage(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(c.exStyle));
        timersSeen.clear();
        previousProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtr(list, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&FrontProc)));
        // Without the old procedure FrontProc would have nowhere to pass messages to, so the test
        // stops here in that case.
        ASSERT_NE(previousProc, nullptr);
        dev.Pump();
        TapRow(list, 4);
        EXPECT_TRUE(timersSeen.empty()) << "not at the tap itself";
        dev.Step(100);
        EXPECT_TRUE(timersSeen.empty()) << "not at once";
        // The wait is long enough for further ticks, so a count of one shows that the list ended
        // the timer at the first tick.
        dev.Step(1000);
        EXPECT_EQ(timersSeen.size(), c.timers)
            << "one commit, after which the list stops its timer";
        EXPECT_EQ(ListView_GetSelectionMark(list), 4);
        // Scrolling with the bar chooses nothing and starts no timer.
        timersSeen.clear();
        RECT client;
        GetClientRect(list, &client);
        // Ten rows do not fit under the header, so there is a vertical bar, and this point is on
        // its lower arrow.
        POINT bar = OnScreen(list, client.right - 6, client.bottom - 4);
        dev.Tap(bar.x, bar.y);
        dev.Step(1000);
        EXPECT_TRUE(timersSeen.empty());
        DestroyWindow(parent);
    }
}

TEST_F(ListViewTest, DrawsTextsAndTheSelectionKeptOnShowWithoutFocus) {
    HWND list = MakeFilled(3, ReportStyle | LVS_NOCOLUMNHEADER);
    SendMessage(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
    ListView_SetItemState(list, 1, LVIS_SELECTED, LVIS_SELECTED);
    // The focus goes to the parent so that the selected row is drawn as in a list without it.
    SetFocus(parent);
    dev.Pump();
    RECT r0 = Bounds(list, 0), r1 = Bounds(list, 1);
    // Counts the pixels of one exact colour in a rectangle given in the list's client coordinates.
    auto countIn = [&](const RECT& r, std::uint32_t colour) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += dev.WindowPixel(list, x, y) == colour;
        return n;
    };
    const std::uint32_t text = ce::ToPixel(GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_GT(countIn(r0, text), 10) << "row 0's texts are drawn";
    // Asks for more than four full pixel lines of the face colour, so a mere frame or underline
    // does not count as a shown selection.
    EXPECT_GT(countIn(r1, ce::ToPixel(GetSysColor(COLOR_BTNFACE))), (r1.right - r1.left) * 4)
        << "the selection stays on show without the focus";
    // With the focus it is the highlight colour across the whole row.
    SetFocus(list);
    dev.Pump();
    const std::uint32_t highlight = ce::ToPixel(GetSysColor(COLOR_HIGHLIGHT));
    // Three pixels from the row's right end there is no text, so the highlight must come from
    // selecting the full row and not just the label.
    EXPECT_EQ(dev.WindowPixel(list, r1.right - 3, r1.top + 3), highlight);
    EXPECT_EQ(dev.WindowPixel(list, r0.right - 3, r0.top + 3),
              ce::ToPixel(GetSysColor(COLOR_WINDOW)));
}

} // namespace

namespace {

TEST_F(ListViewTest, AParentThatEndsTheListWhileBeingToldStopsTheListThere) {
    // The actions cover the moments at which the list calls its parent while still busy: a tap, a
    // change to all rows, a key, a deletion and a double tap. In each the list has work left when
    // the call returns to a window that is gone.
    struct Case {
        UINT code;
        std::function<void(HWND)> act;
    } cases[] = {
        {LVN_ITEMCHANGED, [this](HWND list) { TapRow(list, 2); }},
        {LVN_ITEMCHANGED,
         [](HWND list) { ListView_SetItemState(list, -1, LVIS_SELECTED, LVIS_SELECTED); }},
        {LVN_KEYDOWN, [](HWND list) { SendMessage(list, WM_KEYDOWN, VK_DOWN, 0); }},
        {LVN_DELETEITEM, [](HWND list) { SendMessage(list, LVM_DELETEITEM, 1, 0); }},
        {LVN_ITEMACTIVATE,
         [this](HWND list) {
             // Two taps with no waiting between them make the double tap that sends the
             // activation. The list is still there for the second one, because the first does not
             // send that code.
             TapRow(list, 1);
             TapRow(list, 1);
         }},
    };
    for (const auto& c : cases) {
        // With multiple selection, selecting all rows goes through one after the other, so the
        // list can be ended in the middle of that round.
        HWND list = MakeFilled(5, ReportStyle & ~LVS_SINGLESEL);
        dev.Pump();
        UINT code = c.code;
        Record().handler = [code, list](HWND h, UINT m, WPARAM, LPARAM l, LRESULT&) {
            // The window is tested first, so a notification that still arrives after its end does
            // not destroy it a second time.
            if (m == WM_NOTIFY && reinterpret_cast<const NMHDR*>(l)->code == code && IsWindow(list))
                DestroyWindow(list);
            (void)h;
            return false;
        };
        c.act(list);
        dev.Pump();
        EXPECT_FALSE(IsWindow(list)) << code;
        // Taken out before the parent is destroyed, so the clearing up does not run through the
        // handler of this case.
        Record().handler = nullptr;
        DestroyWindow(parent);
    }
}

TEST_F(ListViewTest, AParentThatEndsTheListWhileDrawingARowStopsThePaint) {
    HWND list = MakeFilled(10, ReportStyle | LVS_OWNERDRAWFIXED);
    int drawn = 0;
    // Counted with the list and its font already made but nothing painted yet, so what the first
    // paint takes has to be given back by the end.
    int before = ce::LiveGdiObjectCount();
    Record().handler = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
        // The counter goes up for row drawing alone. The list is destroyed at the second row, with
        // most of the ten still to be drawn.
        if (h == parent && m == WM_DRAWITEM && ++drawn == 2)
            DestroyWindow(list);
        return false;
    };
    dev.Pump();
    EXPECT_EQ(drawn, 2) << "no row after the list was gone";
    EXPECT_FALSE(IsWindow(list));
    EXPECT_EQ(ce::LiveGdiObjectCount(), before) << "the paint's context and font were given back";
}

} // namespace

namespace {

// The currency list's columns are wider than its rows beside the vertical
// bar: a horizontal bar shows, its arrows, track and thumb move the columns
// sideways, and the header moves with them.
TEST_F(ListViewTest, ColumnsWiderThanTheRowsScrollSidewaysWithTheHeaderInStep) {
    HWND list = MakeList();
    // The widths add up to 65 + 60 + 48 + 55 = 228, more than the list's 160 pixels.
    const int widths[] = {65, 60, 48, 55};
    const char16_t* names[] = {u"Country", u"Currency", u"Symbol", u"Rate"};
    for (int c = 0; c < 4; ++c)
        AddColumn(list, c, names[c], widths[c]);
    for (int i = 0; i < 29; ++i) {
        AddItem(list, i, u"Austria", 100 + i);
        SetCell(list, i, 3, u"15.5959");
    }
    dev.Pump();
    RECT client;
    GetClientRect(list, &client);
    // Both bars are 13 pixels thick. The rows keep what is left beside the vertical one and above
    // the horizontal one.
    const int bar = 13, rowsRight = client.right - bar, rowsBottom = client.bottom - bar;
    // The furthest the columns can move. With 160 - 13 = 147 pixels for the rows that is 228 - 147
    // = 81.
    const int maxLeft = 228 - rowsRight;
    // The left edge of the last column serves as the measure of the sideways position. Unscrolled
    // it is at 65 + 60 + 48 = 173, and it falls by as much as the columns have moved.
    auto rateLeft = [&] {
        RECT r{LVIR_BOUNDS, 3, 0, 0};
        EXPECT_TRUE(SendMessage(list, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&r)));
        return static_cast<int>(r.left);
    };
    auto tap = [&](int x, int y) {
        POINT p = OnScreen(list, x, y);
        dev.Tap(p.x, p.y);
    };
    const std::uint32_t shadow = ce::ToPixel(GetSysColor(COLOR_BTNSHADOW));
    const std::uint32_t text = ce::ToPixel(GetSysColor(COLOR_BTNTEXT));
    // The header's divider after the first column, a pixel left of its edge.
    auto dividerAt = [&](int x) { return dev.WindowPixel(list, x, 3) == shadow; };

    EXPECT_EQ(rateLeft(), 173);
    EXPECT_TRUE(dividerAt(64));
    // The bar's look: framed arrow boxes with a dark triangle, beside the corner.
    EXPECT_EQ(dev.WindowPixel(list, 0, rowsBottom + 6), shadow);
    // The middle of a 13-pixel arrow box is 6 pixels from its left edge, and for the right-hand
    // box that is rowsRight - 7.
    EXPECT_EQ(dev.WindowPixel(list, 6, rowsBottom + 6), text);
    EXPECT_EQ(dev.WindowPixel(list, rowsRight - 7, rowsBottom + 6), text);
    // The last rows stop above the bar: the last whole row's bottom is no
    // lower than the bar's top.
    int perPage = static_cast<int>(SendMessage(list, LVM_GETCOUNTPERPAGE, 0, 0));
    EXPECT_LE(Bounds(list, perPage - 1).bottom, rowsBottom);

    tap(rowsRight - 6, rowsBottom + 6); // the right arrow
    EXPECT_EQ(rateLeft(), 173 - 8);
    // The divider in the header moved by the same 8 pixels as the cells, so header and rows stay
    // lined up.
    EXPECT_TRUE(dividerAt(64 - 8));
    EXPECT_FALSE(dividerAt(64));
    // After the first 8 pixels 73 remain, less than a page, so the move is cut off at the end. The
    // last column is then at 173 - 81 = 92 and, being 55 wide, ends at 147.
    tap(rowsRight - 20, rowsBottom + 6); // the track right of the thumb: a page, to the end
    EXPECT_EQ(rateLeft(), 173 - maxLeft);
    RECT rate{LVIR_BOUNDS, 3, 0, 0};
    SendMessage(list, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&rate));
    EXPECT_EQ(rate.right, rowsRight) << "the last column ends at the rows' edge";
    tap(rowsRight - 6, rowsBottom + 6);
    EXPECT_EQ(rateLeft(), 173 - maxLeft) << "not beyond the end";
    tap(6, rowsBottom + 6); // the left arrow
    EXPECT_EQ(rateLeft(), 173 - maxLeft + 8);

    // The thumb dragged to the left end shows the first column again.
    int x = bar + 1;
    for (; x < rowsRight - bar; ++x)
        if (dev.WindowPixel(list, x, rowsBottom + 6) == ce::ToPixel(GetSysColor(COLOR_WINDOWFRAME)))
            break;
    // Reaching the right arrow would mean that no thumb was found between the two arrow boxes.
    ASSERT_LT(x, rowsRight - bar);
    POINT grab = OnScreen(list, x + 2, rowsBottom + 6);
    dev.Down(grab.x, grab.y);
    // The pen goes 40 pixels beyond the left edge, so the position must stop at 0 and not become
    // negative.
    POINT end = OnScreen(list, -40, rowsBottom + 6);
    dev.Move(end.x, end.y);
    dev.Up(end.x, end.y);
    EXPECT_EQ(rateLeft(), 173);
    EXPECT_TRUE(dividerAt(64));
    EXPECT_TRUE(Selected(list).empty()) << "scrolling selects nothing";

    // Columns that fit again take the bar away.
    SendMessage(list, LVM_SETCOLUMNWIDTH, 0, 20);
    // The widths are now 20 + 20 + 48 + 55 = 143, which fits the 147 pixels beside the vertical
    // bar. Where the left arrow was, the rows' background must show again.
    SendMessage(list, LVM_SETCOLUMNWIDTH, 1, 20);
    dev.Pump();
    EXPECT_EQ(dev.WindowPixel(list, 6, rowsBottom + 6), ce::ToPixel(GetSysColor(COLOR_WINDOW)));
}

// The divider between two header items is dragged to change the width of the
// column before it, which sorts nothing; a tap on an item away from a divider
// still names its column.
TEST_F(ListViewTest, ADividerDraggedResizesItsColumnAndATapStillNamesOne) {
    HWND list = MakeFilled(3);
    KeepNotes();
    auto column = [&](int c) {
        return static_cast<int>(SendMessage(list, LVM_GETCOLUMNWIDTH, c, 0));
    };
    // The column changes by the distance the pen travels, not to the place where it ends. From 111
    // to 60 is 51 less, so 110 becomes 59 although the pen came down a pixel beside the divider.
    // The last case would give 59 - 88 and stops at 0. Each case starts from the width the one
    // before left.
    struct Case {
        int from, to, width;
    } cases[] = {{90, 110, 110}, {111, 60, 59}, {58, -30, 0}};
    for (const Case& c : cases) {
        notes.clear();
        POINT down = OnScreen(list, c.from, 3), up = OnScreen(list, c.to, 3);
        dev.Down(down.x, down.y);
        dev.Move(up.x, up.y);
        dev.Up(up.x, up.y);
        EXPECT_EQ(column(0), c.width) << c.from << " to " << c.to;
        // The next column is moved along and keeps its own width.
        EXPECT_EQ(column(1), 50);
        EXPECT_TRUE(NotesOf(LVN_COLUMNCLICK).empty()) << c.from << " to " << c.to;
    }
    // A column dragged to nothing is widened again from its divider.
    POINT down = OnScreen(list, 1, 3), up = OnScreen(list, 70, 3);
    dev.Down(down.x, down.y);
    dev.Move(up.x, up.y);
    dev.Up(up.x, up.y);
    // With column 0 at zero width its divider is at the very left, and a pen at 1 must still take
    // hold of it and not of column 1. The drag from 1 to 70 gives 0 + 69.
    EXPECT_EQ(column(0), 69);
    EXPECT_EQ(column(1), 50);

    notes.clear();
    POINT tap = OnScreen(list, 30, 3);
    dev.Tap(tap.x, tap.y);
    auto clicks = NotesOf(LVN_COLUMNCLICK);
    // The size is checked before the first entry is used, so a missing click ends the test instead
    // of reading past the vector.
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].subItem, 0);
}

} // namespace

namespace {

// Reached by Tab with nothing selected, the list selects the first row in
// view, so the keys have a row and the highlight shows the focus; a row
// already selected is kept, and a tap selects only the row tapped.
TEST_F(ListViewTest, TheFocusArrivingSelectsARowWhenNoneIsSelected) {
    HWND list = MakeFilled(40, ReportStyle | LVS_NOCOLUMNHEADER);
    SendMessage(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
    // The distance is in pixels, so three rows are three times the difference between the tops of
    // two neighbouring rows.
    SendMessage(list, LVM_SCROLL, 0, 3 * (Bounds(list, 1).top - Bounds(list, 0).top));
    int top = static_cast<int>(SendMessage(list, LVM_GETTOPINDEX, 0, 0));
    ASSERT_EQ(top, 3);
    // Gives the focus a place outside the list, so that the next SetFocus really is an arrival.
    SetFocus(parent);
    dev.Pump();
    EXPECT_TRUE(Selected(list).empty());
    SetFocus(list);
    dev.Pump();
    // Row 3 is the first in view. Choosing row 0 would have put the selection out of sight.
    EXPECT_EQ(Selected(list), std::vector<int>{3});
    EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_FOCUSED), 3);
    RECT r = Bounds(list, 3);
    EXPECT_EQ(dev.WindowPixel(list, r.right - 3, r.top + 3),
              ce::ToPixel(GetSysColor(COLOR_HIGHLIGHT)));
    // The keys go on from there.
    dev.device().Key(VK_DOWN, true);
    dev.device().Key(VK_DOWN, false);
    dev.Pump();
    EXPECT_EQ(Selected(list), std::vector<int>{4});

    // Back with a row selected, the selection stays as it is.
    SetFocus(parent);
    // Losing and regaining the focus must not bring back the first row in view, which is row 3, in
    // place of row 4.
    SetFocus(list);
    EXPECT_EQ(Selected(list), std::vector<int>{4});

    // The stylus chooses its own row: nothing else is selected on the way.
    HWND other = MakeFilled(5, ReportStyle | LVS_NOCOLUMNHEADER);
    KeepNotes();
    // This list has neither focus nor selection, so the tap gives it the focus first. Were a row
    // chosen on that arrival, row 0 would be reported as changed before row 2, and the loop below
    // would catch it.
    TapRow(other, 2);
    EXPECT_EQ(Selected(other), std::vector<int>{2});
    for (const Note& n : NotesOf(LVN_ITEMCHANGED))
        EXPECT_EQ(n.item, 2);
}

} // namespace
