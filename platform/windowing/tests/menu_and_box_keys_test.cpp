// The keyboard in the layer's own modal windows: a popup menu chooses with the
// arrows and Enter and closes on Esc; a message box answers Enter and Esc as
// its buttons say. The keys come from the device, as a user's would.

#include "platform/windowing/menu.h"
#include "platform/windowing/message_box.h"
#include "platform/windowing/tests/window_test_support.h"

#include <string>
#include <vector>

using namespace window_tests;

namespace {

// None of the commands is 0, because TrackPopupMenu returns 0 when nothing is chosen.
constexpr UINT CmdOpen = 40106, CmdProperties = 40104, CmdAbout = 40109, CmdExit = 40105;

class KeysTest : public WindowTest {
protected:
    // Queues one idle action per key, each a press and its release. It must be called before the
    // modal call, which does not return until a key closes the window and so leaves the test no
    // chance to send keys itself.
    void PressWhenIdle(const std::vector<UINT>& keys) {
        for (UINT key : keys)
            dev.WhenIdle([this, key] {
                dev.device().Key(key, true);
                dev.device().Key(key, false);
            });
    }
};

// The what text becomes the test's name, so it must be unique and hold only letters, digits and
// underscores; chosen is 0 when the menu should close without a choice.
struct MenuCase {
    const char* what;
    std::vector<UINT> keys;
    bool aboutGreyed;
    UINT chosen;
};

class MenuKeys : public KeysTest, public testing::WithParamInterface<MenuCase> {};

TEST_P(MenuKeys, ChooseOrClose) {
    HWND owner = MakeWindow({0, 0, 240, 290});
    dev.Pump();
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, CmdOpen, u"&Open");
    AppendMenu(menu, MF_STRING, CmdProperties, u"&Properties");
    AppendMenu(menu, MF_STRING | (GetParam().aboutGreyed ? MF_GRAYED : 0), CmdAbout, u"&About");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING, CmdExit, u"E&xit");
    // Forgets the messages from creating the window, so the checks below see only what arrives
    // from the menu onwards.
    Record().seen.clear();
    PressWhenIdle(GetParam().keys);
    // With TPM_RETURNCMD the chosen command comes back as the result.
    UINT got = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD, 100, 100, 0, owner, nullptr));
    EXPECT_EQ(got, GetParam().chosen);
    // No key may be left over: this proves the menu stayed open until the last one. For Enter
    // followed by Esc with nothing highlighted, it shows that Enter did not close the menu.
    EXPECT_EQ(dev.IdleActionsLeft(), 0u);
    EXPECT_EQ(ce::OpenMenuWindow(), nullptr);
    dev.Pump();
    // The keys were the menu's: none reached the owner but the release of
    // the one that closed the menu.
    EXPECT_TRUE(Record().Of(WM_KEYDOWN).empty());
    EXPECT_LE(Record().Of(WM_KEYUP).size(), 1u);
    DestroyMenu(menu);
}

// The items run Open, Properties, About, separator, Exit. Four Downs therefore reach Exit by
// skipping the separator, and a fifth wraps to Open. With About greyed, three Downs are enough for
// Exit.
INSTANTIATE_TEST_SUITE_P(
    Keys, MenuKeys,
    testing::Values(
        MenuCase{"EscClosesWithNoChoice", {VK_ESCAPE}, false, 0},
        MenuCase{"DownHighlightsTheFirstItem", {VK_DOWN, VK_RETURN}, false, CmdOpen},
        MenuCase{"DownTwice", {VK_DOWN, VK_DOWN, VK_RETURN}, false, CmdProperties},
        MenuCase{"UpStartsFromTheLast", {VK_UP, VK_RETURN}, false, CmdExit},
        MenuCase{"TheSeparatorIsPassedOver",
                 {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN},
                 false,
                 CmdExit},
        MenuCase{"DownGoesRound",
                 {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN},
                 false,
                 CmdOpen},
        MenuCase{"AGreyedItemIsPassedOver", {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, true, CmdExit},
        MenuCase{"UpFromTheFirstGoesRound", {VK_DOWN, VK_UP, VK_RETURN}, false, CmdExit},
        MenuCase{"EnterWithNothingHighlightedChoosesNothing", {VK_RETURN, VK_ESCAPE}, false, 0},
        MenuCase{"OtherKeysDoNothing", {VK_DOWN, VK_SPACE, 'A', VK_RETURN}, false, CmdOpen}),
    [](const testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.what); });

// One key per case, so each box must close on that key alone; type combines the button set with an
// optional default button.
struct BoxCase {
    const char* what;
    UINT type;
    UINT key;
    int answer;
};

class BoxKeys : public KeysTest, public testing::WithParamInterface<BoxCase> {};

TEST_P(BoxKeys, AnswerAsTheButtonsSay) {
    HWND owner = MakeWindow({0, 0, 240, 320});
    dev.Pump();
    PressWhenIdle({GetParam().key});
    EXPECT_EQ(MessageBox(owner, u"Go on?", u"Velmo", GetParam().type), GetParam().answer);
    // The box must be gone, not just answered; it is looked up by its class and title.
    EXPECT_EQ(FindWindow(u"Dialog", u"Velmo"), nullptr);
}

// Enter gives the default button, which is the first unless MB_DEFBUTTON2 or MB_DEFBUTTON3 moves
// it: with MB_YESNO the second is IDNO. Esc gives IDCANCEL where there is a Cancel button, and
// IDOK in a box with OK alone.
INSTANTIATE_TEST_SUITE_P(
    Keys, BoxKeys,
    testing::Values(
        BoxCase{"OkEnter", MB_OK, VK_RETURN, IDOK}, BoxCase{"OkEsc", MB_OK, VK_ESCAPE, IDOK},
        BoxCase{"OkCancelEnter", MB_OKCANCEL, VK_RETURN, IDOK},
        BoxCase{"OkCancelEsc", MB_OKCANCEL, VK_ESCAPE, IDCANCEL},
        BoxCase{"OkCancelSecondIsDefault", MB_OKCANCEL | MB_DEFBUTTON2, VK_RETURN, IDCANCEL},
        BoxCase{"YesNoEnter", MB_YESNO, VK_RETURN, IDYES},
        BoxCase{"YesNoSecondIsDefault", MB_YESNO | MB_DEFBUTTON2, VK_RETURN, IDNO},
        BoxCase{"YesNoCancelEsc", MB_YESNOCANCEL, VK_ESCAPE, IDCANCEL},
        BoxCase{"YesNoCancelThirdIsDefault", MB_YESNOCANCEL | MB_DEFBUTTON3, VK_RETURN, IDCANCEL},
        BoxCase{"RetryCancelEsc", MB_RETRYCANCEL, VK_ESCAPE, IDCANCEL}),
    [](const testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.what); });

} // namespace
