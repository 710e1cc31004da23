// The device's bars around the real Velmo on a headless device: the settings
// window keeps its title and its ok while a popup of it is in front, and the
// Start menu brings the calculator back.

#include "velmo_session.h"

#include "platform/dialogs/dialog_units.h"
#include "platform/windows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace velmo_e2e {
namespace {

using std::chrono::milliseconds;

constexpr int KeySet = 24, KeyWindowIcon = 30;

using velmo_testing::WaitUntil;

// The navigation bar but its clock, which may turn a minute meanwhile: the
// title at the left and the ok at the right.
std::vector<std::uint32_t> TitleAndOk(const automation::Picture& shot) {
    std::vector<std::uint32_t> out;
    for (int y = 0; y < 26; ++y)
        for (int x = 0; x < 240; ++x)
            if (x < 120 || x >= 210)
                out.push_back(shot.At(x, y));
    return out;
}

class BarsOverPopups : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(session.Open(&error)) << error;
        SavedState state;
        state.settings.ShowIcon = 0;
        ASSERT_TRUE(session.WriteSettings(state));
        ASSERT_TRUE(session.Start());
        base = ce::BaseUnitsOfFont(u"Tahoma", 8);
    }

    // Opens the settings window with a key of the face; the page's origin.
    std::optional<POINT> Open(int key) {
        session.TapKey(key);
        return session.WaitSettingsPage();
    }

    POINT PagePoint(POINT origin, int x, int y) const {
        return {origin.x + ce::DialogUnitsToPixelsX(x, base),
                origin.y + ce::DialogUnitsToPixelsY(y, base)};
    }

    // The ok the bar offers, and whose it is.
    std::optional<automation::ShellPart> Ok() {
        for (const automation::ShellPart& p : session.device().ShellParts())
            if (p.kind == automation::ShellPartKind::DoneButton)
                return p;
        return std::nullopt;
    }

    // The bar as it shows the settings window alone, then while the popup
    // that `open` drops is in front (found by `shown`): the same title and ok.
    void ExpectBarKeptWhile(const std::function<void()>& open, const std::function<bool()>& shown) {
        std::optional<automation::WindowEntry> settings = session.SettingsWindow();
        ASSERT_TRUE(settings);
        ASSERT_TRUE(WaitUntil([&] { return Ok().has_value(); }));
        ASSERT_EQ(Ok()->hwnd, settings->hwnd);
        const std::vector<std::uint32_t> alone = TitleAndOk(session.Screen());

        open();
        ASSERT_TRUE(WaitUntil(shown)) << "the popup did not open";
        std::optional<automation::ShellPart> ok = Ok();
        ASSERT_TRUE(ok) << "the ok went while the popup is in front";
        EXPECT_EQ(ok->hwnd, settings->hwnd);
        EXPECT_TRUE(WaitUntil(
            [&] {
                auto shot = session.device().Screenshot();
                return shot && TitleAndOk(*shot) == alone;
            },
            milliseconds(2000)))
            << "the bar does not show the settings window's title and ok";
    }

    bool Visible(const std::u16string& className, bool untitledDialog = false) {
        for (const automation::WindowEntry& w : session.device().Windows())
            if (w.visible && w.pid == session.pid() && w.className == className &&
                (!untitledDialog || w.title.empty()))
                return true;
        return false;
    }

    VelmoSession session;
    ce::DialogBaseUnits base{};
};

TEST_F(BarsOverPopups, TheSettingsPagesPickerKeepsTheWindowsTitleAndOk) {
    std::optional<POINT> page = Open(KeySet);
    ASSERT_TRUE(page);
    const POINT button = PagePoint(*page, 60, 46);
    ExpectBarKeptWhile([&] { session.device().Tap(button.x, button.y); },
                       [&] { return Visible(u"Dialog", true); });

    // A tap on the ok now confirms the settings window, picker and all.
    session.device().Tap(225, 13);
    EXPECT_TRUE(WaitUntil([&] { return !session.SettingsWindow() && !Visible(u"Dialog", true); }));
}

TEST_F(BarsOverPopups, ADroppedListKeepsTheWindowsTitleAndOk) {
    std::optional<POINT> page = Open(KeyWindowIcon); // the Properties page
    ASSERT_TRUE(page);
    const POINT colours = PagePoint(*page, 70, 86);
    ExpectBarKeptWhile([&] { session.device().Tap(colours.x, colours.y); },
                       [&] { return Visible(u"ce_ComboList"); });
    session.device().Key(VK_ESCAPE);
    EXPECT_TRUE(WaitUntil([&] { return !Visible(u"ce_ComboList"); }));
    EXPECT_TRUE(session.ConfirmSettings());
}

// Nothing of Velmo runs on the device: its Start menu starts it again.
TEST(StartMenuE2e, ATapOnTheShortcutStartsTheCalculator) {
    VelmoSession session;
    std::string error;
    ASSERT_TRUE(session.Open(&error)) << error;
    SavedState state;
    state.settings.ShowIcon = 0;
    ASSERT_TRUE(session.WriteSettings(state));
    const std::filesystem::path folder =
        std::filesystem::path(session.testDevice().root()) / "Windows" / "Start Menu" / "Programs";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "Velmo.lnk", std::ios::binary)
        << "17#\"" << session.programDir() << "/Velmo.exe\"";
    std::ofstream(folder / "Broken.lnk", std::ios::binary) << "no shortcut";

    automation::Session& device = session.device();
    constexpr auto Visible = automation::WindowState::Visible;
    const auto wait = milliseconds(5000);
    device.Tap(20, 12); // the title's place in the navigation bar
    std::optional<automation::WindowEntry> menu;
    ASSERT_TRUE(device.WaitWindow(u"DeviceStartMenu", std::nullopt, Visible, wait, &menu));
    constexpr int Row = 20; // one item: the damaged shortcut is left out
    EXPECT_EQ(menu->rect.top, 26);
    EXPECT_EQ(menu->rect.bottom - menu->rect.top, Row + 2);
    EXPECT_TRUE(WaitUntil([&] {
        auto shot = device.Screenshot();
        if (!shot)
            return false;
        for (int x = menu->rect.left + 10; x < menu->rect.right - 1; ++x)
            for (int y = menu->rect.top + 1; y < menu->rect.bottom - 1; ++y)
                if (shot->At(x, y) == 0x000000)
                    return true;
        return false;
    })) << "the item's name is not drawn";

    device.Tap(menu->rect.left + 20, menu->rect.top + 1 + Row / 2);
    std::optional<automation::WindowEntry> calc;
    EXPECT_TRUE(device.WaitWindow(u"VELMO_CALCULATOR", u"Velmo", Visible, wait, &calc));
    EXPECT_FALSE(device.WaitWindow(u"DeviceStartMenu", std::nullopt, Visible, milliseconds(0)));
    if (calc) {
        device.Post(calc->hwnd, WM_CLOSE, 0, 0);
        if (!device.WaitWindow(u"VELMO_CALCULATOR", u"Velmo", automation::WindowState::Gone,
                               milliseconds(5000)))
            ::kill(calc->pid, SIGTERM);
    }
}

} // namespace
} // namespace velmo_e2e
