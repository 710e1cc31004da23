// The navigation bar speaks for the window a person works in: a popup in
// front of it (a picker, a dropped list, a menu) keeps its title and its ok.
#include "device/core/tests/recording_sink.h"
#include "device/server/shell.h"

#include "platform/link/messages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace device;

class ShellBars : public ::testing::Test {
protected:
    ShellBars()
        : device_(Options()), shell_(
                                  device_, [] { return std::time_t{0}; }, [this] { return ms_; }) {
        program_ = device_.Connect(&sink_, 1);
    }
    ~ShellBars() override { device_.Disconnect(program_); }

    static DeviceOptions Options() {
        DeviceOptions o;
        o.firstFrameWaitMs = 0;
        return o;
    }

    HWND Make(std::uint32_t index, const std::u16string& title, HWND owner, DWORD exStyle,
              RECT rect = {0, 26, 240, 294}) {
        const HWND h = ce::MakeWindowHandle(program_, index);
        ce::TopLevelAttributes a;
        a.className = u"Dialog";
        a.title = title;
        a.rect = rect;
        a.style = WS_POPUP | WS_VISIBLE;
        a.exStyle = exStyle;
        a.owner = owner;
        a.pid = 1;
        device_.CreateTopLevel(program_, h, a);
        return h;
    }

    std::vector<std::uint32_t> Bar() {
        shell_.Refresh();
        device_.Compose();
        const ce::PixelView v = device_.Screen();
        return {v.pixels, v.pixels + 240 * kNavigationBarRect.bottom};
    }

    std::uint64_t ms_ = 1000;
    device_tests::RecordingSink sink_;
    Device device_;
    Shell shell_;
    std::uint32_t program_ = 0;
};

TEST_F(ShellBars, APopupInFrontKeepsItsOwnersTitleAndOk) {
    constexpr DWORD kActivates = 0;
    constexpr DWORD kListOrMenu = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
    struct Case {
        const char* what;
        DWORD exStyle;
        bool nested; // a popup of the popup
    };
    const Case cases[] = {
        {"the picker", kActivates, false},
        {"a dropped list or a menu", kListOrMenu, false},
        {"a list dropped in the picker", kListOrMenu, true},
    };
    std::uint32_t index = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HWND dialog = Make(index++, u"Velmo", nullptr, 0);
        const HWND okTarget = dialog;
        shell_.DoneButton(program_, okTarget, dialog, true);
        ASSERT_EQ(device_.Foreground(), dialog);
        const std::vector<std::uint32_t> alone = Bar();
        ASSERT_TRUE(shell_.DoneButtonShown());
        ASSERT_EQ(shell_.TitleShown(), u"Velmo");

        HWND owner = dialog;
        if (c.nested)
            owner = Make(index++, u"", dialog, kActivates, {35, 60, 200, 200});
        const HWND popup = Make(index++, u"", owner, c.exStyle, {35, 80, 200, 160});
        EXPECT_TRUE(device_.Foreground() == popup || device_.Foreground() == owner ||
                    device_.Foreground() == dialog);
        EXPECT_EQ(Bar(), alone) << "the bar changed under the popup";
        EXPECT_TRUE(shell_.DoneButtonShown());
        EXPECT_EQ(shell_.TitleShown(), u"Velmo");

        // The ok is the dialog's: a tap on it tells the dialog, not the popup.
        sink_.events.clear();
        const int x = (kDoneButtonRect.left + kDoneButtonRect.right) / 2;
        device_.StylusDown(x, 12);
        device_.StylusUp(x, 12);
        const std::vector<ce::Event> commands = sink_.Of(WM_COMMAND);
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].hwnd, okTarget);
        EXPECT_EQ(commands[0].wParam, static_cast<WPARAM>(IDOK));

        device_.DestroyTopLevel(program_, popup);
        if (owner != dialog)
            device_.DestroyTopLevel(program_, owner);
        device_.DestroyTopLevel(program_, dialog);
        shell_.Refresh();
    }
}

TEST_F(ShellBars, AWindowOfItsOwnShowsItsOwnTitle) {
    const HWND dialog = Make(1, u"Velmo", nullptr, 0);
    shell_.DoneButton(program_, dialog, dialog, true);
    Bar();
    // A message box of the dialog has a title of its own: the bar is its.
    const HWND box = Make(2, u"Delete", dialog, 0, {20, 100, 220, 200});
    ASSERT_EQ(device_.Foreground(), box);
    Bar();
    EXPECT_EQ(shell_.TitleShown(), u"Delete");
    EXPECT_FALSE(shell_.DoneButtonShown());
    // So has an untitled window that asks for its own ok.
    const HWND asks = Make(3, u"", dialog, 0, {20, 100, 220, 200});
    shell_.DoneButton(program_, asks, asks, true);
    Bar();
    EXPECT_TRUE(shell_.TitleShown().empty());
    EXPECT_TRUE(shell_.DoneButtonShown());
    // And a window nobody owns, without a title, is the Today screen's.
    const HWND lone = Make(4, u"", nullptr, 0);
    ASSERT_EQ(device_.Foreground(), lone);
    Bar();
    EXPECT_TRUE(shell_.TitleShown().empty());
    EXPECT_FALSE(shell_.DoneButtonShown());
}

} // namespace
