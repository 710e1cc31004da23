// The startup shortcut's bytes and its file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/testing/scratch_folder.h"
#include "device/core/testing/test_device.h"
#include "platform/kernel/host_path.h"
#include "platform/shell/shell_folder.h"
#include "settings_ui/startup_shortcut.h"

namespace {

// The tests fix the shortcut's exact text, the place of its file, and how that file is written,
// recognised and deleted. The text is 17# and the quoted path of the executable, formed by adding
// the file name straight to the program folder, so the folder must end in its separator. The file
// tests work in a scratch folder and use two forms of one path: the host's for looking at the
// file, the converted one for the calls. Narrow makes one char of each code unit, so it suits
// ASCII paths only.
std::string Narrow(std::u16string_view text) {
    return {text.begin(), text.end()};
}

TEST(LocateStartupShortcut, ShortcutPathIsInTheStartupFolderWhichIsMade) {
    const char* root = std::getenv("CE_DEVICE_ROOT");
    ASSERT_NE(root, nullptr);
    // Removing the folder first means that finding it afterwards proves the call made it.
    std::filesystem::remove_all(std::filesystem::path(root) / "Windows");
    AppSettings settings;
    {
        // On a device of the test's own, whose root is the environment's. The
        // root resolver the call installs asks that device: it goes with it.
        device::testing::TestDevice dev;
        ce::DeviceRootResolver before = ce::SetDeviceRootResolver({});
        LocateStartupShortcut(settings);
        // The earlier resolver must be back before this scope ends, or later path lookups would
        // ask a destroyed device.
        ce::SetDeviceRootResolver(std::move(before));
    }
    const std::string expected = std::string(root) + "/Windows/StartUp/Velmo.lnk";
    EXPECT_EQ(Narrow(FieldText(settings.StartupShortcutPath)), expected);
    EXPECT_TRUE(std::filesystem::is_directory(std::string(root) + "/Windows/StartUp"));
}

TEST(StartupShortcut, HoldsTheCountTheQuotedExecutableAndNothingElse) {
    const std::string bytes = StartupShortcutBytes(u"\\Windows\\");
    const unsigned char expected[] = {0x31, 0x37, 0x23, 0x22, 0x5C, 0x57, 0x69, 0x6E,
                                      0x64, 0x6F, 0x77, 0x73, 0x5C, 0x56, 0x65, 0x6C,
                                      0x6D, 0x6F, 0x2E, 0x65, 0x78, 0x65, 0x22};
    // The size is asserted first so that the loop cannot run past expected; it also catches a
    // trailing newline or terminator.
    ASSERT_EQ(bytes.size(), sizeof expected);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        EXPECT_EQ(static_cast<unsigned char>(bytes[i]), expected[i]) << "byte " << i;
}

TEST(StartupShortcut, TheCountStaysSeventeenAndTheFolderIsWrittenInUtf8) {
    // The folder has 112 characters, and with the file name the path has 121, yet the number in
    // front stays 17. It is not computed from the path's length.
    const std::u16string longDir = u"/" + std::u16string(110, u'a') + u"/";
    EXPECT_EQ(StartupShortcutBytes(longDir),
              "17#\"" + std::string(1, '/') + std::string(110, 'a') + "/Velmo.exe\"");
    // The device reads the path as the host does: a folder beyond Latin-1
    // comes back whole, not cut to one byte a character.
    EXPECT_EQ(StartupShortcutBytes(u"/p_\u00e4_\u00f6_\u7a7a_\u20ac/"),
              std::string("17#\"/p_\xc3\xa4_\xc3\xb6_\xe7\xa9\xba_\xe2\x82\xac/Velmo.exe\""));
}

class ShortcutFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.made());
        dir = scratch_.path();
        path = ce::PathFromHost((dir / "Velmo.lnk").string());
    }

    // A missing file reads as an empty string, because the stream fails to open and the iterator
    // is at its end at once.
    std::string Contents() const {
        std::ifstream in(dir / "Velmo.lnk", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path dir;
    std::u16string path;

private:
    velmo_testing::ScratchFolder scratch_{"startup-shortcut"};
};

TEST_F(ShortcutFile, IsWrittenReplacedAndDeleted) {
    EXPECT_FALSE(StartupShortcutRegistered(path, u"/opt/velmo/"));
    {
        std::ofstream old(dir / "Velmo.lnk", std::ios::binary);
        // The old content is longer than the 25 bytes that replace it. A write that did not
        // shorten the file would leave 175 of these characters behind, which the comparison of
        // Contents would show.
        old << std::string(200, 'x');
    }
    EXPECT_FALSE(StartupShortcutRegistered(path, u"/opt/velmo/"));
    ASSERT_TRUE(WriteStartupShortcut(path, u"/opt/velmo/"));
    EXPECT_TRUE(StartupShortcutRegistered(path, u"/opt/velmo/"));
    EXPECT_EQ(Contents(), "17#\"/opt/velmo/Velmo.exe\"");
    DeleteStartupShortcut(path);
    EXPECT_FALSE(StartupShortcutRegistered(path, u"/opt/velmo/"));
    EXPECT_FALSE(std::filesystem::exists(dir / "Velmo.lnk"));
    DeleteStartupShortcut(path); // deleting a missing file reports nothing
}

TEST_F(ShortcutFile, IsRegisteredOnlyForTheFolderItNamesAsItWasWritten) {
    const std::u16string folder = u"/p_\u00e4_\u00f6_\u7a7a_\u20ac/";
    ASSERT_TRUE(WriteStartupShortcut(path, folder));
    EXPECT_TRUE(StartupShortcutRegistered(path, folder));
    EXPECT_FALSE(StartupShortcutRegistered(path, u"/opt/velmo/")) << "another copy's shortcut";
    // This folder is the written one without its last part, so a match that skipped characters it
    // could not convert would be caught.
    EXPECT_FALSE(StartupShortcutRegistered(path, u"/p_\u00e4_\u00f6_/"));
    {
        // One byte a code unit, as the shortcut used to be written.
        std::ofstream old(dir / "Velmo.lnk", std::ios::binary | std::ios::trunc);
        // Here U+20AC has shrunk to the single byte AC, while the proper text holds three bytes
        // for it, so the comparison must fail.
        old << "17#\"/p_\xe4_\xf6_\x7a_\xac/Velmo.exe\"";
    }
    EXPECT_FALSE(StartupShortcutRegistered(path, folder)) << "a shortcut the device cannot run";
}

TEST_F(ShortcutFile, ALinkPlantedAtItsNameIsReplacedNotWrittenThrough) {
    {
        std::ofstream victim(dir / "victim", std::ios::binary);
        victim << "keep";
    }
    // Opening the link's name for writing would normally follow it and overwrite victim. The write
    // must leave an ordinary file under the name and keep the link's target unchanged.
    std::filesystem::create_symlink(dir / "victim", dir / "Velmo.lnk");
    ASSERT_TRUE(WriteStartupShortcut(path, u"/opt/velmo/"));
    EXPECT_FALSE(std::filesystem::is_symlink(dir / "Velmo.lnk"));
    EXPECT_EQ(Contents(), "17#\"/opt/velmo/Velmo.exe\"");
    std::ifstream victim(dir / "victim", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "keep");
}

TEST_F(ShortcutFile, AFolderThatIsMissingMakesTheWriteFail) {
    // The parent folder is absent and the write does not create it, unlike LocateStartupShortcut,
    // which makes the StartUp folder.
    const std::u16string nowhere = ce::PathFromHost((dir / "missing" / "Velmo.lnk").string());
    EXPECT_FALSE(WriteStartupShortcut(nowhere, u"/opt/velmo/"));
    EXPECT_FALSE(StartupShortcutRegistered(nowhere, u"/opt/velmo/"));
}

} // namespace
