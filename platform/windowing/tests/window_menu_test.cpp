// Popup menus: choosing with the stylus, closing with a tap outside, where the
// menu sits, and what reaches the owner.

#include "platform/gdi/gdi.h"
#include "platform/windowing/menu.h"
#include "platform/windowing/tests/window_test_support.h"

using namespace window_tests;

namespace {

// The numbers do not follow the order in the menu, so a test that mixed up position and command
// would fail.
constexpr UINT CmdOpen = 40106, CmdProperties = 40104, CmdAbout = 40109, CmdExit = 40105;

// TrackPopupMenu returns only when the menu has closed. Each test therefore queues its stylus
// actions with WhenIdle beforehand, and the menu's own loop sets them off.
class PopupMenuTest : public WindowTest {
protected:
    // Positions count from 0 and include the separator: Open 0, Properties 1, About 2, separator
    // 3, Exit 4. The caller destroys the menu.
    HMENU LauncherMenu() {
        HMENU m = CreatePopupMenu();
        AppendMenu(m, MF_STRING, CmdOpen, u"&Open");
        AppendMenu(m, MF_STRING, CmdProperties, u"&Properties");
        AppendMenu(m, MF_STRING, CmdAbout, u"&About");
        AppendMenu(m, MF_SEPARATOR, 0, nullptr);
        AppendMenu(m, MF_STRING, CmdExit, u"E&xit");
        return m;
    }
    // A stylus tap while the menu's loop waits; no pumping, the loop does that.
    void TapWhenIdle(std::function<POINT()> where) {
        // The position is worked out when the action runs, because the item rectangles can be
        // asked for only once the menu is open. The function is copied, as the action outlives
        // this call.
        dev.WhenIdle([this, where] {
            POINT p = where();
            dev.device().StylusDown(p.x, p.y);
            dev.device().StylusUp(p.x, p.y);
        });
    }
    // Takes a position in the menu, not a command, and gives the point in screen coordinates,
    // ready for the stylus.
    static POINT CentreOf(int item) {
        RECT r = ce::MenuItemRect(item);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
};

TEST_F(PopupMenuTest, ReturnsTheCommandTappedAndZeroForATapOutside) {
    HWND owner = MakeWindow({0, 0, 240, 290});
    dev.Pump();
    HMENU menu = LauncherMenu();
    struct Case {
        const char* name;
        std::function<POINT()> where;
        UINT expected;
    } cases[] = {
        {"Properties", [] { return CentreOf(1); }, CmdProperties},
        {"Exit", [] { return CentreOf(4); }, CmdExit},
        {"outside",
         [] {
             return POINT{5, 5};
         },
         0},
    };
    for (const auto& c : cases) {
        Record().seen.clear();
        TapWhenIdle(c.where);
        // With TPM_RETURNCMD the result is the chosen command or 0. The alignment flags put the
        // lower right corner of the menu at (188, 301).
        UINT got = static_cast<UINT>(TrackPopupMenu(
            menu, TPM_RETURNCMD | TPM_BOTTOMALIGN | TPM_RIGHTALIGN, 188, 301, 0, owner, nullptr));
        EXPECT_EQ(got, c.expected) << c.name;
        EXPECT_EQ(ce::OpenMenuWindow(), nullptr);
        // Lets anything that was still on its way arrive, so that the empty lists below mean
        // something.
        dev.Pump();
        // The tap that closed the menu does not reach the window beneath, and no
        // command is posted when the caller asked for it back.
        EXPECT_TRUE(Record().Of(WM_LBUTTONDOWN).empty()) << c.name;
        EXPECT_TRUE(Record().Of(WM_COMMAND).empty()) << c.name;
    }
    EXPECT_TRUE(DestroyMenu(menu));
    EXPECT_FALSE(IsMenu(menu));
}

TEST_F(PopupMenuTest, SitsWithTheCornerItWasGivenAndStaysOnTheScreen) {
    HWND owner = MakeWindow({0, 0, 100, 100});
    dev.Pump();
    HMENU menu = LauncherMenu();
    // Each case names the flags, the point given and which edges of the menu must lie on that
    // point.
    struct Case {
        UINT flags;
        int x, y;
        bool rightAt, bottomAt; // the corner lies at (x, y)
    } cases[] = {
        {TPM_BOTTOMALIGN | TPM_RIGHTALIGN, 188, 301, true, true},
        {TPM_LEFTALIGN | TPM_TOPALIGN, 20, 30, false, false},
    };
    for (const auto& c : cases) {
        RECT seen{};
        // The rectangle must be read while the menu is open. The press at (1, 1) is outside it and
        // ends the call.
        dev.WhenIdle([&] {
            GetWindowRect(ce::OpenMenuWindow(), &seen);
            dev.device().StylusDown(1, 1);
        });
        TrackPopupMenu(menu, c.flags | TPM_RETURNCMD, c.x, c.y, 0, owner, nullptr);
        // The right and bottom edges of a RECT are exclusive, yet they must equal the given point
        // exactly, without a correction of one pixel.
        EXPECT_EQ(c.rightAt ? seen.right : seen.left, c.x);
        EXPECT_EQ(c.bottomAt ? seen.bottom : seen.top, c.y);
        // Counts the four text items only, at 20 pixels or more each; the separator may add to
        // that.
        EXPECT_GE(seen.bottom - seen.top, 4 * 20); // stylus-sized rows
        // The press alone closed the menu. The pen is lifted here so that the next case starts
        // with it up.
        dev.device().StylusUp(1, 1);
        dev.Pump();
    }
    // Too close to the edge: moved onto the screen.
    RECT seen{};
    dev.WhenIdle([&] {
        GetWindowRect(ce::OpenMenuWindow(), &seen);
        dev.device().StylusDown(1, 1);
    });
    // With no alignment flags the point is the upper left corner. Only 10 pixels remain to the
    // right and below on a screen of 240 by 320, so the menu has to shift.
    TrackPopupMenu(menu, TPM_RETURNCMD, 230, 310, 0, owner, nullptr);
    EXPECT_LE(seen.right, 240);
    EXPECT_LE(seen.bottom, 320);
    EXPECT_GT(seen.left, 0);
    DestroyMenu(menu);
}

TEST_F(PopupMenuTest, WithoutReturnCmdTheChoiceIsPostedToTheOwner) {
    HWND owner = MakeWindow({0, 0, 200, 200});
    dev.Pump();
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 161, u"&Copy");
    AppendMenu(menu, MF_STRING, 162, u"&Paste");
    Record().seen.clear();
    TapWhenIdle([] { return CentreOf(1); });
    // Without TPM_RETURNCMD the result says only that the call succeeded; the command has to be
    // read from the owner's messages.
    EXPECT_TRUE(TrackPopupMenu(menu, TPM_LEFTALIGN, 50, 50, 0, owner, nullptr));
    // WM_COMMAND is posted, so it may still be waiting when the call returns.
    dev.Pump();
    ASSERT_EQ(Record().Of(WM_INITMENUPOPUP).size(), 1u);
    auto commands = Record().Of(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].hwnd, owner);
    // Position 1 is "Paste", so its command 162 must arrive, in the low word of wParam.
    EXPECT_EQ(LOWORD(commands[0].wParam), 162);
    DestroyMenu(menu);
}

TEST_F(PopupMenuTest, ThePenThatOpenedItAndTapsOnSeparatorsOrGreyedItemsChooseNothing) {
    HWND owner = MakeWindow({0, 0, 240, 320});
    dev.Pump();
    HMENU menu = LauncherMenu();
    // MF_BYCOMMAND makes the second argument a command; "About" is at position 2, which is tapped
    // below.
    EnableMenuItem(menu, CmdAbout, MF_BYCOMMAND | MF_GRAYED);
    // A long press opened the menu: the pen is still down on the owner.
    dev.device().StylusDown(150, 300);
    dev.WhenIdle([this] { dev.device().StylusUp(150, 300); }); // lifted outside: not a choice
    TapWhenIdle([] { return CentreOf(3); });                   // the separator
    TapWhenIdle([] { return CentreOf(2); });                   // "About", greyed
    // The last of four queued actions, each run at a later idle moment of the same call. The menu
    // must have outlived the other three.
    dev.WhenIdle([this] {
        EXPECT_NE(ce::OpenMenuWindow(), nullptr); // still open after all that
        POINT p = CentreOf(0);
        dev.device().StylusDown(p.x, p.y);
        // The row under the pen when it lifts is the one chosen, not the row it pressed, so the
        // expected result is Properties and not Open.
        dev.device().StylusMove(p.x, p.y + 20); // slides to "Properties" before lifting
        dev.device().StylusUp(p.x, p.y + 20);
    });
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_BOTTOMALIGN | TPM_RIGHTALIGN, 188, 301, 0,
                             owner, nullptr),
              static_cast<BOOL>(CmdProperties));
    // If an earlier tap had closed the menu, the call would have returned with actions still
    // queued.
    EXPECT_EQ(dev.IdleActionsLeft(), 0u);
    DestroyMenu(menu);
}

TEST_F(PopupMenuTest, ItemsAreDrawnInTheMenuColours) {
    HWND owner = MakeWindow({0, 0, 240, 320});
    dev.Pump();
    HMENU menu = LauncherMenu();
    int textPixels = 0, framePixels = 0;
    // The pixels are counted while the menu is on the screen, since it is gone once the call
    // returns. The press at the end closes it.
    dev.WhenIdle([&] {
        RECT item = ce::MenuItemRect(0);
        for (int y = item.top; y < item.bottom; ++y)
            for (int x = item.left; x < item.right; ++x)
                if (dev.ScreenPixel(x, y) == 0x000000)
                    ++textPixels;
        RECT frame;
        GetWindowRect(ce::OpenMenuWindow(), &frame);
        // Walks along the top row of the window, where a black frame shows as an unbroken line.
        for (int x = frame.left; x < frame.right; ++x)
            framePixels += dev.ScreenPixel(x, frame.top) == 0x000000;
        dev.device().StylusDown(1, 1);
    });
    TrackPopupMenu(menu, TPM_RETURNCMD, 40, 40, 0, owner, nullptr);
    // A low bound, so the test does not depend on the exact shapes of the letters.
    EXPECT_GT(textPixels, 10);  // "Open" in black on the menu colour
    EXPECT_GT(framePixels, 50); // a plain black frame
    DestroyMenu(menu);
}

TEST_F(PopupMenuTest, ItemLists) {
    HMENU menu = LauncherMenu();
    // The separator counts as an item, and its command reads as 0 below.
    EXPECT_EQ(GetMenuItemCount(menu), 5);
    EXPECT_EQ(GetMenuItemID(menu, 4), CmdExit);
    EXPECT_EQ(GetMenuItemID(menu, 3), 0u);
    EXPECT_TRUE(DeleteMenu(menu, CmdOpen, MF_BYCOMMAND));
    // Deleting the first item moves the rest up, so Properties goes from position 1 to 0.
    EXPECT_EQ(GetMenuItemID(menu, 0), CmdProperties);
    // An unknown command is reported as -1, which differs from every earlier state the call could
    // return.
    EXPECT_EQ(EnableMenuItem(menu, 999, MF_GRAYED), static_cast<UINT>(-1));
    // The result is the state before the call: 0 for unchecked here, then MF_CHECKED when the mark
    // is taken off again.
    EXPECT_EQ(CheckMenuItem(menu, CmdAbout, MF_CHECKED), 0u);
    EXPECT_EQ(CheckMenuItem(menu, CmdAbout, MF_UNCHECKED), MF_CHECKED);
    DestroyMenu(menu);
    // A destroyed handle is refused.
    EXPECT_FALSE(AppendMenu(menu, MF_STRING, 1, u"x"));
}

} // namespace
