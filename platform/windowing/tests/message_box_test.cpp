/*
 * Checks both ways a message box can be answered without a window. An installed presenter receives
 * the owner, texts and type, and its return value becomes the answer; with none installed, the box
 * is written to standard error and its default button is chosen. The presenter is shared by the
 * whole process, so the fixture removes it before a test and puts the earlier one back afterwards.
 */
#include "platform/windowing/message_box.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

class MessageBoxPresenterTest : public ::testing::Test {
protected:
    void SetUp() override { previous_ = ce::SetMessageBoxPresenter({}); }
    void TearDown() override { ce::SetMessageBoxPresenter(previous_); }

private:
    ce::MessageBoxPresenter previous_;
};

TEST_F(MessageBoxPresenterTest, PresenterShowsTheBoxAndChoosesTheButton) {
    std::u16string text;
    std::u16string caption;
    UINT type = 0;
    HWND owner = nullptr;
    const HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x1234));
    // Copies the string views into strings, as a view is good only while the text behind it lives.
    ce::SetMessageBoxPresenter([&](HWND o, std::u16string_view t, std::u16string_view c, UINT s) {
        owner = o;
        text = t;
        caption = c;
        type = s;
        return IDNO;
    });
    EXPECT_EQ(MessageBox(window, u"Delete it?", u"Velmo", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(owner, window);
    EXPECT_EQ(text, u"Delete it?");
    EXPECT_EQ(caption, u"Velmo");
    EXPECT_EQ(type, MB_YESNO | MB_ICONQUESTION);
    // Absent texts arrive empty.
    MessageBoxW(nullptr, nullptr, nullptr, MB_OK);
    // Both strings still held the first call's texts, so finding them empty proves the presenter
    // ran again.
    EXPECT_EQ(text, u"");
    EXPECT_EQ(caption, u"");
}

TEST_F(MessageBoxPresenterTest, WithoutAScreenTheBoxGoesToStandardErrorWithItsDefaultButton) {
    struct Case {
        UINT type;
        int chosen;
        const char* buttons;
    } cases[] = {
        {MB_OK, IDOK, "(OK) -> OK"},
        {MB_OKCANCEL, IDOK, "(OK/Cancel) -> OK"},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL, "(OK/Cancel) -> Cancel"},
        {MB_YESNO, IDYES, "(Yes/No) -> Yes"},
        {MB_YESNO | MB_DEFBUTTON2, IDNO, "(Yes/No) -> No"},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL, "(Yes/No/Cancel) -> Cancel"},
        {MB_RETRYCANCEL, IDRETRY, "(Retry/Cancel) -> Retry"},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE, "(Abort/Retry/Ignore) -> Ignore"},
        {MB_OK | MB_DEFBUTTON3, IDOK, "(OK) -> OK"}, // no third button: the first
    };
    // The icon bits are added only to the MessageBox call; they must change the printed tag and
    // not the button chosen.
    for (const auto& c : cases) {
        ::testing::internal::CaptureStderr();
        const int chosen =
            MessageBox(nullptr, u"The disk is full.", u"Error", c.type | MB_ICONINFORMATION);
        const std::string shown = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(chosen, c.chosen) << c.buttons;
        EXPECT_EQ(ce::DefaultMessageBoxButton(c.type), c.chosen) << c.buttons;
        // The first case prints "[information] Error: The disk is full. (OK) -> OK" and a line
        // end.
        EXPECT_EQ(shown, std::string("[information] Error: The disk is full. ") + c.buttons + "\n");
    }
}

TEST_F(MessageBoxPresenterTest, StandardErrorNamesTheIconAndKeepsNonAsciiText) {
    ::testing::internal::CaptureStderr();
    // The one UTF-16 unit 0x00E4 must come out as the two UTF-8 bytes C3 A4.
    MessageBox(nullptr, u"K\u00e4se", u"Velmo", MB_OK | MB_ICONWARNING);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[warning] Velmo: K\xC3\xA4se (OK) -> OK\n");
}

} // namespace
