// A write that cannot finish shows the system error and leaves the file that
// was there byte for byte.

#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/kernel/error.h"
#include "settings_test_support.h"

namespace settings_test {
namespace {

std::u16string SystemText(DWORD code) {
    LPWSTR text = nullptr;
    if (FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                           FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr) == 0) {
        return u"";
    }
    std::u16string result(text);
    LocalFree(text);
    return result;
}

// What the child of an isolated test reports.
constexpr int ChildPassed = 0;
constexpr int ChildSkipped = 77;

class WriterFailureTest : public SettingsFileTest {
protected:
    void SetUp() override {
        SettingsFileTest::SetUp();
        previous = std::make_unique<Program>();
        previous->Type("4*4=");
        next = std::make_unique<Program>();
        CurrencyRecord row;
        SetField(row.Country, std::u16string(CountrySize - 1, u'k'));
        SetField(row.Currency, std::u16string(CurrencyNameSize - 1, u'n'));
        SetField(row.Symbol, u"KKK");
        row.Rate = 3.25;
        while (next->settings.Append(row)) {
        }
        next->settings.TaxRate = 19.0;
        next->Type("12345");
    }

    // The previous program's file is in place, and its bytes are kept.
    void WritePreviousFile() {
        ASSERT_TRUE(previous->Save(path));
        previousBytes = ReadBytes(path);
        ASSERT_FALSE(previousBytes.empty());
        boxes.clear();
    }

    // One box titled "Error" with the information icon and the system's text for code.
    void ExpectErrorBox(DWORD code) {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, u"Error");
        EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONINFORMATION);
        EXPECT_EQ(Narrow(boxes[0].text), Narrow(SystemText(code)));
        EXPECT_FALSE(boxes[0].text.empty());
    }

    // A scratch file of the writer's: the settings file's name, ".new-" and a random part.
    bool ScratchLeft() const {
        const std::string prefix = path.filename().string() + ".new-";
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            if (e.path().filename().string().starts_with(prefix)) {
                return true;
            }
        }
        return false;
    }

    std::unique_ptr<Program> previous;
    std::unique_ptr<Program> next;
    std::vector<unsigned char> previousBytes;
};

TEST_F(WriterFailureTest, FolderThatIsARegularFile) {
    WriteBytes(dir / "plain", {'x'});
    auto* program = next.get();
    EXPECT_FALSE(SaveSettingsFile(program->settings, program->exchanger, false, program->engine,
                                  Wide((dir / "plain" / "calcSettings.dat").string())));
    ExpectErrorBox(ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(ReadBytes(dir / "plain"), std::vector<unsigned char>{'x'});
}

TEST_F(WriterFailureTest, FolderThatWasRemoved) {
    std::filesystem::create_directory(dir / "gone");
    std::filesystem::remove(dir / "gone");
    EXPECT_FALSE(SaveSettingsFile(next->settings, next->exchanger, false, next->engine,
                                  Wide((dir / "gone" / "calcSettings.dat").string())));
    ExpectErrorBox(ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(std::filesystem::exists(dir / "gone"));
}

TEST_F(WriterFailureTest, FileNameTakenByAFolder) {
    std::filesystem::create_directory(path);
    EXPECT_FALSE(next->Save(path));
    ExpectErrorBox(ERROR_ACCESS_DENIED);
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_FALSE(ScratchLeft());
}

TEST_F(WriterFailureTest, StorageFullAtAnyPointKeepsThePreviousFile) {
    WritePreviousFile();
    ASSERT_TRUE(next->Save(dir / "full size"));
    const auto fullSize = std::filesystem::file_size(dir / "full size");
    ASSERT_GT(fullSize, previousBytes.size());

    // The host refuses to let a file grow past the limit, as a full card would.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    for (rlim_t limit = 0; limit < fullSize; limit += limit < 200 ? 1 : 97) {
        boxes.clear();
        rlimit small = saved;
        small.rlim_cur = limit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool saved_ok = next->Save(path);
        setrlimit(RLIMIT_FSIZE, &saved);
        SCOPED_TRACE("room for " + std::to_string(limit) + " bytes");
        EXPECT_FALSE(saved_ok);
        ExpectErrorBox(ERROR_FILE_TOO_LARGE);
        EXPECT_TRUE(ReadBytes(path) == previousBytes);
        EXPECT_FALSE(ScratchLeft());
        if (HasFailure()) {
            break;
        }
    }
    std::signal(SIGXFSZ, oldHandler);

    // With room again the new file goes in whole.
    boxes.clear();
    ASSERT_TRUE(next->Save(path));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(ReadBytes(path), ReadBytes(dir / "full size"));
}

// Runs body in a child with a mount namespace of its own, where it may mount
// file systems over the scratch folder; ChildSkipped when the host does not
// allow that.
int RunWithOwnMounts(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            _exit(ChildSkipped);
        }
        _exit(body());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

TEST_F(WriterFailureTest, FullDiskKeepsThePreviousFile) {
    const int result = RunWithOwnMounts([this]() -> int {
        if (mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0) {
            return ChildSkipped;
        }
        WritePreviousFile();
        // Fill the disk, then give back one page: the new file starts and
        // cannot finish.
        const int fill = open((dir / "filler").c_str(), O_WRONLY | O_CREAT, 0600);
        std::vector<char> block(4096, 'f');
        off_t filled = 0;
        while (write(fill, block.data(), block.size()) == static_cast<ssize_t>(block.size())) {
            filled += static_cast<off_t>(block.size());
        }
        if (ftruncate(fill, filled - 4096) != 0) {
            return 10;
        }
        close(fill);
        if (next->Save(path)) {
            return 11;
        }
        if (boxes.size() != 1 || boxes[0].text != SystemText(ERROR_DISK_FULL) ||
            boxes[0].caption != u"Error") {
            return 12;
        }
        if (ReadBytes(path) != previousBytes) {
            return 13;
        }
        if (ScratchLeft()) {
            return 14;
        }
        return ChildPassed;
    });
    if (result == ChildSkipped) {
        GTEST_SKIP() << "no mount namespace of our own to make a small disk in";
    }
    EXPECT_EQ(result, ChildPassed)
        << "10 setup, 11 saved, 12 box, 13 previous file changed, 14 scratch left";
}

TEST_F(WriterFailureTest, FolderThatCannotBeWrittenKeepsThePreviousFile) {
    WritePreviousFile();
    if (geteuid() != 0) {
        // Without the rights to mount, the folder's permissions do it.
        ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
        EXPECT_FALSE(next->Save(path));
        chmod(dir.c_str(), 0700);
        ExpectErrorBox(ERROR_ACCESS_DENIED);
        EXPECT_TRUE(ReadBytes(path) == previousBytes);
        return;
    }
    // Permissions do not stop the superuser; a read-only mount does.
    const int result = RunWithOwnMounts([this]() -> int {
        if (mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            mount(nullptr, dir.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            return ChildSkipped;
        }
        if (next->Save(path)) {
            return 11;
        }
        if (boxes.size() != 1 || boxes[0].text != SystemText(ERROR_WRITE_PROTECT) ||
            boxes[0].caption != u"Error") {
            return 12;
        }
        if (ReadBytes(path) != previousBytes) {
            return 13;
        }
        return ChildPassed;
    });
    if (result == ChildSkipped) {
        GTEST_SKIP() << "no mount namespace of our own to make the folder read-only in";
    }
    EXPECT_EQ(result, ChildPassed) << "11 saved, 12 box, 13 previous file changed";
}

TEST_F(WriterFailureTest, SuccessfulSaveReplacesTheFileAndLeavesNoScratch) {
    WritePreviousFile();
    ASSERT_TRUE(next->Save(path));
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(ScratchLeft());
    auto read = std::make_unique<Program>();
    read->Load(path);
    ExpectSameState(*next, *read);
    // A scratch file left by an earlier break does not get in the way.
    WriteBytes(path.string() + ".new", {'o', 'l', 'd'});
    ASSERT_TRUE(previous->Save(path));
    EXPECT_EQ(ReadBytes(path), previousBytes);
    EXPECT_FALSE(ScratchLeft());
}

using SystemErrorTest = SettingsFileTest;

TEST_F(SystemErrorTest, ShowsTheTextOfTheCodeOrOfTheLastError) {
    ShowSystemError(ERROR_DISK_FULL);
    SetLastError(ERROR_ACCESS_DENIED);
    ShowSystemError(0);
    ShowSystemError(0x7654321);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(Narrow(boxes[0].text), "There is not enough room on the storage.");
    EXPECT_EQ(Narrow(boxes[1].text), "Access to the file or folder was refused.");
    EXPECT_EQ(Narrow(boxes[2].text), "System error 124076833.");
    for (const auto& box : boxes) {
        EXPECT_EQ(box.caption, u"Error");
        EXPECT_EQ(box.type, MB_OK | MB_ICONINFORMATION);
    }
}

} // namespace
} // namespace settings_test
