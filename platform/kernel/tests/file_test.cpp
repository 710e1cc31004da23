/*
 * Runs the handheld's file calls on real files in a scratch folder and compares return values,
 * last errors and what is left on the host's disk. Open goes through the layer, while Put and
 * Contents use the standard streams, so what the layer does is judged from outside it. The last
 * error is shared state that a later call may overwrite, so it is read before the next file call.
 * Several tests run a table of cases over one folder, where a row depends on what earlier rows
 * left behind.
 */
#include "platform/kernel/file.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/testing/scratch_folder.h"
#include "platform/kernel/error.h"
#include "platform/kernel/host_path.h"

namespace {

class FileTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running. Otherwise dir would stay empty and
    // every leaf would become a path relative to the current folder.
    void SetUp() override {
        ASSERT_TRUE(scratch_.made());
        dir = scratch_.path();
    }

    // The leaf must be relative: joining an absolute path with / would discard dir and lead out of
    // the scratch folder.
    std::u16string Name(std::string_view leaf) const {
        return ce::PathFromHost((dir / std::string(leaf)).string());
    }
    HANDLE Open(std::string_view leaf, DWORD access, DWORD creation) const {
        return CreateFileW(Name(leaf).c_str(), access, FILE_SHARE_READ, nullptr, creation,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    // A file that cannot be opened also reads as "", so tests that need a file to be absent ask
    // exists() instead.
    std::string Contents(std::string_view leaf) const {
        std::ifstream in(dir / std::string(leaf), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The stream is a temporary, so the file is flushed and closed by the end of the statement and
    // the next call sees all of the text.
    void Put(std::string_view leaf, std::string_view text) const {
        std::ofstream(dir / std::string(leaf), std::ios::binary) << text;
    }

    std::filesystem::path dir;

private:
    velmo_testing::ScratchFolder scratch_{"ce-file"};
};

TEST_F(FileTest, WrittenBytesReadBack) {
    HANDLE file = Open("a.dat", GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    const std::string text = "hello, handheld";
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
    EXPECT_EQ(written, text.size());
    EXPECT_TRUE(FlushFileBuffers(file));
    ASSERT_TRUE(CloseHandle(file));

    file = Open("a.dat", GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Starts at 99 so that the check shows the call really stored a zero high half.
    DWORD high = 99;
    EXPECT_EQ(GetFileSize(file, &high), text.size());
    EXPECT_EQ(high, 0u);
    std::array<char, 64> buffer{};
    DWORD read = 0;
    // Asks for 64 bytes of a 15-byte file. A short read is a success, and only the count tells how
    // much of the buffer is valid.
    ASSERT_TRUE(ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr));
    EXPECT_EQ(std::string(buffer.data(), read), text);
    // At the end a read succeeds with nothing.
    ASSERT_TRUE(ReadFile(file, buffer.data(), 4, &read, nullptr));
    EXPECT_EQ(read, 0u);
    // Offset 7 skips "hello, ", which leaves exactly the 8 bytes of "handheld" for the next read.
    EXPECT_EQ(SetFilePointer(file, 7, nullptr, FILE_BEGIN), 7u);
    ASSERT_TRUE(ReadFile(file, buffer.data(), 8, &read, nullptr));
    EXPECT_EQ(std::string(buffer.data(), read), "handheld");
    EXPECT_TRUE(CloseHandle(file));
}

// The rows share one folder and run in order. "old" has to come through the refused CREATE_NEW
// unchanged for the later OPEN_ALWAYS row to find its contents, and rows that create a file use a
// fresh name each.
TEST_F(FileTest, CreationDispositions) {
    Put("old", "old contents");
    struct Case {
        const char* name;
        const char* leaf;
        DWORD creation;
        bool opens;
        DWORD error;
        const char* contentsAfter; // nullptr: no file
    } cases[] = {
        {"create new, none there", "fresh1", CREATE_NEW, true, ERROR_SUCCESS, ""},
        {"create new, one there", "old", CREATE_NEW, false, ERROR_FILE_EXISTS, "old contents"},
        {"create always, none there", "fresh2", CREATE_ALWAYS, true, ERROR_SUCCESS, ""},
        {"open existing, none there", "missing", OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND,
         nullptr},
        {"open always, none there", "fresh3", OPEN_ALWAYS, true, ERROR_SUCCESS, ""},
        {"open always, one there", "old", OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, "old contents"},
        {"truncate existing, none there", "missing", TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND,
         nullptr},
        {"unknown disposition", "fresh4", 9, false, ERROR_INVALID_PARAMETER, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A value no row expects, so a successful open has to set ERROR_SUCCESS itself rather than
        // leave the old error standing.
        SetLastError(12345);
        HANDLE file = Open(c.leaf, GENERIC_WRITE, c.creation);
        EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens);
        EXPECT_EQ(GetLastError(), c.error);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
        }
        // The nullptr rows prove that a refused call leaves nothing behind, for example that the
        // unknown disposition 9 does not create "fresh4".
        if (c.contentsAfter == nullptr) {
            EXPECT_FALSE(std::filesystem::exists(dir / c.leaf));
        } else {
            EXPECT_EQ(Contents(c.leaf), c.contentsAfter);
        }
    }
    // Replacing ones empty the file and say it was there.
    HANDLE file = Open("old", GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The last error is not zero although the open succeeded, so callers have to judge success by
    // the handle alone.
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    CloseHandle(file);
    EXPECT_EQ(Contents("old"), "");
    // Fills the file again. It was just emptied, so without this the truncation below would have
    // nothing to remove and the check would prove nothing.
    Put("old", "again");
    file = Open("old", GENERIC_WRITE, TRUNCATE_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    EXPECT_EQ(Contents("old"), "");
    // Truncating needs write access.
    EXPECT_EQ(Open("old", GENERIC_READ, TRUNCATE_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// A link or pipe planted where a file is made: the layer neither writes
// through the link nor waits for a reader, and leaves both as they were.
TEST_F(FileTest, NamesThatAreNotPlainFilesAreNeverWrittenThrough) {
    Put("victim", "precious");
    std::filesystem::create_symlink(dir / "victim", dir / "link");
    // The target does not exist, so a create that followed this link would make "nowhere", which
    // the loop checks for.
    std::filesystem::create_symlink(dir / "nowhere", dir / "dangling");
    // On POSIX a plain open of a pipe for writing blocks until a reader comes. None ever does
    // here, so a layer that waited would hang the test.
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    struct Case {
        const char* leaf;
        DWORD creation;
    } cases[] = {
        {"link", CREATE_ALWAYS},     {"link", OPEN_ALWAYS},     {"link", CREATE_NEW},
        {"dangling", CREATE_ALWAYS}, {"dangling", OPEN_ALWAYS}, {"dangling", CREATE_NEW},
        {"pipe", CREATE_ALWAYS},     {"pipe", OPEN_ALWAYS},     {"pipe", TRUNCATE_EXISTING},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.leaf) + " with disposition " + std::to_string(c.creation));
        HANDLE file = Open(c.leaf, GENERIC_WRITE, c.creation);
        EXPECT_EQ(file, INVALID_HANDLE_VALUE);
        // Should a handle come back after all, one byte is written through it so that the checks
        // below also show whether the victim was reached.
        if (file != INVALID_HANDLE_VALUE) {
            WriteFile(file, "x", 1, nullptr, nullptr);
            CloseHandle(file);
        }
        // Checked after each row rather than once at the end, so the trace names the file and
        // disposition that did the damage.
        EXPECT_EQ(Contents("victim"), "precious");
        EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));
        // is_symlink looks at the link itself without following it, so a link replaced by a plain
        // file would be noticed.
        EXPECT_TRUE(std::filesystem::is_symlink(dir / "link"));
        EXPECT_TRUE(std::filesystem::is_fifo(dir / "pipe"));
    }
    // Reading what a name leads to is as before, and a pipe opens without
    // waiting for a writer and reads as empty.
    HANDLE file = Open("link", GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    file = Open("pipe", GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileSize(file, nullptr), 0u);
    CloseHandle(file);
}

TEST_F(FileTest, FailuresSayWhy) {
    // A plain file used as a folder in "plain/file". The layer is to report it like a missing
    // folder, with ERROR_PATH_NOT_FOUND.
    Put("plain", "x");
    std::filesystem::create_directory(dir / "folder");
    struct Case {
        const char* name;
        std::string leaf;
        DWORD access;
        DWORD creation;
        DWORD error;
    } cases[] = {
        {"missing folder", "nowhere/file", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {"create in a missing folder", "nowhere/file", GENERIC_WRITE, CREATE_ALWAYS,
         ERROR_PATH_NOT_FOUND},
        {"folder that is a file", "plain/file", GENERIC_WRITE, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
        {"a folder read as a file", "folder", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {"a folder written as a file", "folder", GENERIC_WRITE, CREATE_ALWAYS, ERROR_ACCESS_DENIED},
        {"name too long", std::string(300, 'n'), GENERIC_WRITE, CREATE_ALWAYS,
         ERROR_FILENAME_EXCED_RANGE},
    };
    // A missing folder on the way gives ERROR_PATH_NOT_FOUND, unlike a missing last name, which
    // gives ERROR_FILE_NOT_FOUND in the dispositions test. The 300-character leaf exceeds the 255
    // bytes that common host file systems allow for one name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Open(c.leaf, c.access, c.creation), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.error);
    }
    // A null name and an empty one fail differently: the first is a bad parameter, the second a
    // path that is not found.
    EXPECT_EQ(CreateFileW(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(CreateFileW(u"", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(FileTest, HandlesDoOnlyWhatTheyWereOpenedFor) {
    Put("data", "abc");
    HANDLE reader = Open("data", GENERIC_READ, OPEN_EXISTING);
    // Both handles are open on the same file at once, so each refusal below comes from the
    // handle's own access and not from the file.
    HANDLE writer = Open("data", GENERIC_WRITE, OPEN_EXISTING);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    char c = 'z';
    // Starts at 7 so that the check after the refused write shows the count was reset to 0.
    DWORD n = 7;
    EXPECT_FALSE(WriteFile(reader, &c, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(n, 0u);
    EXPECT_FALSE(ReadFile(writer, &c, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(CloseHandle(reader));
    EXPECT_TRUE(CloseHandle(writer));
    // A closed handle is gone for every call.
    EXPECT_FALSE(CloseHandle(reader));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // No file is opened after the two closes, so the old handle value cannot have been given out
    // again and must be refused.
    EXPECT_FALSE(ReadFile(reader, &c, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // INVALID_FILE_SIZE could also be the low half of a very large size, so the last error is what
    // settles that this is a failure.
    EXPECT_EQ(GetFileSize(reader, nullptr), INVALID_FILE_SIZE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(FlushFileBuffers(INVALID_HANDLE_VALUE));
    EXPECT_FALSE(CloseHandle(nullptr));
    EXPECT_EQ(Contents("data"), "abc");
}

TEST_F(FileTest, FullDeviceReportsDiskFull) {
    if (access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "no /dev/full";
    }
    // /dev/full is a Linux device that opens normally and refuses each write for lack of space, so
    // the failure is expected from WriteFile and not from here.
    HANDLE file = CreateFileW(u"/dev/full", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const char text[] = "settings";
    // Starts at 1 so that a failed write is seen to store 0.
    DWORD written = 1;
    EXPECT_FALSE(WriteFile(file, text, sizeof text, &written, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    EXPECT_EQ(written, 0u);
    CloseHandle(file);
}

TEST_F(FileTest, ReadOnlyAttributeMakesAReadOnlyFile) {
    // Creating a read-only file while asking for write access must still give a handle: the
    // attribute describes the file that is left, not this open.
    HANDLE file = CreateFileW(Name("locked").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_READONLY, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    struct stat st {};
    ASSERT_EQ(stat((dir / "locked").c_str(), &st), 0);
    // 0222 covers the write bits of owner, group and others. A usual umask clears the last two by
    // itself, so the owner's bit is the telling one.
    EXPECT_EQ(st.st_mode & 0222, 0u);
    // The comparison is exact: a read-only file reports this one attribute with no other bit
    // beside it, and the folder below likewise.
    EXPECT_EQ(GetFileAttributesW(Name("locked").c_str()), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(GetFileAttributesW(ce::PathFromHost(dir.string()).c_str()), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesW(Name("missing").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// The steps build on each other: the text "1" travels from "one" over "two" to "three", which is
// then deleted. Reordering them changes which names exist.
TEST_F(FileTest, DeleteAndMove) {
    Put("one", "1");
    Put("two", "2");
    EXPECT_FALSE(MoveFileW(Name("one").c_str(), Name("two").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // The refused move must leave the target as it was; the one with MOVEFILE_REPLACE_EXISTING
    // then overwrites it.
    EXPECT_EQ(Contents("two"), "2");
    EXPECT_TRUE(MoveFileExW(Name("one").c_str(), Name("two").c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    EXPECT_EQ(Contents("two"), "1");
    EXPECT_FALSE(std::filesystem::exists(dir / "one"));
    EXPECT_TRUE(MoveFileW(Name("two").c_str(), Name("three").c_str()));
    EXPECT_EQ(Contents("three"), "1");
    EXPECT_FALSE(MoveFileW(Name("missing").c_str(), Name("four").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    EXPECT_TRUE(DeleteFileW(Name("three").c_str()));
    EXPECT_FALSE(std::filesystem::exists(dir / "three"));
    EXPECT_FALSE(DeleteFileW(Name("three").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    EXPECT_TRUE(CreateDirectoryW(Name("sub").c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryW(Name("sub").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // Deleting a folder as a file is denied and must leave it in place, since RemoveDirectoryW
    // needs it two steps later.
    EXPECT_FALSE(DeleteFileW(Name("sub").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(RemoveDirectoryW(Name("sub").c_str()));
    EXPECT_FALSE(std::filesystem::exists(dir / "sub"));
}

TEST_F(FileTest, NamesAreUtf16OnTheWayInAndUtf8OnTheHost) {
    // The three characters beyond ASCII take two, three and four bytes in UTF-8. The last is a
    // surrogate pair in UTF-16.
    const std::u16string leaf = u"K\u00e4se \u20ac \U0001F600.dat";
    // Built by hand because Name converts from host bytes, and this leaf has to enter the layer as
    // UTF-16.
    const std::u16string name = ce::PathFromHost(dir.string()) + u"/" + leaf;
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    // Compared with spelled-out bytes, so an error made alike in both directions of the conversion
    // could not cancel itself out.
    EXPECT_TRUE(std::filesystem::exists(dir / "K\xC3\xA4se \xE2\x82\xAC \xF0\x9F\x98\x80.dat"));
}

} // namespace
