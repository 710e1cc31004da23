// Names planted in the settings folder: a link where the scratch file or the
// settings file goes, a pipe in the settings file's place. A save replaces
// the name with a plain file of its own and writes nothing anywhere else; a
// load of something that is not a plain file changes nothing and never waits.

#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

#include "settings_test_support.h"

namespace settings_test {
namespace {

namespace fs = std::filesystem;

class PlantedNamesTest : public SettingsFileTest {
protected:
    void SetUp() override {
        SettingsFileTest::SetUp();
        fs::create_directory(dir / "elsewhere");
        victim = dir / "elsewhere" / "victim";
        WriteBytes(victim, {'k', 'e', 'e', 'p'});
        program.Type("31337");
        program.settings.TaxRate = 7.5;
    }

    // The save went to a plain file at the settings file's name, and reads back whole.
    void ExpectSavedInPlace() {
        EXPECT_TRUE(boxes.empty());
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
        Program read;
        read.Load(path);
        ExpectSameState(program, read);
    }

    Program program;
    fs::path victim;
};

TEST_F(PlantedNamesTest, ASaveNeverWritesThroughALinkBesideOrAtTheFile) {
    struct Case {
        const char* name;
        fs::path planted;
        fs::path to;
    } cases[] = {
        {"link at the old scratch name, to a file", path.string() + ".new", victim},
        {"link at the old scratch name, to nothing", path.string() + ".new",
         dir / "elsewhere" / "made"},
        {"the settings file itself a link", path, victim},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(path);
        fs::remove(path.string() + ".new");
        fs::create_symlink(c.to, c.planted);
        boxes.clear();
        EXPECT_TRUE(program.Save(path));
        ExpectSavedInPlace();
        EXPECT_EQ(ReadBytes(victim), (std::vector<unsigned char>{'k', 'e', 'e', 'p'}));
        EXPECT_FALSE(fs::exists(dir / "elsewhere" / "made"));
        std::vector<fs::path> left;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path() != path && e.path() != c.planted && e.path() != dir / "elsewhere")
                left.push_back(e.path());
        EXPECT_TRUE(left.empty()) << "scratch left: " << (left.empty() ? "" : left[0].string());
    }
}

TEST_F(PlantedNamesTest, APipeAtTheFileReadsAsMissingAndASaveReplacesIt) {
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    auto loading = std::async(std::launch::async, [this] {
        Program read;
        read.settings.TaxRate = 1.25;
        read.Load(path);
        return read.settings.TaxRate;
    });
    if (loading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Let the stuck open go, so the test can end and say so.
        const int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK);
        loading.wait();
        if (writer >= 0)
            close(writer);
        FAIL() << "loading a pipe waited for a writer";
    }
    EXPECT_EQ(loading.get(), 1.25) << "nothing read from a pipe";
    EXPECT_TRUE(boxes.empty());

    EXPECT_TRUE(program.Save(path));
    ExpectSavedInPlace();
}

} // namespace
} // namespace settings_test
