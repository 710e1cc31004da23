// The single-line edit: typing from the keyboard into the focused field, a
// replaced procedure filtering characters, the limit, the clipboard with
// strange contents, the caret keys and the stylus, read-only fields, what
// reaches the parent, and the pixels of the drawn field.

#include "platform/controls/edit.h"
#include "platform/dialogs/dialog.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/windowing/clipboard.h"
#include "platform/windowing/tests/window_test_support.h"
#include "platform/windowing/ui_style.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

using namespace window_tests;

namespace {

// Exercises the single-line edit control as a child of one parent window, by keys, characters and
// pen input queued on a simulated device and by messages sent straight to the field. The input
// helpers pump the device before they return, so a check that follows sees the finished result.
// What the parent hears is logged in Record(), and tests that count notifications clear that log
// just before the action they count. Handlers placed in Record() capture locals of the test, so
// they are taken out again before those locals go. Drawing is checked pixel by pixel against sizes
// measured from the font or asked of the field.
constexpr std::uint32_t White = 0xFFFFFF, Black = 0x000000;
constexpr int FieldId = 1002;

class EditTest : public WindowTest {
protected:
    // The base fixture is set up first because the device and MakeWindow come from it. Pumping
    // here gets the parent's own start-up messages out of the way before a field exists.
    void SetUp() override {
        WindowTest::SetUp();
        parent = MakeWindow({0, 0, 240, 200});
        dev.Pump();
    }

    // The rectangle is in the parent's client coordinates with right and bottom exclusive, so the
    // default {10, 10, 110, 30} makes a window of 100 x 20. A child window carries its id in the
    // menu argument. The pump before returning lets the first paint happen, which the colour test
    // relies on when it checks the message asked for right after this call.
    HWND MakeEdit(DWORD style, RECT r = {10, 10, 110, 30}, int id = FieldId,
                  const char16_t* text = u"") {
        HWND h = CreateWindowEx(0, u"EDIT", text, WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                                r.right - r.left, r.bottom - r.top, parent,
                                reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr,
                                nullptr);
        EXPECT_NE(h, nullptr);
        dev.Pump();
        return h;
    }

    // The buffer is one unit longer than the text to hold the terminator, and the second resize
    // drops it again. For "12.5" the length is 4, the buffer is 5, GetWindowText answers 4, and
    // the string ends up as exactly four units.
    static std::u16string TextOf(HWND h) {
        std::u16string s(static_cast<std::size_t>(GetWindowTextLength(h)) + 1, u'\0');
        s.resize(static_cast<std::size_t>(GetWindowText(h, s.data(), static_cast<int>(s.size()))));
        return s;
    }
    static std::pair<int, int> Sel(HWND h) {
        // The start values of 99 are a position no test expects, so a field that leaves the two
        // results unwritten fails the comparison instead of passing as (0, 0).
        DWORD start = 99, end = 99;
        SendMessage(h, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return {static_cast<int>(start), static_cast<int>(end)};
    }
    // The characters go to the device and not to a particular window, so they land wherever the
    // focus is. A backspace is typed here as "\b", while Delete and the caret keys go through
    // Press.
    void Type(std::u16string_view s) {
        dev.device().Type(s);
        dev.Pump();
    }
    // Down and up are queued together and then pumped. Just this key is released, so a Shift
    // pressed beforehand stays held through several calls.
    void Press(UINT key) {
        dev.device().Key(key, true);
        dev.device().Key(key, false);
        dev.Pump();
    }
    // The screen point of a caret position, at the middle of the line.
    static POINT ScreenOfChar(HWND h, int index) {
        // The answer packs x in the low word and y in the high word as signed 16-bit values. The
        // cast to SHORT keeps a position scrolled out at the left negative instead of turning it
        // into a large positive one.
        auto p = static_cast<DWORD>(SendMessage(h, EM_POSFROMCHAR, static_cast<WPARAM>(index), 0));
        POINT pt{static_cast<SHORT>(LOWORD(p)), static_cast<SHORT>(HIWORD(p)) + 5};
        // Taps are given in screen coordinates, while the field answers in its own client
        // coordinates.
        ClientToScreen(h, &pt);
        return pt;
    }
    // The notification codes the parent heard from one field.
    static std::vector<WORD> Notes(HWND field) {
        // A control's WM_COMMAND has its handle in lParam, its id in the low word of wParam and
        // the code in the high word. Matching goes by handle because fields in one test may share
        // the default id. The codes stay in the order in which they arrived.
        std::vector<WORD> out;
        for (const Seen& s : Record().Of(WM_COMMAND))
            if (reinterpret_cast<HWND>(s.lParam) == field) {
                EXPECT_EQ(LOWORD(s.wParam), GetDlgCtrlID(field));
                out.push_back(HIWORD(s.wParam));
            }
        return out;
    }
    static std::size_t Count(const std::vector<WORD>& notes, WORD code) {
        return static_cast<std::size_t>(std::count(notes.begin(), notes.end(), code));
    }

    HWND parent = nullptr;
};

// The numeric field filter a settings page puts on its rate fields: a comma
// becomes a full stop, digits and backspace pass, one full stop passes, every
// other character is swallowed (passed on as 0).
WNDPROC previousProc = nullptr;
// The text is read before the character goes in, so the first full stop finds none and passes
// while a second one finds the first. With "1.2,3" the comma becomes a full stop, the field
// already holds "1.2", and a 0 is passed on, leaving "1.23".
LRESULT CALLBACK NumericFilter(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CHAR) {
        // The comma is rewritten before the test for a full stop, so both are held to the same
        // limit of one.
        if (wParam == u',')
            wParam = u'.';
        bool digit = wParam >= u'0' && wParam <= u'9';
        if (wParam == u'.') {
            WCHAR text[25] = {};
            GetWindowText(hwnd, text, 25);
            if (std::u16string_view(text).find(u'.') != std::u16string_view::npos)
                wParam = 0;
        } else if (!digit && wParam != 8) {
            wParam = 0;
        }
    }
    // A swallowed character still travels on as 0 instead of being dropped here, so the edit's own
    // procedure has to treat a zero character as nothing typed. Other messages pass through
    // unchanged.
    return CallWindowProc(previousProc, hwnd, msg, wParam, lParam);
}

TEST_F(EditTest, KeyboardTypingFillsTheFocusedFieldAndTellsTheParent) {
    HWND first = MakeEdit(WS_BORDER | ES_AUTOHSCROLL, {10, 10, 110, 30}, 1075);
    HWND second = MakeEdit(WS_BORDER | ES_AUTOHSCROLL, {10, 40, 110, 60}, 1076);
    SetFocus(second);
    // Cleared after SetFocus, so the focus notifications do not mix with those from typing.
    Record().seen.clear();
    Type(u"12.5");
    EXPECT_EQ(TextOf(second), u"12.5");
    EXPECT_EQ(TextOf(first), u"");
    // One EN_CHANGE is expected for each of the four characters, although they were pumped in one
    // go.
    EXPECT_EQ(Count(Notes(second), EN_CHANGE), 4u);
    EXPECT_EQ(Sel(second), std::make_pair(4, 4));

    // A tap moves the focus, and the typing follows it.
    Record().seen.clear();
    // Position 0 has to be answered for an empty field too, since the first field holds no text
    // yet.
    POINT p = ScreenOfChar(first, 0);
    dev.Tap(p.x, p.y);
    EXPECT_EQ(GetFocus(), first);
    std::vector<WORD> moved = Notes(second);
    EXPECT_EQ(Count(moved, EN_KILLFOCUS), 1u);
    EXPECT_EQ(Count(Notes(first), EN_SETFOCUS), 1u);
    Type(u"Euro");
    EXPECT_EQ(TextOf(first), u"Euro");
    EXPECT_EQ(TextOf(second), u"12.5");
}

TEST_F(EditTest, AReplacedProcedureFiltersWhatIsTypedAndAZeroTypesNothing) {
    // The changes column counts characters that altered the text. "1,5a" gives 3 because the
    // letter arrives as 0, and "12\b3" gives 4 because the backspace changes the text as well.
    struct Case {
        std::u16string_view typed;
        std::u16string_view expected;
        std::size_t changes; // characters that reached the field as something
    } cases[] = {
        {u"1,5a", u"1.5", 3}, {u"1.2,3", u"1.23", 4}, {u"abc", u"", 0},
        {u"12\b3", u"13", 4}, {u",,7", u".7", 2},
    };
    for (const Case& c : cases) {
        HWND field = MakeEdit(WS_BORDER | ES_RIGHT | ES_AUTOHSCROLL);
        // Kept as the handheld's programs keep it: the LONG GetWindowLong gives.
        previousProc =
            reinterpret_cast<WNDPROC>(static_cast<LONG_PTR>(GetWindowLong(field, GWL_WNDPROC)));
        // previousProc has to hold the old procedure before this line, because the filter hands on
        // whatever it receives from the moment it is installed.
        SetWindowLongPtr(field, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(NumericFilter));
        SetFocus(field);
        Record().seen.clear();
        Type(c.typed);
        std::string name(c.typed.begin(), c.typed.end());
        EXPECT_EQ(TextOf(field), c.expected) << name;
        EXPECT_EQ(Count(Notes(field), EN_CHANGE), c.changes) << name;
        // Destroying the field here gives the next case an empty one at the same place, with no
        // older field beneath it.
        DestroyWindow(field);
    }
}

TEST_F(EditTest, TheLimitKeepsTypedAndPastedTextShort) {
    HWND field = MakeEdit(WS_BORDER | ES_CENTER | ES_AUTOHSCROLL);
    SendMessage(field, EM_LIMITTEXT, 3, 0);
    EXPECT_EQ(SendMessage(field, EM_GETLIMITTEXT, 0, 0), 3);
    SetFocus(field);
    Record().seen.clear();
    // The first three letters fill the limit and report a change each. The X is refused and
    // reported once as EN_MAXTEXT without a change.
    Type(u"USDX");
    EXPECT_EQ(TextOf(field), u"USD");
    std::vector<WORD> notes = Notes(field);
    EXPECT_EQ(Count(notes, EN_CHANGE), 3u);
    EXPECT_EQ(Count(notes, EN_MAXTEXT), 1u);

    // The limit is for what the user puts in; the program may set more.
    SetWindowText(field, u"ABCDE");
    EXPECT_EQ(TextOf(field), u"ABCDE");
    // EM_SETLIMITTEXT is the same message.
    SendMessage(field, EM_SETLIMITTEXT, 0, 0);
    // A limit of 0 means the default and not a field that takes nothing. The paste test pins that
    // default at 32767.
    EXPECT_GE(SendMessage(field, EM_GETLIMITTEXT, 0, 0), 30000);
}

TEST_F(EditTest, PastingCutsToTheLimitAndKeepsOneLineOfPrintableText) {
    std::u16string huge(100000, u'7');
    // The limit counts UTF-16 units of the whole text after the paste, not of the pasted part.
    // Over a selection, "abc" with "b" selected keeps 2 units, a limit of 4 leaves room for 2, and
    // "XYZ" goes in as "XY". The emoji needs two units where one is free, so it is left out
    // entirely.
    struct Case {
        const char* name;
        std::u16string clipboard;
        std::u16string before;
        int selStart, selEnd;
        std::size_t limit; // 0: the default
        std::u16string expected;
    } cases[] = {
        {"longer than the limit", u"123456", u"", 0, 0, 3, u"123"},
        {"after text already there", u"123456", u"a", 1, 1, 3, u"a12"},
        {"over a selection", u"XYZ", u"abc", 1, 2, 4, u"aXYc"},
        {"line ends dropped", u"12\r\n34\n5", u"", 0, 0, 0, u"12345"},
        {"control characters dropped", u"\t\x01x\x1b\x7fy", u"", 0, 0, 0, u"xy"},
        {"a character is not cut in half", u"\U0001F600", u"a", 1, 1, 2, u"a"},
        {"huge text, small limit", huge, u"", 0, 0, 10, huge.substr(0, 10)},
        {"huge text, no limit set", huge, u"", 0, 0, 0, huge.substr(0, 32767)},
        {"empty clipboard", u"", u"keep", 4, 4, 0, u"keep"},
    };
    for (const Case& c : cases) {
        HWND field =
            MakeEdit(WS_BORDER | ES_AUTOHSCROLL, {10, 10, 110, 30}, FieldId, c.before.c_str());
        if (c.limit != 0)
            SendMessage(field, EM_LIMITTEXT, c.limit, 0);
        SendMessage(field, EM_SETSEL, static_cast<WPARAM>(c.selStart), c.selEnd);
        dev.device().SetClipboardText(c.clipboard);
        // The field was never given the focus, so the paste has to work from the message alone.
        SendMessage(field, WM_PASTE, 0, 0);
        EXPECT_EQ(TextOf(field), c.expected) << c.name;
        DestroyWindow(field);
    }
}

TEST_F(EditTest, BackspaceDeleteHomeEndAndTheArrowsEditWhereTheCaretIs) {
    HWND field = MakeEdit(WS_BORDER | ES_AUTOHSCROLL);
    SetFocus(field);
    Type(u"1234");
    // The steps run in order on one field, each starting from the text and caret the one before
    // left behind. Inserting or removing a step changes what the later ones must expect.
    struct Step {
        std::function<void()> act;
        std::u16string_view text;
        int caret;
    };
    // From "1234" with the caret at 4, two moves left reach 2, the backspace takes the 2 before
    // the caret, and Delete takes the 3 after it, leaving "14" with the caret at 1. The steps that
    // repeat a key at either end check that nothing moves or vanishes there.
    Step steps[] = {
        {[&] { Press(VK_LEFT); }, u"1234", 3},
        {[&] { Press(VK_LEFT); }, u"1234", 2},
        {[&] { Type(u"\b"); }, u"134", 1},
        {[&] { Press(VK_DELETE); }, u"14", 1},
        {[&] { Press(VK_HOME); }, u"14", 0},
        {[&] { Press(VK_LEFT); }, u"14", 0},
        {[&] { Type(u"\b"); }, u"14", 0},
        {[&] { Press(VK_DELETE); }, u"4", 0},
        {[&] { Press(VK_END); }, u"4", 1},
        {[&] { Press(VK_RIGHT); }, u"4", 1},
        {[&] { Press(VK_DELETE); }, u"4", 1},
        {[&] { Type(u"56"); }, u"456", 3},
        {[&] {
             Press(VK_HOME);
             Press(VK_RIGHT);
         },
         u"456", 1},
        {[&] { Type(u"."); }, u"4.56", 2},
    };
    int n = 0;
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(TextOf(field), s.text) << "step " << n;
        // Both ends of the selection must equal the caret, so a step that leaves something
        // selected fails even when its text is right.
        EXPECT_EQ(Sel(field), std::make_pair(s.caret, s.caret)) << "step " << n;
        ++n;
    }
}

TEST_F(EditTest, ShiftWithTheArrowsSelectsAndTypingReplacesTheSelection) {
    HWND field = MakeEdit(WS_BORDER | ES_AUTOHSCROLL, {10, 10, 110, 30}, FieldId, u"12345");
    SetFocus(field);
    Press(VK_END);
    // Shift stays down across both arrow presses. The caret goes from 5 to 3 while the other end
    // stays at 5, and EM_GETSEL answers the smaller end first whichever way the selection was
    // made.
    dev.device().Key(VK_SHIFT, true);
    Press(VK_LEFT);
    Press(VK_LEFT);
    // Shift must be up before the typing and the later arrow key, or that arrow would extend the
    // selection instead of dropping it.
    dev.device().Key(VK_SHIFT, false);
    dev.Pump();
    EXPECT_EQ(Sel(field), std::make_pair(3, 5));
    Type(u"9");
    EXPECT_EQ(TextOf(field), u"1239");
    // Without shift an arrow only drops the selection, at its side.
    SendMessage(field, EM_SETSEL, 1, 3);
    // With 1 to 3 selected the caret lands on 3, the right side of the selection, and does not
    // move one further to 4.
    Press(VK_RIGHT);
    EXPECT_EQ(Sel(field), std::make_pair(3, 3));
}

TEST_F(EditTest, TheStylusPlacesTheCaretAndADragSelects) {
    HWND field = MakeEdit(WS_BORDER | ES_AUTOHSCROLL, {10, 10, 110, 30}, FieldId, u"12345");
    POINT at2 = ScreenOfChar(field, 2);
    dev.Tap(at2.x, at2.y);
    EXPECT_EQ(GetFocus(), field);
    EXPECT_EQ(Sel(field), std::make_pair(2, 2));
    Type(u"x");
    EXPECT_EQ(TextOf(field), u"12x345");

    // The positions are asked for again because the typed x has shifted the characters after it.
    POINT from = ScreenOfChar(field, 1), to = ScreenOfChar(field, 4);
    dev.Down(from.x, from.y);
    dev.Move((from.x + to.x) / 2, from.y);
    dev.Move(to.x, to.y);
    dev.Up(to.x, to.y);
    EXPECT_EQ(Sel(field), std::make_pair(1, 4));
    // Caret positions 1 to 4 in "12x345" enclose the units at 1, 2 and 3, which are "2x3".
    SendMessage(field, WM_COPY, 0, 0);
    EXPECT_EQ(dev.device().ClipboardText(), std::u16string(u"2x3"));

    // A drag past the right end selects to the end; a tap past it puts the
    // caret at the end.
    dev.Down(from.x, from.y);
    // The field ends at x 110, so at 230 the pen is far outside it. The field must keep following
    // a pen that went down inside it.
    dev.Move(230, from.y);
    dev.Up(230, from.y);
    EXPECT_EQ(Sel(field), std::make_pair(1, 6));
    POINT end = ScreenOfChar(field, 6);
    dev.Tap(end.x + 30, end.y);
    EXPECT_EQ(Sel(field), std::make_pair(6, 6));

    // A double tap selects the word under the pen.
    SetWindowText(field, u"1 EUR = 1.95583 DEM");
    // The double tap is sent as a message in client coordinates, so its outcome does not depend on
    // timing. Position 10 lies within "1.95583", which spans 8 to 15. The full stop does not split
    // the word, and the blank after it is not taken along.
    auto x = static_cast<SHORT>(LOWORD(SendMessage(field, EM_POSFROMCHAR, 10, 0)));
    SendMessage(field, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(x), 5));
    EXPECT_EQ(Sel(field), std::make_pair(8, 15));
}

TEST_F(EditTest, CutCopyPasteAndClearGoThroughTheClipboard) {
    HWND field = MakeEdit(WS_BORDER | ES_AUTOHSCROLL, {10, 10, 110, 30}, FieldId, u"0.8567");
    // Positions 2 to 4 of "0.8567" are "85". Cutting them leaves "0.67", and pasting at the start
    // then gives "850.67".
    SendMessage(field, EM_SETSEL, 2, 4);
    SendMessage(field, WM_CUT, 0, 0);
    EXPECT_EQ(TextOf(field), u"0.67");
    EXPECT_EQ(dev.device().ClipboardText(), std::u16string(u"85"));
    SendMessage(field, EM_SETSEL, 0, 0);
    SendMessage(field, WM_PASTE, 0, 0);
    EXPECT_EQ(TextOf(field), u"850.67");
    // An end of -1 stands for the end of the text, so the call need not know the length.
    SendMessage(field, EM_SETSEL, 0, -1);
    SendMessage(field, WM_CLEAR, 0, 0);
    EXPECT_EQ(TextOf(field), u"");
    // Copy with nothing selected leaves the clipboard alone.
    SendMessage(field, WM_COPY, 0, 0);
    // This also shows that WM_CLEAR removed the text without putting it on the clipboard.
    EXPECT_EQ(dev.device().ClipboardText(), std::u16string(u"85"));
    // EM_REPLACESEL puts text in as one line.
    SendMessage(field, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u"1\r\n2"));
    EXPECT_EQ(TextOf(field), u"12");
    EXPECT_EQ(Sel(field), std::make_pair(2, 2));
}

TEST_F(EditTest, AReadOnlyFieldRefusesTypingButStillCopies) {
    HWND field = MakeEdit(WS_BORDER | ES_AUTOHSCROLL, {10, 10, 110, 30}, FieldId, u"1.95583");
    EXPECT_TRUE(SendMessage(field, EM_SETREADONLY, TRUE, 0));
    EXPECT_TRUE(GetWindowLong(field, GWL_STYLE) & ES_READONLY);
    SetFocus(field);
    Press(VK_END);
    Record().seen.clear();
    // The clipboard gets a text the field does not hold, so a paste that slipped through would
    // show, and so would a copy that did nothing further down.
    dev.device().SetClipboardText(u"42");
    Type(u"7\b");
    Press(VK_DELETE);
    // At the end of the text Delete has nothing to take, so it is tried again from the start,
    // where a character follows the caret.
    Press(VK_HOME);
    Press(VK_DELETE);
    SendMessage(field, WM_PASTE, 0, 0);
    SendMessage(field, EM_SETSEL, 0, -1);
    SendMessage(field, WM_CUT, 0, 0);
    SendMessage(field, WM_CLEAR, 0, 0);
    EXPECT_EQ(TextOf(field), u"1.95583");
    EXPECT_EQ(Count(Notes(field), EN_CHANGE), 0u);
    SendMessage(field, WM_COPY, 0, 0);
    EXPECT_EQ(dev.device().ClipboardText(), std::u16string(u"1.95583"));

    EXPECT_TRUE(SendMessage(field, EM_SETREADONLY, FALSE, 0));
    // The refused actions still moved the caret and the selection, so the caret is put back at the
    // end before typing.
    Press(VK_END);
    Type(u"9");
    EXPECT_EQ(TextOf(field), u"1.955839");
}

TEST_F(EditTest, TheTextScrollsToKeepTheCaretInView) {
    HWND field = MakeEdit(WS_BORDER | ES_AUTOHSCROLL, {10, 10, 60, 30});
    SetFocus(field);
    Type(u"1234567890123456789012345");
    RECT client;
    GetClientRect(field, &client);
    auto xOf = [&](int i) {
        return static_cast<SHORT>(
            LOWORD(SendMessage(field, EM_POSFROMCHAR, static_cast<WPARAM>(i), 0)));
    };
    // Position 25 is the caret after the last digit. It must lie within the client area and at
    // most 4 pixels from its right edge, so the text scrolls no further than needed.
    EXPECT_LE(xOf(25), client.right);
    EXPECT_GE(xOf(25), client.right - 4);
    EXPECT_LT(xOf(0), 0); // the start has scrolled out at the left
    Press(VK_HOME);
    // Two pixels are the left margin at which unscrolled text begins. The drawing test below
    // counts on the same margin on both sides.
    EXPECT_EQ(xOf(0), 2);
    EXPECT_GT(xOf(25), client.right);

    // Without automatic scrolling, the text stops where the field ends.
    HWND fixed = MakeEdit(WS_BORDER, {10, 40, 60, 60});
    SetFocus(fixed);
    Type(u"1234567890123456789012345");
    // How many digits fit depends on the font, so the count is only bounded. The end of the
    // accepted text must still leave the right margin free.
    int kept = GetWindowTextLength(fixed);
    EXPECT_GT(kept, 3);
    EXPECT_LT(kept, 25);
    GetClientRect(fixed, &client);
    EXPECT_LE(static_cast<SHORT>(
                  LOWORD(SendMessage(fixed, EM_POSFROMCHAR, static_cast<WPARAM>(kept), 0))),
              client.right - 2);
}

// The field as the handheld draws it: the black border, a white inside, the
// text in black at the side its alignment says.
TEST_F(EditTest, TheFieldIsDrawnWithItsBorderAndTheTextWhereItsAlignmentSays) {
    HFONT font = ce::ui::CreateUiFont();
    HDC measure = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(measure, font);
    SIZE extent{};
    GetTextExtentPoint32(measure, u"88", 2, &extent);
    // The old font goes back into the context first, because a GDI object should not be deleted
    // while it is selected.
    SelectObject(measure, old);
    DeleteDC(measure);
    DeleteObject(font);

    const RECT r{20, 50, 120, 70}; // client 98 x 18 inside the border
    // The 98 pixels inside the border lose a margin of 2 on each side, which leaves 94. A text 12
    // wide would start at 2 when left-aligned, at 2 + 41 = 43 when centred and at 2 + 82 = 84 when
    // right-aligned.
    const int room = 98 - 4;
    struct Case {
        const char* name;
        DWORD align;
        int textLeft; // client x of the text's cell
    } cases[] = {
        {"left", ES_LEFT, 2},
        {"centre", ES_CENTER, 2 + (room - extent.cx) / 2},
        {"right", ES_RIGHT, 2 + room - extent.cx},
    };
    for (const Case& c : cases) {
        HWND field = MakeEdit(WS_BORDER | c.align, r, FieldId, u"88");
        // The border: the window's outermost pixels, in the parent's client.
        for (int x = r.left; x < r.right; x += 7) {
            // The border lies outside the field's client area, so it is read through the parent,
            // in the coordinates the field was created with.
            EXPECT_EQ(dev.WindowPixel(parent, x, r.top), Black) << c.name;
            EXPECT_EQ(dev.WindowPixel(parent, x, r.bottom - 1), Black) << c.name;
        }
        for (int y = r.top; y < r.bottom; y += 3) {
            EXPECT_EQ(dev.WindowPixel(parent, r.left, y), Black) << c.name;
            EXPECT_EQ(dev.WindowPixel(parent, r.right - 1, y), Black) << c.name;
        }
        // The text: black pixels only inside its cell, reaching both its ends.
        int minX = 1000, maxX = -1, dark = 0;
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 98; ++x) {
                std::uint32_t p = dev.WindowPixel(field, x, y);
                if (p == White)
                    continue;
                // Any shade between white and black fails here, so the text must be drawn without
                // smoothed edges.
                EXPECT_EQ(p, Black) << c.name << " at " << x << "," << y;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                ++dark;
            }
        EXPECT_GT(dark, 10) << c.name;
        // Glyphs may have a blank column or two at the sides of their cell, so each end of the
        // dark pixels may lie up to 2 pixels inside it, but never outside.
        EXPECT_GE(minX, c.textLeft) << c.name;
        EXPECT_LE(minX, c.textLeft + 2) << c.name;
        EXPECT_LE(maxX, c.textLeft + extent.cx - 1) << c.name;
        EXPECT_GE(maxX, c.textLeft + extent.cx - 3) << c.name;
        DestroyWindow(field);
        dev.Pump();
    }
}

TEST_F(EditTest, TheFocusedFieldShowsItsCaretAndItsSelection) {
    HWND field = MakeEdit(WS_BORDER | ES_AUTOHSCROLL, {20, 50, 120, 70}, FieldId, u"");
    // Counts the black pixels in one client column. Column 2 is the left margin, where the caret
    // of an empty field stands, so a count of at least 10 of the 18 rows means a drawn caret.
    auto column = [&](int x) {
        int dark = 0;
        for (int y = 0; y < 18; ++y)
            dark += dev.WindowPixel(field, x, y) == Black;
        return dark;
    };
    EXPECT_EQ(column(2), 0);
    SetFocus(field);
    dev.Pump();
    EXPECT_GE(column(2), 10); // the caret at the start of the empty field
    SetFocus(nullptr);
    dev.Pump();
    EXPECT_EQ(column(2), 0);

    SetWindowText(field, u"1.5");
    SetFocus(field);
    SendMessage(field, EM_SETSEL, 0, -1);
    dev.Pump();
    auto end = static_cast<SHORT>(LOWORD(SendMessage(field, EM_POSFROMCHAR, 3, 0)));
    EXPECT_EQ(dev.WindowPixel(field, 3, 9), ce::ToPixel(GetSysColor(COLOR_HIGHLIGHT)));
    // Just past the text the field stays white, so the highlight covers the selected characters
    // and not the rest of the line.
    EXPECT_EQ(dev.WindowPixel(field, end + 3, 9), White);
}

TEST_F(EditTest, TheParentChoosesTheColoursEditableAndReadOnly) {
    constexpr COLORREF Paper = RGB(255, 255, 0), Ink = RGB(0, 0, 255);
    HBRUSH paper = CreateSolidBrush(Paper);
    UINT asked = 0;
    // The handler answers the two colour requests with its brush and sets the text colour on the
    // context passed in wParam. For other messages it returns false and leaves them to their usual
    // handling.
    Record().handler = [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT& result) {
        if (m != WM_CTLCOLOREDIT && m != WM_CTLCOLORSTATIC)
            return false;
        asked = m;
        SetTextColor(reinterpret_cast<HDC>(w), Ink);
        result = reinterpret_cast<LRESULT>(paper);
        return true;
    };
    struct Case {
        DWORD style;
        UINT message;
    } cases[] = {{0, WM_CTLCOLOREDIT}, {ES_READONLY, WM_CTLCOLORSTATIC}};
    for (const Case& c : cases) {
        asked = 0;
        HWND field = MakeEdit(WS_BORDER | c.style, {20, 50, 120, 70}, FieldId, u"8");
        EXPECT_EQ(asked, c.message);
        int ink = 0;
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 20; ++x) {
                std::uint32_t p = dev.WindowPixel(field, x, y);
                // Each pixel examined must be one of the two chosen colours, so a patch of the
                // default white left anywhere would fail.
                EXPECT_TRUE(p == ce::ToPixel(Paper) || p == ce::ToPixel(Ink)) << x << "," << y;
                ink += p == ce::ToPixel(Ink);
            }
        EXPECT_GT(ink, 5);
        DestroyWindow(field);
    }
    // The handler refers to locals of this test, the brush among them, so it is removed before the
    // brush is deleted.
    Record().handler = nullptr;
    DeleteObject(paper);
}

TEST_F(EditTest, TheFontIsTheOneGivenAndTheFieldLeavesNoObjectsBehind) {
    int before = ce::LiveGdiObjectCount();
    HWND field = MakeEdit(WS_BORDER, {20, 50, 120, 70}, FieldId, u"WWW");
    // With no font set the field answers 0, although it still measures and draws with a font of
    // its own choice.
    EXPECT_EQ(SendMessage(field, WM_GETFONT, 0, 0), 0);
    auto narrowEnd = static_cast<SHORT>(LOWORD(SendMessage(field, EM_POSFROMCHAR, 3, 0)));
    HFONT big = CreateFont(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                           NONANTIALIASED_QUALITY, 0, u"Tahoma");
    SendMessage(field, WM_SETFONT, reinterpret_cast<WPARAM>(big), TRUE);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessage(field, WM_GETFONT, 0, 0)), big);
    EXPECT_GT(static_cast<SHORT>(LOWORD(SendMessage(field, EM_POSFROMCHAR, 3, 0))), narrowEnd);
    dev.Pump();
    DestroyWindow(field);
    // The font belongs to the caller, not to the field, and is deleted once the field no longer
    // uses it. The count then returns to its start if the field gave back what it made for itself.
    DeleteObject(big);
    EXPECT_EQ(ce::LiveGdiObjectCount(), before);
}

TEST_F(EditTest, TheCaseAndNumberStylesShapeWhatIsTyped) {
    // The number style drops the full stop as well as the letter, so "1a2.5" becomes "125". The
    // plain case shows that nothing is altered without a style.
    struct Case {
        const char* name;
        DWORD style;
        std::u16string_view typed, expected;
    } cases[] = {
        {"number", ES_NUMBER, u"1a2.5", u"125"},
        {"upper case", ES_UPPERCASE, u"usd1", u"USD1"},
        {"lower case", ES_LOWERCASE, u"EUR", u"eur"},
        {"plain", 0, u"Ab1.", u"Ab1."},
    };
    for (const Case& c : cases) {
        HWND field = MakeEdit(WS_BORDER | ES_AUTOHSCROLL | c.style);
        SetFocus(field);
        Type(c.typed);
        EXPECT_EQ(TextOf(field), c.expected) << c.name;
        DestroyWindow(field);
    }
}

TEST_F(EditTest, ACharacterOfTwoUnitsIsMovedOverAndErasedWhole) {
    // The units are a at 0, the emoji's pair at 1 and 2, and b at 3. From the end at 4 the caret
    // goes to 3 and then straight to 1, because 2 lies inside the pair.
    HWND field = MakeEdit(WS_BORDER | ES_AUTOHSCROLL, {10, 10, 110, 30}, FieldId, u"a\U0001F600b");
    SetFocus(field);
    Press(VK_END);
    Press(VK_LEFT);
    EXPECT_EQ(Sel(field), std::make_pair(3, 3));
    Press(VK_LEFT);
    EXPECT_EQ(Sel(field), std::make_pair(1, 1));
    Press(VK_RIGHT);
    EXPECT_EQ(Sel(field), std::make_pair(3, 3));
    // A selection may not end inside the character either.
    SendMessage(field, EM_SETSEL, 0, 2);
    // The requested end of 2 falls inside the pair and is moved back to 1, in front of the
    // character.
    EXPECT_EQ(Sel(field), std::make_pair(0, 1));
    Press(VK_END);
    Press(VK_LEFT);
    Type(u"\b");
    EXPECT_EQ(TextOf(field), u"ab");
}

TEST_F(EditTest, AParentThatDestroysTheFieldWhenToldOfAChangeIsSafe) {
    HWND field = MakeEdit(WS_BORDER | ES_AUTOHSCROLL, {10, 10, 110, 30}, FieldId, u"12");
    // The actions hold the field variable by reference, so they act on the field made in the loop
    // below and not on the one from the line above.
    struct Case {
        const char* name;
        WORD code;
        std::function<void()> act;
    } cases[] = {
        {"typing, on update", EN_UPDATE, [&] { Type(u"3"); }},
        {"typing, on change", EN_CHANGE, [&] { Type(u"3"); }},
        {"a paste, on change", EN_CHANGE, [&] { SendMessage(field, WM_PASTE, 0, 0); }},
        {"set text, on update", EN_UPDATE, [&] { SetWindowText(field, u"5"); }},
        {"a tap, on focus", EN_SETFOCUS,
         [&] {
             POINT p = ScreenOfChar(field, 1);
             dev.Tap(p.x, p.y);
         }},
    };
    for (const Case& c : cases) {
        int before = ce::LiveGdiObjectCount();
        field = MakeEdit(WS_BORDER | ES_AUTOHSCROLL, {10, 10, 110, 30}, FieldId, u"12");
        // A field that already has the focus would not report gaining it, so the tap case starts
        // without.
        if (c.code != EN_SETFOCUS)
            SetFocus(field);
        dev.device().SetClipboardText(u"99");
        // The field is destroyed inside its own notification, while its procedure is still at work
        // on the key, paste or tap. After the parent returns, that procedure must not go on using
        // the window.
        Record().handler = [&](HWND, UINT m, WPARAM w, LPARAM l, LRESULT&) {
            if (m == WM_COMMAND && HIWORD(w) == c.code)
                DestroyWindow(reinterpret_cast<HWND>(l));
            return false;
        };
        c.act();
        dev.Pump();
        Record().handler = nullptr;
        EXPECT_FALSE(IsWindow(field)) << c.name;
        // An action broken off halfway must still give back the fonts, brushes and contexts it had
        // taken.
        EXPECT_EQ(ce::LiveGdiObjectCount(), before) << c.name;
    }
}

} // namespace

namespace {

// Returning FALSE leaves each message to the dialog's default handling, so the colours seen come
// from there and not from this page.
BOOL QuietPage(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

// A field that takes no typing (the editor's rate of a euro-zone row) shows
// the grey face, on a dialog's page as on a plain window; made editable again
// it is white.
TEST_F(EditTest, AReadOnlyFieldShowsTheGreyFaceAndAnEditableOneWhite) {
    const std::uint32_t face = ce::ToPixel(GetSysColor(COLOR_BTNFACE));
    HWND page = CreateDialogParam(nullptr, MAKEINTRESOURCE(701), parent, QuietPage, 0);
    ASSERT_NE(page, nullptr);
    ShowWindow(page, SW_SHOW);
    struct Case {
        const char* where;
        HWND field;
    } cases[] = {
        {"on a plain window", MakeEdit(WS_BORDER, {10, 150, 110, 170}, FieldId, u"1.9558")},
        {"on a dialog's page", GetDlgItem(page, 108)},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.field, nullptr) << c.where;
        RECT r{};
        GetClientRect(c.field, &r);
        const int x = r.right - 4, y = r.bottom / 2; // right of any text
        dev.Pump();
        EXPECT_EQ(dev.WindowPixel(c.field, x, y), White) << c.where;
        // Nothing invalidates the field here, so the message itself must bring about the repaint
        // that the next pump carries out.
        SendMessage(c.field, EM_SETREADONLY, TRUE, 0);
        dev.Pump();
        EXPECT_EQ(dev.WindowPixel(c.field, x, y), face) << c.where;
        SendMessage(c.field, EM_SETREADONLY, FALSE, 0);
        dev.Pump();
        EXPECT_EQ(dev.WindowPixel(c.field, x, y), White) << c.where;
    }
    DestroyWindow(page);
}

} // namespace
