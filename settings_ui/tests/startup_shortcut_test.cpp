// The startup shortcut's bytes and its file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/kernel/host_path.h"
#include "settings_ui/startup_shortcut.h"

namespace {

TEST(StartupShortcut, HoldsTheCountTheQuotedExecutableAndNothingElse)
{
    const std::string bytes = StartupShortcutBytes(u"\\Windows\\");
    const unsigned char expected[] = {0x31, 0x37, 0x23, 0x22, 0x5C, 0x57, 0x69, 0x6E, 0x64, 0x6F, 0x77, 0x73,
                                      0x5C, 0x56, 0x65, 0x6C, 0x6D, 0x6F, 0x2E, 0x65, 0x78, 0x65, 0x22};
    // The loop indexes expected by the length of bytes, so a wrong length must end the test first.
    // The array has no closing zero, so a terminator in the output fails here.
    ASSERT_EQ(bytes.size(), sizeof expected);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        EXPECT_EQ(static_cast<unsigned char>(bytes[i]), expected[i]) << "byte " << i;
}

TEST(StartupShortcut, TheCountStaysSeventeenAndEachCodeUnitKeepsItsLowByte)
{
    // The directory is 112 characters long and brings its own closing separator; the file name is
    // appended directly, and the number in front is still 17.
    const std::u16string longDir = u"/" + std::u16string(110, u'a') + u"/";
    EXPECT_EQ(StartupShortcutBytes(longDir), "17#\"" + std::string(1, '/') + std::string(110, 'a') + "/Velmo.exe\"");
    // U+0141 and U+00E9: no code page, only the low byte.
    EXPECT_EQ(StartupShortcutBytes(u"/\u0141\u00e9/"), std::string("17#\"/\x41\xe9/Velmo.exe\""));
}

class ShortcutFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "startup-shortcut-XXXXXX").string();
        // mkdtemp writes the final name over the X's in pattern, so dir can be set only
        // afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        path = ce::PathFromHost((dir / "Velmo.lnk").string());
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string Contents() const
    {
        std::ifstream in(dir / "Velmo.lnk", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path dir;
    std::u16string path;
};

TEST_F(ShortcutFile, IsWrittenReplacedAndDeleted)
{
    EXPECT_FALSE(StartupShortcutPresent(path));
    {
        std::ofstream old(dir / "Velmo.lnk", std::ios::binary);
        // 200 bytes are far more than the 25 written next, so a write that did not truncate would
        // leave x's behind. The inner scope closes the stream first.
        old << std::string(200, 'x');
    }
    ASSERT_TRUE(WriteStartupShortcut(path, u"/opt/velmo/"));
    EXPECT_TRUE(StartupShortcutPresent(path));
    EXPECT_EQ(Contents(), "17#\"/opt/velmo/Velmo.exe\"");
    DeleteStartupShortcut(path);
    EXPECT_FALSE(StartupShortcutPresent(path));
    // Asks the host file system directly, independent of StartupShortcutPresent.
    EXPECT_FALSE(std::filesystem::exists(dir / "Velmo.lnk"));
    DeleteStartupShortcut(path);  // deleting a missing file reports nothing
}

TEST_F(ShortcutFile, AFolderThatIsMissingMakesTheWriteFail)
{
    // The parent folder is never made, and the write must not create it.
    const std::u16string nowhere = ce::PathFromHost((dir / "missing" / "Velmo.lnk").string());
    EXPECT_FALSE(WriteStartupShortcut(nowhere, u"/opt/velmo/"));
    EXPECT_FALSE(StartupShortcutPresent(nowhere));
}

} // namespace
