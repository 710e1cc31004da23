// Dialogs from templates on the in-process device: where their controls land
// on the screen, the modal loop, the keys, the focus rule, the messages
// between a dialog and its controls, and bad templates.
//
// Templates 701 (one control of each kind, a child page) and 702 (a captioned,
// centred question) are in tests/data.

#include "platform/dialogs/dialog.h"
#include "platform/dialogs/dialog_units.h"

#include "platform/controls/button.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/common_controls.h"
#include "platform/controls/static.h"
#include "platform/controls/tab_control.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/resources/resources.h"
#include "platform/windowing/message_box.h"
#include "platform/windowing/message_box_ui.h"
#include "platform/windowing/tests/window_test_support.h"
#include "platform/windowing/ui_style.h"

#include <gtest/gtest.h>

#include <string_view>

#include <functional>
#include <string>
#include <vector>

namespace {

using window_tests::Record;
using window_tests::WindowTest;

// Screen pixels are compared as 0xRRGGBB, with red in the high byte.
constexpr std::uint32_t Black = 0x000000;

std::uint32_t Rgb(COLORREF c) {
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// What the test's dialog procedure does with a message, and what it saw.
struct Script {
    // When empty, every message is answered FALSE, which leaves it to the dialog's standard
    // handling.
    std::function<BOOL(HWND, UINT, WPARAM, LPARAM)> handle;
    // Every message the procedure was given, in order. The tests for bad templates rely on it
    // staying empty.
    std::vector<UINT> seen;
    // Set at WM_INITDIALOG, before the handler runs, so that a handler of the owner window can end
    // the dialog without having its handle from anywhere else.
    HWND dialog = nullptr;
};

// A dialog procedure is a plain function pointer and cannot carry captures, so the script lives in
// one static shared by all dialogs of a test. With two dialogs open, both report here.
Script& TheScript() {
    static Script script;
    return script;
}

BOOL ScriptProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Script& s = TheScript();
    s.seen.push_back(msg);
    if (msg == WM_INITDIALOG)
        s.dialog = hwnd;
    return s.handle ? s.handle(hwnd, msg, wParam, lParam) : FALSE;
}

class DialogTest : public WindowTest {
protected:
    // Starts each test with an empty script, and measures the base units with the same function
    // the dialogs use, so the expected places do not depend on a fixed font width.
    void SetUp() override {
        WindowTest::SetUp();
        TheScript() = Script{};
        base = ce::BaseUnitsOfFont(u"Tahoma", 8);
    }
    void TearDown() override {
        // Handlers capture locals of the test body by reference, and those are gone by now. The
        // script is emptied before the base class tears down, so a message sent during that cannot
        // call such a handler.
        TheScript() = Script{};
        WindowTest::TearDown();
    }

    // The screen rectangle a control of the template should have in a dialog
    // whose client area starts at `origin` on the screen.
    RECT Expected(POINT origin, int x, int y, int cx, int cy) const {
        RECT r = ce::DialogRectToPixels(x, y, cx, cy, base);
        return {origin.x + r.left, origin.y + r.top, origin.x + r.right, origin.y + r.bottom};
    }

    static POINT ClientOrigin(HWND hwnd) {
        POINT p{0, 0};
        ClientToScreen(hwnd, &p);
        return p;
    }

    // A control is where the template puts it. A combo box's template height
    // is its open list's; closed, its window is only as tall as its field.
    void ExpectPlaced(HWND page, POINT origin, int id, int x, int y, int cx, int cy) const {
        // The four edges are compared one by one with the id in the message, so a failure names
        // the control and the side. For a combo box the expected bottom is replaced by the height
        // of its field, which index -1 of CB_GETITEMHEIGHT asks for.
        HWND control = GetDlgItem(page, id);
        RECT want = Expected(origin, x, y, cx, cy), got = ScreenRect(control);
        WCHAR className[32] = {0};
        GetClassName(control, className, 32);
        if (std::u16string_view(className) == u"COMBOBOX")
            want.bottom = want.top + LONG(SendMessage(control, CB_GETITEMHEIGHT, WPARAM(-1), 0));
        EXPECT_EQ(got.left, want.left) << id;
        EXPECT_EQ(got.top, want.top) << id;
        EXPECT_EQ(got.right, want.right) << id;
        EXPECT_EQ(got.bottom, want.bottom) << id;
    }

    static RECT ScreenRect(HWND hwnd) {
        RECT r{};
        GetWindowRect(hwnd, &r);
        return r;
    }

    // Whether some pixel of a screen rectangle has this colour.
    bool AnyPixel(const RECT& r, std::uint32_t colour) {
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x)
                if (dev.ScreenPixel(x, y) == colour)
                    return true;
        return false;
    }

    // The columns of a screen rectangle that hold a pixel of this colour.
    std::pair<LONG, LONG> InkColumns(const RECT& r, std::uint32_t colour) {
        // Both columns are inclusive. Without any ink the result is {right, left - 1}, so first >
        // last, which a caller can test for before it uses the numbers.
        LONG first = r.right, last = r.left - 1;
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x)
                if (dev.ScreenPixel(x, y) == colour) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        return {first, last};
    }

    bool FramedInBlack(const RECT& r) {
        for (LONG x = r.left; x < r.right; ++x)
            if (dev.ScreenPixel(x, r.top) != Black || dev.ScreenPixel(x, r.bottom - 1) != Black)
                return false;
        for (LONG y = r.top; y < r.bottom; ++y)
            if (dev.ScreenPixel(r.left, y) != Black || dev.ScreenPixel(r.right - 1, y) != Black)
                return false;
        return true;
    }

    // Template 701 as a page of a plain window at `at` on the screen.
    HWND OpenPage(RECT at) {
        // The page is made hidden, so it must be shown and its messages pumped before any pixel
        // can be read. The check is an EXPECT because an ASSERT cannot be used in a function that
        // returns a value; callers must cope with nullptr.
        host = MakeWindow(at);
        HWND page = CreateDialogParam(nullptr, MAKEINTRESOURCE(701), host, ScriptProc, 0);
        EXPECT_NE(page, nullptr);
        ShowWindow(page, SW_SHOW);
        dev.Pump();
        return page;
    }

    ce::DialogBaseUnits base;
    HWND host = nullptr;
};

// Template 701's controls, as its file gives them.
struct Placed {
    int id, x, y, cx, cy;
};
constexpr Placed everyKind[] = {
    {100, 4, 4, 40, 10},    {101, 50, 4, 40, 10},  {102, 96, 4, 50, 10},  {103, 4, 18, 20, 20},
    {104, 30, 18, 20, 20},  {105, 4, 44, 40, 14},  {1, 50, 44, 40, 14},   {106, 96, 44, 50, 10},
    {107, 4, 62, 72, 30},   {108, 10, 74, 60, 12}, {109, 80, 62, 50, 30}, {110, 4, 96, 140, 40},
    {111, 4, 140, 140, 36},
};

RECT Inner(RECT r, int by) {
    return {r.left + by, r.top + by, r.right - by, r.bottom - by};
}

TEST_F(DialogTest, EveryControlOfTheTemplateIsAtThePixelsTheRuleGives) {
    HWND page = OpenPage({0, 0, 240, 320});
    ASSERT_NE(page, nullptr);
    POINT origin = ClientOrigin(page);
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);
    RECT pageRect = ScreenRect(page);
    EXPECT_EQ(pageRect.right - pageRect.left, ce::DialogUnitsToPixelsX(150, base));
    EXPECT_EQ(pageRect.bottom - pageRect.top, ce::DialogUnitsToPixelsY(180, base));
    for (const Placed& p : everyKind) {
        ASSERT_NE(GetDlgItem(page, p.id), nullptr) << p.id;
        ExpectPlaced(page, origin, p.id, p.x, p.y, p.cx, p.cy);
    }

    // From the pixels: each drawn control where its rectangle is.
    auto rect = [&](int id) { return ScreenRect(GetDlgItem(page, id)); };
    const std::uint32_t ink = Rgb(GetSysColor(COLOR_WINDOWTEXT));
    const std::uint32_t white = Rgb(GetSysColor(COLOR_WINDOW));
    // Labels: left, centred, right within their rectangles.
    auto left = InkColumns(rect(100), ink);
    EXPECT_LE(left.first, rect(100).left + 1);
    auto mid = InkColumns(rect(101), ink);
    ASSERT_LE(mid.first, mid.second);
    LONG centre = (rect(101).left + rect(101).right) / 2;
    EXPECT_LE(std::abs((mid.first + mid.second) / 2 - centre), 2);
    EXPECT_GT(mid.first, rect(101).left + 3);
    EXPECT_TRUE(FramedInBlack(rect(102)));
    auto right = InkColumns(Inner(rect(102), 1), ink);
    EXPECT_GE(right.second, rect(102).right - 4);
    EXPECT_GT(right.first, rect(102).left + 10);
    // No label ink outside a label: the white between the first two.
    EXPECT_FALSE(AnyPixel({rect(100).right, rect(100).top, rect(101).left, rect(100).bottom}, ink));

    // The icon's top row is green, its second row has transparent pixels that
    // show the dialog's white; the bitmap's pixels are its own.
    RECT icon = rect(103);
    EXPECT_EQ(dev.ScreenPixel(icon.left, icon.top), 0x00C800u);
    EXPECT_EQ(dev.ScreenPixel(icon.left + 1, icon.top + 1), 0x0000DCu);
    EXPECT_EQ(dev.ScreenPixel(icon.left, icon.top + 1), white);
    RECT bitmap = rect(104);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(dev.ScreenPixel(bitmap.left + x, bitmap.top + y),
                      Rgb(RGB(40 * x, 100 * y, 7 + x + y)));

    // Push buttons: a thin black border (two pixels for the default one)
    // around the button face, the label inside.
    const std::uint32_t face = Rgb(GetSysColor(COLOR_BTNFACE));
    EXPECT_TRUE(FramedInBlack(rect(105)));
    EXPECT_EQ(dev.ScreenPixel(rect(105).left + 1, rect(105).top + 1), face);
    EXPECT_TRUE(AnyPixel(Inner(rect(105), 2), Rgb(GetSysColor(COLOR_BTNTEXT))));
    EXPECT_TRUE(FramedInBlack(rect(1)));
    EXPECT_TRUE(FramedInBlack(Inner(rect(1), 1)));
    EXPECT_EQ(dev.ScreenPixel(rect(1).left + 2, rect(1).top + 2), face);

    // The check box: a 13-pixel box at the left, centred up and down, white
    // inside, the label to its right.
    RECT check = rect(106);
    int boxTop = check.top + (check.bottom - check.top - 13) / 2;
    EXPECT_TRUE(FramedInBlack({check.left, boxTop, check.left + 13, boxTop + 13}));
    EXPECT_EQ(dev.ScreenPixel(check.left + 6, boxTop + 6), white);
    EXPECT_TRUE(AnyPixel({check.left + 17, check.top, check.right, check.bottom}, ink));

    // The group box: its frame's bottom and sides, its label over the top edge.
    RECT group = rect(107);
    for (LONG x = group.left; x < group.right; ++x)
        ASSERT_EQ(dev.ScreenPixel(x, group.bottom - 1), Black) << x;
    EXPECT_EQ(dev.ScreenPixel(group.left, group.bottom - 5), Black);
    EXPECT_EQ(dev.ScreenPixel(group.right - 1, group.bottom - 5), Black);
    EXPECT_TRUE(AnyPixel({group.left + 6, group.top, group.left + 40, group.top + 8}, ink));

    // The edit and the list view carry their borders.
    EXPECT_TRUE(FramedInBlack(rect(108)));
    EXPECT_TRUE(FramedInBlack(rect(110)));
}

TEST_F(DialogTest, TheSameTemplateAsAChildPageSitsInsideItsParent) {
    // The holder ends ten pixels above the list view's bottom edge, so that
    // the page must be cut off at the holder.
    RECT list = Expected({0, 0}, 4, 96, 140, 40);
    HWND outer = nullptr;
    Record().handler = [&](HWND hwnd, UINT msg, WPARAM wParam, LPARAM, LRESULT& result) {
        if (hwnd != outer || msg != WM_ERASEBKGND)
            return false;
        RECT all{0, 0, 240, 320};
        FillRect(reinterpret_cast<HDC>(wParam), &all, GetSysColorBrush(COLOR_WINDOW));
        result = 1;
        return true;
    };
    outer = MakeWindow({12, 30, 232, 310});
    HWND holder = MakeChild(outer, {8, 6, 212, 6 + list.bottom - 10}, 77);
    dev.Pump();
    host = holder;
    HWND page = CreateDialogParam(nullptr, MAKEINTRESOURCE(701), holder, ScriptProc, 0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(GetParent(page), holder);
    EXPECT_TRUE(IsChild(outer, page));
    EXPECT_FALSE(IsWindowVisible(page)); // a page is made hidden
    std::uint32_t beneath = dev.ScreenPixel(12 + 8 + 6, 30 + 6 + list.bottom - 5);
    EXPECT_EQ(beneath, Rgb(GetSysColor(COLOR_WINDOW)));
    ShowWindow(page, SW_SHOW);
    dev.Pump();

    POINT origin = ClientOrigin(page);
    POINT holderOrigin = ClientOrigin(holder);
    EXPECT_EQ(origin.x, holderOrigin.x);
    EXPECT_EQ(origin.y, holderOrigin.y);
    EXPECT_EQ(origin.x, 12 + 8);
    EXPECT_EQ(origin.y, 30 + 6);
    RECT holderRect = ScreenRect(holder);
    for (const Placed& p : everyKind)
        ExpectPlaced(page, origin, p.id, p.x, p.y, p.cx, p.cy);
    // Drawn there: a button's frame, the list view's left border down to the
    // holder's edge and not past it.
    EXPECT_TRUE(FramedInBlack(ScreenRect(GetDlgItem(page, 105))));
    RECT shownList = ScreenRect(GetDlgItem(page, 110));
    EXPECT_EQ(dev.ScreenPixel(shownList.left, holderRect.bottom - 1), Black);
    EXPECT_EQ(dev.ScreenPixel(shownList.left + 2, holderRect.bottom + 5), beneath);
    EXPECT_EQ(dev.ScreenPixel(shownList.left, holderRect.bottom + 5), beneath);
}

// Time passes in the modal loop: the owner's timer runs, and its third tick
// ends the dialog with 5.
TEST_F(DialogTest, TheModalLoopKeepsTheOwnersTimersAndReturnsEndDialogsValue) {
    HWND owner = MakeWindow({0, 30, 240, 290});
    int ticks = 0;
    Record().handler = [&](HWND hwnd, UINT msg, WPARAM wParam, LPARAM, LRESULT&) {
        if (hwnd == owner && msg == WM_TIMER && wParam == 7 && ++ticks == 3)
            EndDialog(TheScript().dialog, 5);
        return false;
    };
    SetTimer(owner, 7, 100, nullptr);
    bool ownerDisabled = false;
    TheScript().handle = [&](HWND, UINT msg, WPARAM, LPARAM) {
        if (msg == WM_INITDIALOG)
            dev.WhenIdle([&] { ownerDisabled = !IsWindowEnabled(owner); });
        return FALSE;
    };
    std::uint64_t before = GetTickCount();
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(702), owner, ScriptProc, 0), 5);
    EXPECT_EQ(ticks, 3);
    EXPECT_GE(GetTickCount() - before, 300u);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(FindWindow(u"Dialog", u"Question"), nullptr);
}

TEST_F(DialogTest, PostedMessagesReachTheOwnerDuringTheModalLoop) {
    HWND owner = MakeWindow({0, 30, 240, 290});
    Record().handler = [&](HWND hwnd, UINT msg, WPARAM wParam, LPARAM, LRESULT&) {
        if (hwnd == owner && msg == WM_APP + 3)
            EndDialog(TheScript().dialog, static_cast<INT_PTR>(wParam));
        return false;
    };
    TheScript().handle = [&](HWND, UINT msg, WPARAM, LPARAM) {
        if (msg == WM_INITDIALOG)
            PostMessage(owner, WM_APP + 3, 41, 0);
        return FALSE;
    };
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(702), owner, ScriptProc, 0), 41);
}

// One run of keys and the value the dialog must return. The name becomes part of the test's name.
struct KeyCase {
    const char* what;
    std::vector<UINT> keys; // VK_SHIFT as a key held for the next one
    INT_PTR result;
};

class DialogKeys : public DialogTest, public testing::WithParamInterface<KeyCase> {};

// The procedure ends the dialog with the identifier of the command it gets.
TEST_P(DialogKeys, EndTheQuestionAsTheirButtonsSay) {
    HWND owner = MakeWindow({0, 30, 240, 290});
    TheScript().handle = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM) -> BOOL {
        if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
            EndDialog(hwnd,
                      LOWORD(wParam) == IDOK ? 100 + IsDlgButtonChecked(hwnd, 201) : IDCANCEL);
            return TRUE;
        }
        return msg == WM_INITDIALOG ? TRUE : FALSE;
    };
    for (std::size_t i = 0; i < GetParam().keys.size(); ++i) {
        UINT key = GetParam().keys[i];
        dev.WhenIdle([this, key] {
            dev.device().Key(key, true);
            if (key != VK_SHIFT) {
                dev.device().Key(key, false);
                dev.device().Key(VK_SHIFT, false);
            }
        });
    }
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(702), owner, ScriptProc, 0),
              GetParam().result);
    EXPECT_EQ(dev.IdleActionsLeft(), 0u);
}

// Question's tab stops in order: edit 200, check box 201, OK 1, Cancel 2;
// WM_INITDIALOG's TRUE puts the focus on the edit.
INSTANTIATE_TEST_SUITE_P(
    Keys, DialogKeys,
    testing::Values(
        KeyCase{"EscCancels", {VK_ESCAPE}, IDCANCEL},
        KeyCase{"EnterPressesTheDefaultButton", {VK_RETURN}, 100},
        KeyCase{"TabThenSpaceTicksTheBox", {VK_TAB, VK_SPACE, VK_RETURN}, 101},
        KeyCase{"SpaceOnTheEditTicksNothing", {VK_SPACE, VK_RETURN}, 100},
        KeyCase{"EnterOnTheFocusedCancelPressesIt", {VK_TAB, VK_TAB, VK_TAB, VK_RETURN}, IDCANCEL},
        KeyCase{"TabGoesRound", {VK_TAB, VK_TAB, VK_TAB, VK_TAB, VK_TAB, VK_SPACE, VK_RETURN}, 101},
        KeyCase{"ShiftTabGoesBack", {VK_SHIFT, VK_TAB, VK_SHIFT, VK_TAB, VK_RETURN}, 100},
        KeyCase{"ShiftTabFromTheEditReachesCancel", {VK_SHIFT, VK_TAB, VK_RETURN}, IDCANCEL}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.what); });

// Keys that arrive together, before the program reads any of them, go where
// the focus is as each is read: the space after a tab ticks the box the tab
// moved to, not the edit the focus left.
TEST_F(DialogTest, KeysSentTogetherFollowTheFocusTheEarlierOnesMoved) {
    HWND owner = MakeWindow({0, 30, 240, 290});
    TheScript().handle = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM) -> BOOL {
        if (msg == WM_COMMAND && LOWORD(wParam) == IDOK) {
            EndDialog(hwnd, 100 + IsDlgButtonChecked(hwnd, 201));
            return TRUE;
        }
        return msg == WM_INITDIALOG ? TRUE : FALSE;
    };
    dev.WhenIdle([this] {
        // All six key events are sent in a single idle action, unlike in the parameterised test,
        // so they are queued together before the dialog reads the first.
        for (UINT key : {VK_TAB, VK_SPACE, VK_RETURN}) {
            dev.device().Key(key, true);
            dev.device().Key(key, false);
        }
    });
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(702), owner, ScriptProc, 0), 101);
}

// A tap that arrives together with the release of the one before: the edit
// holds the pen until that release, and the tap still reaches the box it is on.
TEST_F(DialogTest, ATapBehindAnothersReleaseGoesWhereItIs) {
    HWND owner = MakeWindow({0, 30, 240, 290});
    TheScript().handle = [this](HWND hwnd, UINT msg, WPARAM wParam, LPARAM) -> BOOL {
        if (msg == WM_INITDIALOG) {
            // The rectangles are taken here, as the dialog already has its final place, and copied
            // into the idle actions, which run after this handler has returned.
            RECT edit = ScreenRect(GetDlgItem(hwnd, 200)), box = ScreenRect(GetDlgItem(hwnd, 201));
            dev.WhenIdle([this, edit] { dev.device().StylusDown(edit.left + 4, edit.top + 4); });
            // A second idle action, so the pen is already down in the edit when these events
            // arrive. Enter comes last to close the dialog, and the result of 101 shows that the
            // tap ticked the box.
            dev.WhenIdle([this, edit, box] {
                dev.device().StylusUp(edit.left + 4, edit.top + 4);
                dev.device().StylusDown(box.left + 4, box.top + 4);
                dev.device().StylusUp(box.left + 4, box.top + 4);
                dev.device().Key(VK_RETURN, true);
                dev.device().Key(VK_RETURN, false);
            });
            return TRUE;
        }
        if (msg == WM_COMMAND && LOWORD(wParam) == IDOK) {
            EndDialog(hwnd, 100 + IsDlgButtonChecked(hwnd, 201));
            return TRUE;
        }
        return FALSE;
    };
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(702), owner, ScriptProc, 0), 101);
}

TEST_F(DialogTest, InitDialogTrueFocusesTheFirstTabStopAndFalseLeavesTheProceduresChoice) {
    HWND owner = MakeWindow({0, 30, 240, 290});
    struct Case {
        BOOL answer;
        int focusBySelf; // 0: none
        int focused;
    };
    for (Case c : {Case{TRUE, 0, 200}, Case{FALSE, 201, 201}, Case{TRUE, 201, 200}}) {
        int focused = -1;
        std::vector<UINT> editFocus;
        TheScript().handle = [&](HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
            if (msg == WM_INITDIALOG) {
                EXPECT_EQ(reinterpret_cast<HWND>(wParam), GetDlgItem(hwnd, 200));
                if (c.focusBySelf)
                    SetFocus(GetDlgItem(hwnd, c.focusBySelf));
                dev.WhenIdle([&, hwnd] {
                    focused = GetDlgCtrlID(GetFocus());
                    EndDialog(hwnd, 0);
                });
                return c.answer;
            }
            return FALSE;
        };
        EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(702), owner, ScriptProc, 0), 0);
        EXPECT_EQ(focused, c.focused) << c.answer << " " << c.focusBySelf;
    }
}

TEST_F(DialogTest, TheCaptionBarIsDrawnAboveTheClientAreaAndDsCenterCentres) {
    HWND owner = MakeWindow({0, 30, 240, 290});
    RECT window{}, client{}, okButton{};
    std::uint32_t bar = 0, below = 0, frame = 0;
    TheScript().handle = [&](HWND hwnd, UINT msg, WPARAM, LPARAM) {
        if (msg == WM_INITDIALOG)
            dev.WhenIdle([&, hwnd] {
                GetWindowRect(hwnd, &window);
                POINT o = ClientOrigin(hwnd);
                GetClientRect(hwnd, &client);
                client = {o.x, o.y, o.x + client.right, o.y + client.bottom};
                okButton = ScreenRect(GetDlgItem(hwnd, IDOK));
                // Other programs find it by its class and caption.
                EXPECT_EQ(FindWindow(u"Dialog", u"Question"), hwnd);
                frame = dev.ScreenPixel(window.left, window.top + 5);
                bar = dev.ScreenPixel(window.left + 2, window.top + 3);
                below = dev.ScreenPixel(client.left + 1, client.top + 1);
                EndDialog(hwnd, 0);
            });
        return msg == WM_INITDIALOG ? TRUE : FALSE;
    };
    DialogBoxParam(nullptr, MAKEINTRESOURCE(702), owner, ScriptProc, 0);
    int width = ce::DialogUnitsToPixelsX(120, base) + 2,
        height = ce::DialogUnitsToPixelsY(60, base) + 2 + ce::ui::CaptionHeight;
    EXPECT_EQ(window.right - window.left, width);
    EXPECT_EQ(window.bottom - window.top, height);
    EXPECT_EQ(window.left, (240 - width) / 2);
    EXPECT_EQ(window.top, 26 + (320 - 52 - height) / 2);
    EXPECT_EQ(client.top, window.top + 1 + ce::ui::CaptionHeight);
    EXPECT_EQ(okButton.top, client.top + ce::DialogUnitsToPixelsY(40, base));
    EXPECT_EQ(frame, Black);
    EXPECT_EQ(bar, Rgb(GetSysColor(COLOR_ACTIVECAPTION)));
    EXPECT_EQ(below, Rgb(GetSysColor(COLOR_WINDOW)));
}

// The name of a case and the template text that must be refused.
struct BadTemplate {
    const char* what;
    std::string_view text;
};

class DialogBadTemplates : public DialogTest, public testing::WithParamInterface<BadTemplate> {};

TEST_P(DialogBadTemplates, OpenNothingAndTellTheProcedureNothing) {
    std::string_view text = GetParam().text;
    const ce::ResourceEntry entry{ce::ResourceKind::Dialog, 790,
                                  reinterpret_cast<const unsigned char*>(text.data()), text.size()};
    ce::RegisterResources({&entry, 1});
    HWND owner = MakeWindow({0, 30, 240, 290});
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(790), owner, ScriptProc, 0), -1);
    EXPECT_EQ(CreateDialogParam(nullptr, MAKEINTRESOURCE(790), owner, ScriptProc, 0), nullptr);
    EXPECT_TRUE(TheScript().seen.empty());
    EXPECT_EQ(FindWindow(u"Dialog", nullptr), nullptr);
    EXPECT_TRUE(IsWindowEnabled(owner));
    dev.Pump();
}

INSTANTIATE_TEST_SUITE_P(
    Bad, DialogBadTemplates,
    testing::Values(
        BadTemplate{"UnknownControlClass", "DIALOG 0 0 50 50\nSTYLE WS_POPUP\nSTATIC 1 \"a\" 0 0 5 "
                                           "5\nCONTROL 2 \"NoSuchClass\" \"b\" 0 0 5 5\nEND\n"},
        BadTemplate{"NegativeSize",
                    "DIALOG 0 0 50 50\nSTYLE WS_POPUP\nSTATIC 1 \"a\" 0 0 -5 5\nEND\n"},
        BadTemplate{"UnterminatedText",
                    "DIALOG 0 0 50 50\nSTYLE WS_POPUP\nSTATIC 1 \"abc 0 0 5 5\nEND\n"},
        BadTemplate{"Truncated", "DIALOG 0 0 50 50\nSTYLE WS_POPUP\nSTATIC 1 \"a\" 0 0 5"},
        BadTemplate{"Empty", ""}),
    [](const testing::TestParamInfo<BadTemplate>& info) { return std::string(info.param.what); });

// No resource 799 is registered by these tests, and no owner is given, so the failure must come
// from the lookup of the template alone.
TEST_F(DialogTest, AMissingTemplateOpensNothing) {
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(799), nullptr, ScriptProc, 0), -1);
    EXPECT_EQ(CreateDialogParam(nullptr, MAKEINTRESOURCE(799), nullptr, ScriptProc, 0), nullptr);
    EXPECT_TRUE(TheScript().seen.empty());
}

// A notification's answer goes through DWL_MSGRESULT; a procedure that leaves
// the message answers 0.
TEST_F(DialogTest, ResultsOfHandledMessagesComeFromDwlMsgResult) {
    struct Header {
        HWND from;
        UINT_PTR id;
        int code;
    };
    HWND page = OpenPage({0, 0, 240, 320});
    TheScript().handle = [](HWND hwnd, UINT msg, WPARAM, LPARAM lParam) {
        if (msg != WM_NOTIFY)
            return FALSE;
        auto* h = reinterpret_cast<Header*>(lParam);
        if (h->code != -7)
            return FALSE;
        SetWindowLong(hwnd, DWL_MSGRESULT, 42);
        return TRUE;
    };
    HWND list = GetDlgItem(page, 110);
    Header handled{list, 110, -7}, ignored{list, 110, -8};
    EXPECT_EQ(SendMessage(page, WM_NOTIFY, 110, reinterpret_cast<LPARAM>(&handled)), 42);
    EXPECT_EQ(SendMessage(page, WM_NOTIFY, 110, reinterpret_cast<LPARAM>(&ignored)), 0);
}

// The parent's brush and colours reach the static it paints.
TEST_F(DialogTest, WmCtlColorStaticGivesTheStaticItsBrush) {
    HBRUSH red = CreateSolidBrush(RGB(200, 0, 0));
    TheScript().handle = [&](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> BOOL {
        if (msg == WM_CTLCOLORSTATIC && reinterpret_cast<HWND>(lParam) == GetDlgItem(hwnd, 100)) {
            // Text colour is set on the DC that comes in wParam, while lParam names the control
            // that is asking. Comparing it keeps the change to label 100.
            SetTextColor(reinterpret_cast<HDC>(wParam), RGB(255, 255, 0));
            return static_cast<BOOL>(reinterpret_cast<INT_PTR>(red));
        }
        return FALSE;
    };
    HWND page = OpenPage({0, 0, 240, 320});
    RECT label = ScreenRect(GetDlgItem(page, 100));
    // The bottom right corner is clear of the left-aligned text, so it shows the bare brush. The
    // text itself must appear somewhere in yellow.
    EXPECT_EQ(dev.ScreenPixel(label.right - 1, label.bottom - 1), 0xC80000u);
    EXPECT_TRUE(AnyPixel(label, 0xFFFF00u));
    RECT other = ScreenRect(GetDlgItem(page, 101));
    // Label 101 asks the same question and is answered FALSE, so it must get the standard window
    // colour.
    EXPECT_EQ(dev.ScreenPixel(other.left, other.bottom - 1), Rgb(GetSysColor(COLOR_WINDOW)));
    // The page goes first, because it would still ask for the brush if it were painted again.
    DestroyWindow(page);
    DeleteObject(red);
}

// The flag is the look expected after the move, and clicks the number of commands after the
// release.
struct PenCase {
    const char* what;
    POINT down, move, up; // offsets from the button's top-left
    bool pressedAfterMove;
    int clicks;
};

class DialogPen : public DialogTest, public testing::WithParamInterface<PenCase> {};

TEST_P(DialogPen, APushButtonLooksPressedWhileThePenIsInsideAndClicksOnReleaseInside) {
    const PenCase& c = GetParam();
    int clicks = 0;
    TheScript().handle = [&](HWND, UINT msg, WPARAM wParam, LPARAM) {
        if (msg == WM_COMMAND && LOWORD(wParam) == 105 && HIWORD(wParam) == BN_CLICKED)
            ++clicks;
        return FALSE;
    };
    HWND page = OpenPage({0, 0, 240, 320});
    RECT b = ScreenRect(GetDlgItem(page, 105));
    const std::uint32_t pressed = Rgb(GetSysColor(COLOR_HIGHLIGHT));
    dev.Down(b.left + c.down.x, b.top + c.down.y);
    EXPECT_EQ(dev.ScreenPixel(b.left + 1, b.top + 1), pressed);
    dev.Move(b.left + c.move.x, b.top + c.move.y);
    EXPECT_EQ(dev.ScreenPixel(b.left + 1, b.top + 1) == pressed, c.pressedAfterMove);
    dev.Up(b.left + c.up.x, b.top + c.up.y);
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_EQ(dev.ScreenPixel(b.left + 1, b.top + 1), Rgb(GetSysColor(COLOR_BTNFACE)));
    EXPECT_EQ(GetFocus(), GetDlgItem(page, 105));
}

INSTANTIATE_TEST_SUITE_P(
    Pen, DialogPen,
    testing::Values(PenCase{"TapInside", {5, 5}, {6, 6}, {6, 6}, true, 1},
                    PenCase{"ReleasedOutside", {5, 5}, {-10, 40}, {-10, 40}, false, 0},
                    PenCase{"OutAndBackIn", {5, 5}, {-10, 40}, {8, 8}, false, 1}),
    [](const testing::TestParamInfo<PenCase>& info) { return std::string(info.param.what); });

TEST_F(DialogTest, ACheckBoxTicksOnATapAndByCheckDlgButton) {
    std::vector<WPARAM> commands;
    TheScript().handle = [&](HWND, UINT msg, WPARAM wParam, LPARAM) {
        if (msg == WM_COMMAND)
            commands.push_back(wParam);
        return FALSE;
    };
    HWND page = OpenPage({0, 0, 240, 320});
    RECT box = ScreenRect(GetDlgItem(page, 106));
    int boxTop = box.top + (box.bottom - box.top - 13) / 2;
    auto ticked = [&] {
        return AnyPixel({box.left + 2, boxTop + 2, box.left + 11, boxTop + 11},
                        Rgb(GetSysColor(COLOR_WINDOWTEXT)));
    };
    EXPECT_EQ(IsDlgButtonChecked(page, 106), BST_UNCHECKED);
    EXPECT_FALSE(ticked());
    dev.Tap(box.left + 20, box.top + 3); // on the label: the whole control takes the tap
    EXPECT_EQ(IsDlgButtonChecked(page, 106), BST_CHECKED);
    EXPECT_TRUE(ticked());
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], MAKEWPARAM(106, BN_CLICKED));
    dev.Tap(box.left + 5, box.top + 5);
    EXPECT_EQ(IsDlgButtonChecked(page, 106), BST_UNCHECKED);
    EXPECT_TRUE(CheckDlgButton(page, 106, BST_CHECKED));
    dev.Pump();
    EXPECT_TRUE(ticked());
    EXPECT_EQ(commands.size(), 2u); // a check set by the program says nothing
    EXPECT_FALSE(CheckDlgButton(page, 999, BST_CHECKED));
    // A push button has no check to keep.
    CheckDlgButton(page, 105, BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(page, 105), BST_UNCHECKED);
}

// The pen goes through a group box to the control it holds.
TEST_F(DialogTest, TheControlsInsideAGroupBoxTakeThePen) {
    HWND page = OpenPage({0, 0, 240, 320});
    HWND edit = GetDlgItem(page, 108);
    int downs = 0;
    WNDPROC old = nullptr;
    static std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> spy;
    spy = [&](HWND h, UINT m, WPARAM w, LPARAM l) {
        if (m == WM_LBUTTONDOWN)
            ++downs;
        return CallWindowProc(old, h, m, w, l);
    };
    old = reinterpret_cast<WNDPROC>(GetWindowLongPtr(edit, GWL_WNDPROC));
    SetWindowLongPtr(edit, GWL_WNDPROC,
                     reinterpret_cast<LONG_PTR>(
                         +[](HWND h, UINT m, WPARAM w, LPARAM l) { return spy(h, m, w, l); }));
    RECT r = ScreenRect(edit);
    dev.Tap(r.left + 4, r.top + 4);
    EXPECT_EQ(downs, 1);
    SetWindowLongPtr(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(old));
    spy = nullptr;
}

TEST_F(DialogTest, ItemTextsAndNumbersGoThroughTheirControls) {
    HWND page = OpenPage({0, 0, 240, 320});
    EXPECT_TRUE(SetDlgItemText(page, 100, u"Changed"));
    char16_t buffer[32];
    EXPECT_EQ(GetDlgItemText(page, 100, buffer, 32), 7u);
    EXPECT_EQ(std::u16string(buffer), u"Changed");
    EXPECT_EQ(GetDlgItemText(page, 100, buffer, 4), 3u);
    EXPECT_EQ(std::u16string(buffer), u"Cha");
    EXPECT_FALSE(SetDlgItemText(page, 999, u"x"));
    EXPECT_EQ(GetDlgItemText(page, 999, buffer, 32), 0u);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(SendDlgItemMessage(page, 100, WM_GETTEXTLENGTH, 0, 0), 7);
    EXPECT_EQ(SendDlgItemMessage(page, 999, WM_GETTEXTLENGTH, 0, 0), 0);

    struct Case {
        const char16_t* text;
        BOOL isSigned;
        UINT value;
        BOOL ok;
    };
    for (Case c :
         {Case{u"42", FALSE, 42, TRUE}, Case{u"  -7", TRUE, static_cast<UINT>(-7), TRUE},
          Case{u"-7", FALSE, 0, FALSE}, Case{u"12a", FALSE, 0, FALSE}, Case{u"", FALSE, 0, FALSE},
          Case{u"4294967295", FALSE, 4294967295u, TRUE}, Case{u"4294967296", FALSE, 0, FALSE},
          Case{u"2147483648", TRUE, 0, FALSE}, Case{u"-2147483648", TRUE, 0x80000000u, TRUE}}) {
        SetDlgItemText(page, 100, c.text);
        BOOL ok = -1;
        EXPECT_EQ(GetDlgItemInt(page, 100, &ok, c.isSigned), c.value)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        EXPECT_EQ(ok, c.ok);
    }
    SetDlgItemInt(page, 100, static_cast<UINT>(-15), TRUE);
    GetDlgItemText(page, 100, buffer, 32);
    EXPECT_EQ(std::u16string(buffer), u"-15");
}

// A replaced procedure hears everything the control gets before the control
// does, its timers included.
TEST_F(DialogTest, AReplacedControlProcedureSeesEveryMessageFirst) {
    HWND page = OpenPage({0, 0, 240, 320});
    HWND label = GetDlgItem(page, 100);
    static std::vector<UINT> heard;
    static WNDPROC previous = nullptr;
    heard.clear();
    previous = reinterpret_cast<WNDPROC>(GetWindowLongPtr(label, GWL_WNDPROC));
    SetWindowLongPtr(label, GWL_WNDPROC,
                     reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) {
                         heard.push_back(m);
                         return CallWindowProc(previous, h, m, w, l);
                     }));
    SetTimer(label, 3, 50, nullptr);
    dev.Step(60);
    SetWindowText(label, u"Again");
    dev.Pump();
    EXPECT_NE(std::find(heard.begin(), heard.end(), WM_TIMER), heard.end());
    EXPECT_NE(std::find(heard.begin(), heard.end(), WM_SETTEXT), heard.end());
    EXPECT_NE(std::find(heard.begin(), heard.end(), WM_PAINT), heard.end());
    KillTimer(label, 3);
}

// A window without a dialog record is refused, and so is a null handle.
TEST_F(DialogTest, EndDialogRefusesWindowsThatAreNoDialogs) {
    HWND plain = MakeWindow({0, 0, 50, 50});
    EXPECT_FALSE(EndDialog(plain, 1));
    EXPECT_FALSE(EndDialog(nullptr, 1));
}

TEST_F(DialogTest, AModelessDialogEndedIsHiddenAndDestroyedByItsOwner) {
    HWND page = OpenPage({0, 0, 240, 320});
    EXPECT_TRUE(IsWindowVisible(page));
    EXPECT_TRUE(EndDialog(page, 3));
    EXPECT_FALSE(IsWindowVisible(page));
    EXPECT_TRUE(IsWindow(page));
    EXPECT_TRUE(DestroyWindow(page));
    EXPECT_FALSE(IsWindow(GetDlgItem(page, 100)));
    EXPECT_NE(std::find(TheScript().seen.begin(), TheScript().seen.end(), WM_DESTROY),
              TheScript().seen.end());
}

// The settings window's pages sit inside its tab control: Tab goes on from
// the dialog's own controls into a shown page's and back round.
TEST_F(DialogTest, TheTabOrderGoesIntoAShownPage) {
    HWND dialog = CreateDialogParam(nullptr, MAKEINTRESOURCE(702), nullptr, ScriptProc, 0);
    ASSERT_NE(dialog, nullptr);
    ShowWindow(dialog, SW_SHOW);
    HWND holder =
        CreateWindowEx(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, dialog,
                       reinterpret_cast<HMENU>(static_cast<std::intptr_t>(300)), nullptr, nullptr);
    HWND page = CreateDialogParam(nullptr, MAKEINTRESOURCE(701), holder, ScriptProc, 0);
    ASSERT_NE(page, nullptr);
    HWND cancel = GetDlgItem(dialog, IDCANCEL);
    // A hidden page takes no part.
    EXPECT_EQ(GetNextDlgTabItem(dialog, cancel, FALSE), GetDlgItem(dialog, 200));
    ShowWindow(page, SW_SHOW);
    dev.Pump();
    EXPECT_EQ(GetNextDlgTabItem(dialog, cancel, FALSE), GetDlgItem(page, 105));
    EXPECT_EQ(GetNextDlgTabItem(dialog, GetDlgItem(page, 105), TRUE), cancel);
    EXPECT_EQ(GetNextDlgTabItem(dialog, GetDlgItem(page, 108), FALSE), GetDlgItem(page, 109));
    EXPECT_EQ(GetNextDlgTabItem(dialog, GetDlgItem(page, 109), FALSE), GetDlgItem(dialog, 200));
    EnableWindow(GetDlgItem(page, 105), FALSE);
    EXPECT_EQ(GetNextDlgTabItem(dialog, cancel, FALSE), GetDlgItem(page, 1));
    DestroyWindow(dialog);
    EXPECT_FALSE(IsWindow(page));
}

// Moving the focus tells both windows, each naming the other.
TEST_F(DialogTest, FocusMovesWithKillFocusThenSetFocus) {
    HWND top = MakeWindow({0, 0, 100, 100});
    HWND a = MakeChild(top, {0, 0, 10, 10}, 1), b = MakeChild(top, {20, 0, 30, 10}, 2);
    SetFocus(a);
    Record().seen.clear();
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_EQ(GetFocus(), b);
    std::vector<window_tests::Seen> focus;
    for (const auto& seen : Record().seen)
        if (seen.message == WM_KILLFOCUS || seen.message == WM_SETFOCUS)
            focus.push_back(seen);
    ASSERT_EQ(focus.size(), 2u);
    EXPECT_EQ(focus[0].hwnd, a);
    EXPECT_EQ(focus[0].message, static_cast<UINT>(WM_KILLFOCUS));
    EXPECT_EQ(reinterpret_cast<HWND>(focus[0].wParam), b);
    EXPECT_EQ(focus[1].hwnd, b);
    EXPECT_EQ(focus[1].message, static_cast<UINT>(WM_SETFOCUS));
    EXPECT_EQ(reinterpret_cast<HWND>(focus[1].wParam), a);
}

// Made as wide as the screen (the shell's full-screen dialogs), a dialog shows
// its title in the navigation bar instead: the caption bar goes and the client
// area grows into its room; narrowed again, it comes back.
TEST_F(DialogTest, AFullWidthDialogHasNoCaptionBar) {
    HWND dialog = CreateDialogParam(nullptr, MAKEINTRESOURCE(702), nullptr, ScriptProc, 0);
    ASSERT_NE(dialog, nullptr);
    ShowWindow(dialog, SW_SHOW);
    dev.Pump();
    RECT client{};
    // The full width of the screen, from 26 down and 268 high, which is the room left between the
    // two bars of 26 on a 320-pixel screen.
    EXPECT_TRUE(SetWindowPos(dialog, nullptr, 0, 26, 240, 268, SWP_NOZORDER));
    dev.Pump();
    GetClientRect(dialog, &client);
    // Only the border is left above the client area: 26 + 1 = 27, and the height inside is 268 - 2
    // = 266.
    EXPECT_EQ(ClientOrigin(dialog).y, 27);
    EXPECT_EQ(client.bottom, 266);
    // This point would lie in the caption bar if there still were one.
    EXPECT_EQ(dev.ScreenPixel(5, 30), Rgb(GetSysColor(COLOR_WINDOW)));
    // The controls move up with the client area, so the edit is 20 units below its new top.
    EXPECT_EQ(ScreenRect(GetDlgItem(dialog, 200)).top, 27 + ce::DialogUnitsToPixelsY(20, base));
    // 200 pixels is narrower than the screen, so the bar comes back and pushes the client area
    // down by its height.
    EXPECT_TRUE(SetWindowPos(dialog, nullptr, 10, 40, 200, 150, SWP_NOZORDER));
    dev.Pump();
    EXPECT_EQ(ClientOrigin(dialog).y, 40 + 1 + ce::ui::CaptionHeight);
    EXPECT_EQ(dev.ScreenPixel(15, 45), Rgb(GetSysColor(COLOR_ACTIVECAPTION)));
    DestroyWindow(dialog);
}

// An owner-drawn button asks its dialog to draw it, pressed or not.
TEST_F(DialogTest, AnOwnerDrawnButtonIsDrawnByItsDialog) {
    std::vector<DRAWITEMSTRUCT> drawn;
    TheScript().handle = [&](HWND, UINT msg, WPARAM, LPARAM lParam) -> BOOL {
        if (msg != WM_DRAWITEM)
            return FALSE;
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        drawn.push_back(*item);
        HBRUSH brush =
            CreateSolidBrush((item->itemState & ODS_SELECTED) ? RGB(0, 0, 255) : RGB(0, 160, 0));
        FillRect(item->hDC, &item->rcItem, brush);
        DeleteObject(brush);
        return TRUE;
    };
    HWND page = OpenPage({0, 0, 240, 320});
    HWND button = CreateWindowEx(
        0, u"BUTTON", u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 150, 200, 40, 20, page,
        reinterpret_cast<HMENU>(static_cast<std::intptr_t>(120)), nullptr, nullptr);
    dev.Pump();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back().CtlType, ODT_BUTTON);
    EXPECT_EQ(drawn.back().CtlID, 120u);
    EXPECT_EQ(drawn.back().hwndItem, button);
    EXPECT_EQ(drawn.back().rcItem.right, 40);
    EXPECT_EQ(drawn.back().rcItem.bottom, 20);
    RECT r = ScreenRect(button);
    EXPECT_EQ(dev.ScreenPixel(r.left + 20, r.top + 10), 0x00A000u);
    dev.Down(r.left + 20, r.top + 10);
    EXPECT_TRUE(drawn.back().itemState & ODS_SELECTED);
    EXPECT_EQ(dev.ScreenPixel(r.left + 20, r.top + 10), 0x0000FFu);
    dev.Up(r.left + 20, r.top + 10);
    EXPECT_EQ(dev.ScreenPixel(r.left + 20, r.top + 10), 0x00A000u);
}

// A template may name a class of the program's own, whose procedure hands
// what it leaves to DefDlgProc: the dialog works as any other.
TEST_F(DialogTest, ATemplatesOwnClassPassesOnToDefDlgProc) {
    static int classMessages = 0;
    classMessages = 0;
    WNDCLASS wc{};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        ++classMessages;
        return DefDlgProc(h, m, w, l);
    };
    wc.cbWndExtra = 12;
    wc.lpszClassName = u"OwnDialogClass";
    ASSERT_NE(RegisterClass(&wc), 0);
    constexpr std::string_view text =
        "DIALOG 0 0 60 30\nSTYLE WS_POPUP WS_VISIBLE\nCLASS \"OwnDialogClass\"\n"
        "PUSHBUTTON 7 \"Go\" 2 2 40 14 WS_TABSTOP\nEND\n";
    const ce::ResourceEntry entry{ce::ResourceKind::Dialog, 791,
                                  reinterpret_cast<const unsigned char*>(text.data()), text.size()};
    ce::RegisterResources({&entry, 1});
    int commands = 0;
    TheScript().handle = [&](HWND, UINT msg, WPARAM wParam, LPARAM) -> BOOL {
        if (msg == WM_COMMAND && LOWORD(wParam) == 7)
            ++commands;
        return msg == WM_INITDIALOG ? TRUE : FALSE;
    };
    HWND dialog = CreateDialogParam(nullptr, MAKEINTRESOURCE(791), nullptr, ScriptProc, 0);
    ASSERT_NE(dialog, nullptr);
    char16_t name[32]{};
    GetClassName(dialog, name, 32);
    EXPECT_EQ(std::u16string(name), u"OwnDialogClass");
    EXPECT_GT(classMessages, 0);
    EXPECT_EQ(TheScript().dialog, dialog);
    EXPECT_TRUE(IsWindowVisible(dialog));
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 7));
    dev.Pump();
    RECT r = ScreenRect(GetDlgItem(dialog, 7));
    dev.Tap(r.left + 3, r.top + 3);
    EXPECT_EQ(commands, 1);
    DestroyWindow(dialog);
}

} // namespace

// A page's button that asks a question owned by another window: once the
// question is answered the focus is back on the button that asked, and only
// the control that has the focus says so. A page hidden with the focus in it
// takes the focus away from its control as any other move does.
TEST_F(DialogTest, OnlyTheControlWithTheFocusShowsItAfterAQuestionOrAHiddenPage) {
    // The question's owner floats above everything, as the calculator does,
    // and takes no stylus while the window in front is open (its modal loop).
    HWND main = MakeWindow({0, 0, 240, 26}, WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST);
    EnableWindow(main, FALSE);
    HWND dialog = CreateDialogParam(nullptr, MAKEINTRESOURCE(702), nullptr, ScriptProc, 0);
    ASSERT_NE(dialog, nullptr);
    ShowWindow(dialog, SW_SHOW);
    HWND holder =
        CreateWindowEx(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, dialog,
                       reinterpret_cast<HMENU>(static_cast<std::intptr_t>(300)), nullptr, nullptr);
    HWND page = CreateDialogParam(nullptr, MAKEINTRESOURCE(701), holder, ScriptProc, 0);
    ASSERT_NE(page, nullptr);
    ShowWindow(page, SW_SHOW);
    dev.Pump();
    HWND push = GetDlgItem(page, 105), ok = GetDlgItem(page, 1);
    std::vector<HWND> buttons{push,
                              ok,
                              GetDlgItem(page, 106),
                              GetDlgItem(dialog, 1),
                              GetDlgItem(dialog, 2),
                              GetDlgItem(dialog, 201)};
    auto expectOneFocus = [&](const char* when) {
        for (HWND b : buttons)
            EXPECT_EQ((SendMessage(b, BM_GETSTATE, 0, 0) & BST_FOCUS) != 0, GetFocus() == b)
                << when << ": " << GetDlgCtrlID(b);
    };

    TheScript().handle = [&](HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
        if (hwnd != page || msg != WM_COMMAND || LOWORD(wParam) != 105)
            return FALSE;
        dev.WhenIdle([this] {
            HWND box = FindWindow(u"Dialog", u"Velmo");
            ASSERT_NE(box, nullptr);
            RECT r = ce::MessageBoxButtonRect(box, 0);
            int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
            dev.device().StylusDown(x, y);
            dev.device().StylusUp(x, y);
        });
        MessageBox(main, u"Delete?", u"Velmo", MB_YESNO | MB_ICONQUESTION);
        return TRUE;
    };
    RECT r = ScreenRect(push);
    dev.Tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    dev.Pump();
    EXPECT_EQ(FindWindow(u"Dialog", u"Velmo"), nullptr);
    EXPECT_EQ(GetFocus(), push);
    expectOneFocus("after the question");

    // Hidden with the focus on a button, shown again, and another control
    // takes the focus: the first no longer shows it.
    SetFocus(push);
    ShowWindow(page, SW_HIDE);
    EXPECT_EQ(SendMessage(push, BM_GETSTATE, 0, 0) & BST_FOCUS, 0);
    ShowWindow(page, SW_SHOW);
    SetFocus(ok);
    dev.Pump();
    expectOneFocus("after the hidden page");
    // On the screen too: the button's face shows no dotted ring.
    RECT face = ScreenRect(push);
    int dots = 0;
    for (LONG y = face.top + 2; y < face.bottom - 2; ++y)
        for (LONG x = face.left + 2; x < face.right - 2; ++x)
            dots += dev.ScreenPixel(x, y) == (Rgb(GetSysColor(COLOR_BTNFACE)) ^ 0xFFFFFF);
    EXPECT_EQ(dots, 0);
    DestroyWindow(dialog);
}

// A push button on a page, given the focus: Space and Enter press it, and the
// page it belongs to hears its command, not the dialog around the page.
TEST_F(DialogTest, SpaceAndEnterPressAFocusedPushButtonOfAPage) {
    HWND owner = MakeWindow({0, 30, 240, 290});
    for (UINT key : {VK_SPACE, VK_RETURN}) {
        HWND dialog = nullptr, page = nullptr;
        TheScript().handle = [&](HWND hwnd, UINT msg, WPARAM wParam, LPARAM) -> BOOL {
            if (msg == WM_INITDIALOG && dialog == nullptr) {
                dialog = hwnd;
                HWND holder = CreateWindowEx(
                    0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, hwnd,
                    reinterpret_cast<HMENU>(static_cast<std::intptr_t>(300)), nullptr, nullptr);
                page = CreateDialogParam(nullptr, MAKEINTRESOURCE(701), holder, ScriptProc, 0);
                ShowWindow(page, SW_SHOW);
                SetFocus(GetDlgItem(page, 105));
                return FALSE;
            }
            if (msg == WM_COMMAND && LOWORD(wParam) == 105 && HIWORD(wParam) == BN_CLICKED) {
                EndDialog(dialog, hwnd == page ? 1 : 2);
                return TRUE;
            }
            if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
                EndDialog(dialog, 3);
                return TRUE;
            }
            return FALSE;
        };
        dev.WhenIdle([this, key] {
            dev.device().Key(key, true);
            dev.device().Key(key, false);
        });
        EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(702), owner, ScriptProc, 0), 1) << key;
        EXPECT_EQ(dev.IdleActionsLeft(), 0u);
    }
}

// A tab control holding a page is a tab stop after the page's fields: the
// page's fields are what the tabs change, and the row of tabs comes below
// them.
TEST_F(DialogTest, ARowOfTabsComesAfterThePageItHolds) {
    HWND dialog = CreateDialogParam(nullptr, MAKEINTRESOURCE(702), nullptr, ScriptProc, 0);
    ASSERT_NE(dialog, nullptr);
    ShowWindow(dialog, SW_SHOW);
    HWND tabs = CreateWindowEx(
        0, WC_TABCONTROL, u"Tab1", WS_CHILD | WS_VISIBLE | WS_TABSTOP | TCS_BOTTOM, 0, 0, 100, 100,
        dialog, reinterpret_cast<HMENU>(static_cast<std::intptr_t>(300)), nullptr, nullptr);
    HWND page = CreateDialogParam(nullptr, MAKEINTRESOURCE(701), tabs, ScriptProc, 0);
    ASSERT_NE(page, nullptr);
    ShowWindow(page, SW_SHOW);
    dev.Pump();
    HWND cancel = GetDlgItem(dialog, IDCANCEL);
    EXPECT_EQ(GetNextDlgTabItem(dialog, cancel, FALSE), GetDlgItem(page, 105));
    EXPECT_EQ(GetNextDlgTabItem(dialog, GetDlgItem(page, 109), FALSE), tabs);
    EXPECT_EQ(GetNextDlgTabItem(dialog, tabs, FALSE), GetDlgItem(dialog, 200));
    EXPECT_EQ(GetNextDlgTabItem(dialog, tabs, TRUE), GetDlgItem(page, 109));
    // Hidden, the page takes no part and the tabs follow the dialog's own.
    ShowWindow(page, SW_HIDE);
    EXPECT_EQ(GetNextDlgTabItem(dialog, cancel, FALSE), tabs);
    DestroyWindow(dialog);
}
