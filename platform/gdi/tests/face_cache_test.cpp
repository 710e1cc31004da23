/*
 * Exercises the font face cache from its text format up to whole program starts. The format tests
 * take the contents built by Sample(), turn them into text and back, and damage that text one edit
 * at a time. The stamp test changes files and an environment variable under recorded contents and
 * expects them to go stale. The file tests check permissions, links and shared folders inside a
 * TempFolder. The last test draws in separate processes that share one cache folder, so each start
 * depends on what the one before left there.
 */
#include "platform/gdi/face_cache.h"

#include "gdi_test_canvas.h"
#include "platform/gdi/text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer with a macro and Clang through __has_feature. The second test is
// nested because a compiler without __has_feature could not parse the call on the same line as the
// check for it.
#define FACE_CACHE_TEST_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FACE_CACHE_TEST_LEAK_CHECKED 1
#endif
#endif

namespace {

namespace fs = std::filesystem;
#ifdef FACE_CACHE_TEST_LEAK_CHECKED
// Under the leak checker fontconfig stays loaded after its lookups (the
// checker names what it loses by its library).
constexpr bool kFontconfigStaysAfterALookup = true;
#else
// In an ordinary build the last test expects fontconfig to be gone from the process's memory map
// once its lookups are done.
constexpr bool kFontconfigStaysAfterALookup = false;
#endif
using namespace ce::face_cache;

// Owns a fresh folder for one test and removes it with everything in it when the test leaves its
// scope, also when an ASSERT returns early.
struct TempFolder {
    fs::path path;
    TempFolder() {
        // mkdtemp writes the chosen name over the six X's, so this has to be a writable array and
        // not a pointer to a literal.
        char name[] = "/tmp/face-cache-test-XXXXXX";
        path = ::mkdtemp(name);
    }
    ~TempFolder() {
        // The overload with an error code does not throw on a failed removal; an exception leaving
        // a destructor would end the whole test run.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Reads to the end of the stream without asking for a size first, which also suits
// /proc/self/maps. A file that cannot be opened gives an empty string.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const fs::path& p, const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the text is in the file when
    // the function returns. Earlier content is cut away.
    std::ofstream(p, std::ios::binary) << text;
}

// One entry of each kind, with the awkward values among them: an unset variable, a file that is
// absent, negative numbers, a glyph whose bits do not fill whole bytes and a glyph with no pixels
// at all.
Contents Sample() {
    Contents c;
    c.environment = {{"HOME", std::string("/home/someone")}, {"FONTCONFIG_FILE", std::nullopt}};
    c.stamps = {{"/etc/fonts/fonts.conf", true, 1675203848000000123LL, 2940},
                {"/nowhere", false, 0, 0}};
    c.matches = {{"tahoma", true, false, "/usr/share/fonts/tahomabd.ttf", 0, "Tahoma"}};
    FaceRecord r;
    r.family = "tahoma";
    r.bold = true;
    r.height = -12;
    r.file = "/usr/share/fonts/tahomabd.ttf";
    r.hasFace = true;
    r.faceFamily = "Tahoma";
    r.pixelSize = 12;
    r.ascent = 12;
    r.descent = 3;
    r.syntheticItalic = true;
    ce::Glyph g;
    g.left = -1;
    g.top = 9;
    g.width = 3;
    g.rows = 3; // nine bits: the last byte is partly padding
    g.advance = 4;
    // Packed from the high bit down, the first eight make 10101011, or ab, and the ninth makes
    // 10000000, or 80. The damaged lines further down rely on this glyph being written as ab80.
    g.bits = {1, 0, 1, 0, 1, 0, 1, 1, 1};
    r.glyphs.push_back({U'x', g});
    r.glyphs.push_back({U'\u20AC', ce::Glyph{}});
    c.faces.push_back(r);
    return c;
}

TEST(FaceCacheFormat, WhatIsWrittenReadsBackTheSame) {
    const Contents c = Sample();
    const std::string text = Serialize(c);
    // Serialize answers with an empty string when it refuses, so this must hold before parsing
    // says anything.
    ASSERT_FALSE(text.empty());
    auto back = Parse(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->environment, c.environment);
    EXPECT_EQ(back->stamps, c.stamps);
    ASSERT_EQ(back->matches.size(), 1u);
    EXPECT_EQ(back->matches[0].file, c.matches[0].file);
    EXPECT_TRUE(back->matches[0].bold);
    ASSERT_EQ(back->faces.size(), 1u);
    const FaceRecord& r = back->faces[0];
    EXPECT_EQ(r.height, -12);
    EXPECT_EQ(r.descent, 3);
    EXPECT_TRUE(r.syntheticItalic);
    EXPECT_FALSE(r.syntheticBold);
    ASSERT_EQ(r.glyphs.size(), 2u);
    EXPECT_EQ(r.glyphs[0].c, U'x');
    EXPECT_EQ(r.glyphs[0].glyph.left, -1);
    EXPECT_EQ(r.glyphs[0].glyph.bits, c.faces[0].glyphs[0].glyph.bits);
    EXPECT_EQ(r.glyphs[1].c, U'\u20AC');
    EXPECT_TRUE(r.glyphs[1].glyph.bits.empty());
}

// Tabs separate the fields and line breaks the records, so such a name could not be read back as
// one field. The whole text is refused, not just the face that carries the name.
TEST(FaceCacheFormat, ANameWithATabOrALineBreakIsNotWritten) {
    for (const char* file : {"/fonts/a\tb.ttf", "/fonts/a\nb.ttf"}) {
        Contents c = Sample();
        c.faces[0].file = file;
        EXPECT_EQ(Serialize(c), "") << file;
    }
}

// Each case makes one change to a text that parses, so a refusal can be traced to that change.
TEST(FaceCacheFormat, ADamagedFileIsRefusedWhole) {
    const std::string good = Serialize(Sample());
    // Characters are written as decimal code points: 120 is the 'x' of the sample. After it come
    // left, top, width, rows, advance and the bits.
    const std::size_t glyph = good.find("glyph\t120\t");
    ASSERT_NE(glyph, std::string::npos);
    const std::string glyphLine = good.substr(glyph, good.find('\n', glyph) - glyph);
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        // If the wanted text is not there, find gives npos and replace throws. A change of format
        // therefore fails the test loudly instead of leaving a case undamaged.
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    // In the glyph cases, ab alone holds eight bits where 3 x 3 pixels need nine, and 1114112 is
    // 0x110000, one past the last Unicode character.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"another header", replaced("velmo-faces 1", "velmo-faces 2")},
        {"cut short before its end", good.substr(0, good.size() - 4)},
        {"cut in a line", good.substr(0, glyph + 12)},
        {"no end line", replaced("end\n", "")},
        {"more after the end", good + "match\ttahoma\t0\t0\t0\tTahoma\t/f.ttf\n"},
        {"an unknown line", replaced("end\n", "size\t12\nend\n")},
        {"a flag that is not 0 or 1", replaced("match\ttahoma\t1", "match\ttahoma\t2")},
        {"a number that is not one", replaced("\t-12\t", "\t-1x2\t")},
        {"a glyph of negative width", replaced(glyphLine, "glyph\t120\t-1\t9\t-3\t3\t4\tab80")},
        {"bits that do not fill the glyph", replaced(glyphLine, "glyph\t120\t-1\t9\t3\t3\t4\tab")},
        {"bits that are not hexadecimal", replaced(glyphLine, "glyph\t120\t-1\t9\t3\t3\t4\tzz80")},
        {"a glyph before any face", replaced("match\t", "glyph\t65\t0\t0\t0\t0\t5\t\nmatch\t")},
        {"a character past Unicode", replaced("glyph\t120\t", "glyph\t1114112\t")},
    };
    // Without this, a parser that refused everything would pass all the cases below.
    ASSERT_TRUE(Parse(good));
    for (const auto& c : cases)
        EXPECT_FALSE(Parse(c.text)) << c.what;
}

TEST(FaceCacheStamps, AnyChangeToWhatTheAnswersCameFromMakesTheFileStale) {
    TempFolder t;
    const fs::path conf = t.path / "fonts.conf";
    WriteAll(conf, "<fontconfig/>");
    Contents c;
    c.environment = CurrentEnvironment();
    // A file that does not exist is stamped too, as absent, so that its later appearance can be
    // noticed.
    c.stamps = {StampOf(conf.string()), StampOf((t.path / "later.conf").string())};
    ASSERT_TRUE(c.stamps[0].present);
    ASSERT_FALSE(c.stamps[1].present);
    EXPECT_TRUE(StillValid(c));

    Contents edited = c;
    WriteAll(conf, "<fontconfig><dir>/more</dir></fontconfig>");
    EXPECT_FALSE(StillValid(edited)) << "a file that changed";
    // Taking a new stamp makes the contents valid again, so the next check fails for its own
    // reason alone.
    c.stamps[0] = StampOf(conf.string());
    EXPECT_TRUE(StillValid(c));

    WriteAll(t.path / "later.conf", "");
    EXPECT_FALSE(StillValid(c)) << "a file that appeared";
    c.stamps[1] = StampOf((t.path / "later.conf").string());
    fs::remove(conf);
    EXPECT_FALSE(StillValid(c)) << "a file that went";
    // With the stamp of the removed file dropped, what is left matches the disk again, ready for
    // the environment check.
    c.stamps.erase(c.stamps.begin());
    EXPECT_TRUE(StillValid(c));

    const char* old = std::getenv("FONTCONFIG_FILE");
    // Copied into a string because the pointer from getenv may not survive the setenv that
    // follows.
    const std::optional<std::string> kept = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("FONTCONFIG_FILE", "/elsewhere/fonts.conf", 1);
    EXPECT_FALSE(StillValid(c)) << "another configuration named";
    // Unset and empty are different states, so a variable that was not there is removed again. The
    // last check needs the exact earlier state.
    if (kept)
        ::setenv("FONTCONFIG_FILE", kept->c_str(), 1);
    else
        ::unsetenv("FONTCONFIG_FILE");
    EXPECT_TRUE(StillValid(c));
}

TEST(FaceCacheFile, IsWrittenForItsOwnerAloneAndReadBack) {
    TempFolder t;
    // Neither folder above the file exists yet; Write has to create them.
    const fs::path file = t.path / "cache" / "velmo" / "faces";
    ASSERT_TRUE(Write(file.string(), Sample()));
    struct stat st {};
    ASSERT_EQ(::stat(file.parent_path().c_str(), &st), 0);
    // Compared for equality, so a missing owner bit fails as much as one granted to others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    auto back = Read(file.string());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->faces.size(), 1u);
    // Nothing of the scratch file stays beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()),
              1);
    // A second write replaces it.
    Contents more = Sample();
    // The same face twice: the count of two shows that the second file took the place of the
    // first.
    more.faces.push_back(more.faces[0]);
    ASSERT_TRUE(Write(file.string(), more));
    EXPECT_EQ(Read(file.string())->faces.size(), 2u);
}

TEST(FaceCacheFile, NothingGoesThroughALinkOrIntoAFolderOthersMayWrite) {
    TempFolder t;
    const fs::path elsewhere = t.path / "elsewhere";
    fs::create_directories(elsewhere);

    // The cache's folder is a link: neither written nor read through it.
    fs::create_directories(t.path / "linked");
    fs::create_directory_symlink(elsewhere, t.path / "linked" / "velmo");
    EXPECT_FALSE(Write((t.path / "linked" / "velmo" / "faces").string(), Sample()));
    EXPECT_TRUE(fs::is_empty(elsewhere));
    // A well-formed cache is placed behind the link, so the refusal to read comes from the link
    // and not from a missing or damaged file.
    WriteAll(elsewhere / "faces", Serialize(Sample()));
    EXPECT_FALSE(Read((t.path / "linked" / "velmo" / "faces").string()));

    // The file is a link to another file: not read, and a write replaces the
    // link, leaving what it pointed at as it was.
    const fs::path own = t.path / "own" / "faces";
    fs::create_directories(own.parent_path());
    // Sets the mode outright, whatever the umask gave, so that the folder itself is no reason for
    // a refusal and only the link is tested.
    fs::permissions(own.parent_path(), fs::perms::owner_all, fs::perm_options::replace);
    const std::string victim = "not a cache\n";
    WriteAll(elsewhere / "victim", victim);
    fs::create_symlink(elsewhere / "victim", own);
    EXPECT_FALSE(Read(own.string()));
    ASSERT_TRUE(Write(own.string(), Sample()));
    EXPECT_FALSE(fs::is_symlink(own));
    EXPECT_EQ(ReadAll(elsewhere / "victim"), victim);

    // A folder others may write: left alone.
    const fs::path shared = t.path / "shared" / "faces";
    fs::create_directories(shared.parent_path());
    fs::permissions(shared.parent_path(), fs::perms::all, fs::perm_options::replace);
    EXPECT_FALSE(Write(shared.string(), Sample()));
    // Again a well-formed file, put there directly, which leaves the folder's mode as the only
    // ground for refusing it.
    WriteAll(shared, Serialize(Sample()));
    EXPECT_FALSE(Read(shared.string()));
}

// What a fresh program draws: a line in the calculator's face, one character
// per pixel; and which of the text libraries it has mapped.
std::string DrawnInThisProcess() {
    TestCanvas canvas(120, 24);
    LOGFONT lf{};
    lf.lfHeight = -12;
    lf.lfWeight = FW_BOLD;
    // Copies six characters without a terminator; the zeroed LOGFONT supplies it.
    std::copy_n(u"Tahoma", 6, lf.lfFaceName);
    HFONT font = CreateFontIndirect(&lf);
    HGDIOBJ old = SelectObject(canvas.dc(), font);
    SetBkMode(canvas.dc(), TRANSPARENT);
    SetTextColor(canvas.dc(), RGB(0, 0, 0));
    RECT r{0, 0, 120, 24};
    DrawText(canvas.dc(), u"1.234,56 EUR \u20AC", -1, &r, DT_LEFT | DT_SINGLELINE);
    SelectObject(canvas.dc(), old);
    DeleteObject(font);
    std::string out;
    for (const std::string& row :
         canvas.Art(0, 0, 120, 24, {{RGB(0, 0, 0), '#'}, {RGB(255, 255, 255), '.'}}))
        out += row + "\n";
    // Looked up after the drawing, so a library that was loaded and unloaded again meanwhile does
    // not count as mapped.
    const std::string maps = ReadAll("/proc/self/maps");
    out += maps.find("libfontconfig") != std::string::npos ? "fontconfig\n" : "";
    out += maps.find("libfreetype") != std::string::npos ? "freetype\n" : "";
    return out;
}

TEST(FaceCacheFile, ALaterStartDrawsTheSameGlyphsWithoutEitherLibrary) {
    // In this style a death test starts the program afresh instead of forking it, so no library
    // mapped by the parent is carried into the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each start is a process of its own, which runs this test again from the
    // top: the folder is made once and named to them through the environment.
    std::unique_ptr<TempFolder> made;
    const char* named = std::getenv("FACE_CACHE_TEST_FOLDER");
    if (named == nullptr) {
        made = std::make_unique<TempFolder>();
        ::setenv("FACE_CACHE_TEST_FOLDER", made->path.c_str(), 1);
    }
    const fs::path folder = named ? fs::path(named) : made->path;
    ::setenv("XDG_CACHE_HOME", folder.c_str(), 1);
    const fs::path cache = folder / "velmo" / "faces";
    // _Exit skips exit handlers and static destructors, so the cache has to be on disk by the time
    // the drawing is done.
    auto start = [&](const char* name) {
        WriteAll(folder / name, DrawnInThisProcess());
        std::_Exit(0);
    };

    // Checked only after the last start: each start sees the file as the
    // starts before it left it.
    EXPECT_EXIT(start("first"), ::testing::ExitedWithCode(0), "");
    // Kept for later, because the file is damaged and rebuilt before the results are checked.
    const bool leftByTheFirst = Read(cache.string()).has_value();
    EXPECT_EXIT(start("second"), ::testing::ExitedWithCode(0), "");
    // The process for the third start passes this line as well on its way from the top. Cutting a
    // text of 100 bytes to 100 bytes changes nothing, so the repetition does no harm.
    WriteAll(cache, ReadAll(cache).substr(0, 100)); // damaged
    EXPECT_EXIT(start("third"), ::testing::ExitedWithCode(0), "");

    EXPECT_TRUE(leftByTheFirst) << "the first start leaves the file";
    const std::string first = ReadAll(folder / "first"), second = ReadAll(folder / "second"),
                      third = ReadAll(folder / "third");
    // The picture consists of '#', '.' and line breaks, so the first library name marks its end.
    // With neither name present, the whole text is the picture.
    const std::string glyphs =
        first.substr(0, first.find("fontconfig") == std::string::npos ? first.find("freetype")
                                                                      : first.find("fontconfig"));
    // Three blank pictures would also be equal to each other.
    ASSERT_NE(glyphs.find('#'), std::string::npos) << "the text was drawn";
    // Fontconfig is given back after its lookups; FreeType rendered.
    const std::string looked =
        kFontconfigStaysAfterALookup ? "fontconfig\nfreetype\n" : "freetype\n";
    EXPECT_EQ(first, glyphs + looked);
    EXPECT_EQ(second, glyphs) << "the same pixels, and neither library mapped";
    EXPECT_EQ(third, glyphs + looked) << "a damaged file is built again";
    EXPECT_TRUE(Read(cache.string()));
}

} // namespace
