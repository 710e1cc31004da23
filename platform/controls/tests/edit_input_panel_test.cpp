// The input panel types into the focused edit of the foreground program, as
// the keyboard does: its keys reach the field's procedure as characters, its
// backspace takes the last one back.

#include "platform/controls/edit.h"
#include "platform/shell/tests/shell_test_support.h"

using namespace shell_tests;

namespace {

TEST_F(ShellTest, TheInputPanelTypesIntoTheFocusedEdit) {
    HWND window = MakeWindow({0, 40, 240, 200});
    auto field = [&](int id, int y) {
        return CreateWindowEx(
            0, u"EDIT", u"", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_RIGHT | ES_AUTOHSCROLL, 96, y,
            74, 20, window, reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr,
            nullptr);
    };
    HWND rate1 = field(1008, 10), rate2 = field(1009, 40);
    SetForegroundWindow(window);
    SetFocus(rate2);
    dev.Tap(222, 307); // the input-panel button
    Settle();
    ASSERT_TRUE(shell.InputPanelShown());
    // Keys of 24 x 20 pixels from (0, 214): 7, '.', 5, 5, then backspace.
    auto key = [&](int row, int col) { dev.Tap(col * 24 + 12, 214 + row * 20 + 10); };
    key(0, 6);
    key(3, 7);
    key(0, 4);
    key(0, 4);
    key(3, 9);
    Settle();
    WCHAR text[16] = {};
    GetWindowText(rate2, text, 16);
    EXPECT_EQ(std::u16string(text), u"7.5");
    EXPECT_EQ(GetWindowTextLength(rate1), 0);
    EXPECT_EQ(GetFocus(), rate2);
}

} // namespace
