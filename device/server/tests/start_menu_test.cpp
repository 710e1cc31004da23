// The Start menu: the shortcuts it lists from the person's folder and the
// installed one, and what a tap on the navigation bar's title and on an item
// does.
#include "common/testing/scratch_folder.h"
#include "device/core/tests/recording_sink.h"
#include "device/server/shell.h"
#include "device/server/start_menu.h"

#include "platform/gdi/gdi.h"
#include "platform/link/messages.h"
#include "platform/windowing/ui_style.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace device;
namespace fs = std::filesystem;

// The member path is a reference into folder, so folder has to stay declared first: members are
// initialised in that order.
struct TempDir {
    velmo_testing::ScratchFolder folder{"ce-start-menu-test"};
    const fs::path& path = folder.path();
};

// Makes the parent folders first, so a test can name a shortcut in a folder that does not exist
// yet. The stream is a temporary that closes at the end of its statement, so the text is in the
// file before the caller goes on; binary mode keeps the bytes as given.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::vector<std::string> Names(const std::vector<StartShortcut>& items) {
    std::vector<std::string> names;
    for (const StartShortcut& s : items)
        names.push_back(s.name);
    return names;
}

TEST(StartMenuShortcuts, BothFoldersByNameThePersonsFirstAndTheDamagedLeftOut) {
    TempDir tmp;
    const fs::path mine = tmp.path / "root" / "Windows" / "Start Menu" / "Programs";
    const fs::path installed = tmp.path / "share" / "ce-device" / "Start Menu" / "Programs";
    // The same 17 stands before commands of different lengths, yet whole paths are expected below:
    // the number must not be used to cut the command.
    Write(mine / "Velmo.lnk", "17#\"/home/me/velmo/Velmo.exe\"");
    // The extension in capitals and the path without quotes must both be accepted.
    Write(mine / "notes.LNK", "17#/opt/notes");
    Write(mine / "Broken.lnk", "not a shortcut");
    // It begins like a good shortcut, but 7 characters and 5000 line breaks make 5007 bytes, and
    // it must be left out.
    Write(mine / "Huge.lnk", "17#\"/x\"" + std::string(5000, '\n'));
    Write(mine / "readme.txt", "17#\"/not/listed\"");
    // Entries that bear the right extension but are no readable file: a folder, a link to itself
    // and a link to nothing. Each has to be skipped without ending the listing of the others.
    fs::create_directories(mine / "Folder.lnk");
    fs::create_symlink("Loop.lnk", mine / "Loop.lnk");
    fs::create_symlink(tmp.path / "nowhere", mine / "Gone.lnk");
    Write(installed / "Velmo.lnk", "17#\"/usr/lib/velmo/Velmo\"");
    Write(installed / "Rates.lnk", "17#\"/usr/lib/velmo/Rates\"");
    Write(installed / "Locked.lnk", "17#\"/usr/lib/velmo/Locked\"");
    fs::permissions(installed / "Locked.lnk", fs::perms::none);
    const bool locksHold = ::geteuid() != 0; // root reads it anyway

    // The order of the folders decides which of two shortcuts with one name is kept. The last
    // folder does not exist and must simply add nothing.
    const std::vector<StartShortcut> items =
        StartMenuShortcuts({RootStartMenuFolder((tmp.path / "root").string()), installed.string(),
                            (tmp.path / "missing").string()});
    // Sorted without regard to case: by plain character codes "notes" would come after "Velmo".
    // For the same reason "Locked", when root can read it, goes in front.
    std::vector<std::string> expected{"notes", "Rates", "Velmo"};
    if (!locksHold)
        expected.insert(expected.begin(), "Locked");
    EXPECT_EQ(Names(items), expected);
    for (const StartShortcut& s : items) {
        if (s.name == "Velmo") {
            EXPECT_EQ(s.program, "/home/me/velmo/Velmo") << "the person's shortcut comes first";
        } else if (s.name == "notes") {
            EXPECT_EQ(s.program, "/opt/notes");
        }
    }
}

TEST(StartMenuShortcuts, TheInstalledFolderIsFoundFromTheDevicesOwnPlace) {
    TempDir tmp;
    const fs::path prefix = tmp.path / "prefix";
    const fs::path folder = prefix / "share" / "ce-device" / "Start Menu" / "Programs";
    struct Case {
        const char* where; // of ce-device, in the prefix
    };
    // One and two levels below the prefix, so the search cannot count on a fixed depth.
    const Case cases[] = {{"bin/ce-device"}, {"lib/velmo/ce-device"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const std::string device = (prefix / c.where).string();
        EXPECT_TRUE(InstalledStartMenuFolders(device).empty()) << "nothing installed yet";
        fs::create_directories(folder);
        const std::vector<std::string> found = InstalledStartMenuFolders(device);
        ASSERT_EQ(found.size(), 1u);
        // Compares what the paths lead to, not their spelling, so a result that still holds ".."
        // steps would pass.
        EXPECT_TRUE(fs::equivalent(found[0], folder));
        // The next case again expects nothing installed at its start, so the folder must go.
        fs::remove_all(prefix / "share");
    }
}

// A device with one visible program window below the navigation bar, and a shell whose Start menu
// reads two scratch folders. Nothing is really started: the callback notes the path in started_
// and reports success.
class StartMenu : public ::testing::Test {
protected:
    StartMenu() : device_(Options()), shell_(device_, [] { return std::time_t{0}; }) {
        program_ = device_.Connect(&sink_, 1);
        window_ = ce::MakeWindowHandle(program_, 1);
        ce::TopLevelAttributes a;
        a.className = u"Program";
        a.title = u"Program";
        a.rect = {0, 26, 240, 294};
        a.style = WS_POPUP | WS_VISIBLE;
        a.pid = 1;
        device_.CreateTopLevel(program_, window_, a);
        shell_.Refresh();
        mine_ = RootStartMenuFolder((tmp_.path / "root").string());
        installed_ = (tmp_.path / "installed").string();
        shell_.SetStartMenu({mine_, installed_}, [this](const std::string& program) {
            started_.push_back(program);
            return true;
        });
    }
    ~StartMenu() override { device_.Disconnect(program_); }

    static DeviceOptions Options() {
        DeviceOptions o;
        o.firstFrameWaitMs = 0;
        return o;
    }

    void Tap(int x, int y) {
        device_.StylusDown(x, y);
        device_.StylusUp(x, y);
        shell_.Refresh();
    }
    void TapTitle() { Tap(20, 12); }

    // A menu window that exists but is hidden counts as closed.
    std::optional<ce::WindowInfo> Menu() const {
        for (const ce::WindowInfo& w : device_.ListWindows())
            if (w.className == kStartMenuClass && w.visible)
                return w;
        return std::nullopt;
    }
    // The middle of an item's row on the screen.
    POINT Row(const ce::WindowInfo& menu, int row) const {
        // The 1 skips the menu's top edge. With items 20 high, row 1 would be hit at top + 1 + 20
        // + 10 = top + 31.
        return {menu.rect.left + 20,
                menu.rect.top + 1 + row * ce::ui::MenuItemHeight + ce::ui::MenuItemHeight / 2};
    }
    std::size_t ProgramEvents(UINT message) const { return sink_.Of(message).size(); }

    TempDir tmp_;
    std::string mine_, installed_;
    device_tests::RecordingSink sink_;
    // The shell is built on the device, so device_ must be declared before shell_; it is then also
    // destroyed after it.
    Device device_;
    Shell shell_;
    std::uint32_t program_ = 0;
    HWND window_ = nullptr;
    std::vector<std::string> started_;
};

TEST_F(StartMenu, ATapOnTheTitleListsBothFoldersAndATapOnAnItemStartsIt) {
    // The folders were handed to the shell in the constructor, before these files existed, so the
    // menu must read them when it opens.
    Write(fs::path(mine_) / "Velmo.lnk", "17#\"/home/me/Velmo.exe\"");
    Write(fs::path(installed_) / "Rates.lnk", "17#\"/usr/lib/velmo/velmo-rates\"");
    Write(fs::path(installed_) / "Damaged.lnk", "\x01\x02");
    ASSERT_EQ(device_.Foreground(), window_);

    TapTitle();
    std::optional<ce::WindowInfo> menu = Menu();
    ASSERT_TRUE(menu) << "no menu";
    EXPECT_EQ(Names(shell_.StartMenuItems()), (std::vector<std::string>{"Rates", "Velmo"}));
    EXPECT_EQ(menu->rect.top, kNavigationBarRect.bottom);
    // Two rows and a pixel each at top and bottom; a third row would mean the damaged shortcut was
    // listed.
    EXPECT_EQ(menu->rect.bottom - menu->rect.top, 2 * ce::ui::MenuItemHeight + 2);
    EXPECT_EQ(device_.Foreground(), window_) << "the menu takes nothing from the program";

    // The pen on an item marks it in the highlight colour; its release starts it.
    const POINT velmo = Row(*menu, 1);
    device_.StylusDown(velmo.x, velmo.y);
    device_.Compose();
    const COLORREF hi = GetSysColor(COLOR_HIGHLIGHT);
    // A COLORREF keeps red in its lowest byte, the screen pixel has it in bits 16 to 23, so the
    // channels are put together anew: pure red 0x0000FF becomes 0xFF0000.
    EXPECT_EQ(device_.ScreenPixel(menu->rect.left + 3, velmo.y),
              (std::uint32_t{GetRValue(hi)} << 16) | (std::uint32_t{GetGValue(hi)} << 8) |
                  GetBValue(hi));
    device_.StylusUp(velmo.x, velmo.y);
    shell_.Refresh();
    EXPECT_EQ(started_, (std::vector<std::string>{"/home/me/Velmo"}));
    EXPECT_FALSE(Menu()) << "the menu goes once an item is chosen";
    EXPECT_EQ(ProgramEvents(WM_LBUTTONDOWN), 0u) << "no tap reached the program";
}

TEST_F(StartMenu, ATapOutsideOrEscClosesItAndGoesNoFurther) {
    Write(fs::path(mine_) / "Velmo.lnk", "17#\"/home/me/Velmo.exe\"");
    struct Case {
        const char* what;
        std::function<void()> close;
    };
    const Case cases[] = {
        {"a tap on the program's window", [this] { Tap(120, 200); }},
        {"a tap on the title again", [this] { TapTitle(); }},
        {"Esc",
         [this] {
             // The whole key stroke is sent, press, character and release, because a menu that
             // closes on the press could let the character through to the program.
             device_.Key(VK_ESCAPE, true);
             device_.Type(u"\x1b");
             device_.Key(VK_ESCAPE, false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The round before ended with a tap and a key that did reach the program; left in the
        // sink, they would spoil the counts of this one.
        sink_.events.clear();
        TapTitle();
        ASSERT_TRUE(Menu());
        c.close();
        EXPECT_FALSE(Menu());
        EXPECT_TRUE(started_.empty());
        EXPECT_EQ(
            ProgramEvents(WM_LBUTTONDOWN) + ProgramEvents(WM_KEYDOWN) + ProgramEvents(WM_CHAR), 0u);
        // Closed, the program has its stylus and its keys again.
        Tap(120, 200);
        device_.Key('A', true);
        EXPECT_EQ(ProgramEvents(WM_LBUTTONDOWN), 1u);
        EXPECT_EQ(ProgramEvents(WM_KEYDOWN), 1u);
    }
}

TEST_F(StartMenu, AStrokeThatOnlyBeginsOnTheTitleOpensNothing) {
    // Row 25 is the last one above the program's window, which begins at 26; the pen then lifts
    // well inside that window.
    device_.StylusDown(30, 25);
    device_.StylusMove(150, 120);
    device_.StylusUp(150, 120);
    shell_.Refresh();
    EXPECT_FALSE(Menu());
    // The next press is the program's, as before.
    Tap(120, 200);
    // The sink was not cleared after the stroke, so a count of one also shows that the stroke sent
    // the program no press.
    EXPECT_EQ(ProgramEvents(WM_LBUTTONDOWN), 1u);
}

TEST_F(StartMenu, WithNoShortcutsItSaysItIsEmptyAndStartsNothing) {
    TapTitle();
    std::optional<ce::WindowInfo> menu = Menu();
    ASSERT_TRUE(menu);
    // Row 0 is there although no shortcut is: the menu shows a line in place of the items, and a
    // tap on it must neither start anything nor close the menu.
    const POINT row = Row(*menu, 0);
    Tap(row.x, row.y);
    EXPECT_TRUE(started_.empty());
    EXPECT_TRUE(Menu()) << "the empty row is no choice";
    Tap(120, 200);
    EXPECT_FALSE(Menu());
}

} // namespace
