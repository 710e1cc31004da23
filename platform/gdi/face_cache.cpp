/*
 * Turns a set of font matches, face metrics and glyph bitmaps into lines of text and back, and
 * keeps that text in one file in the user's cache folder. Write passes the Contents through
 * Serialize and renames a finished scratch file into place; Read checks the folder and the file,
 * then hands the text to Parse, which gives everything or nothing. Neither Read nor Parse compares
 * the result with the present system. That is the work of StillValid, which a caller needs to ask
 * after Read and before relying on the contents.
 */
#include "platform/gdi/face_cache.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace ce::face_cache {
namespace {

// Parse wants this exact text as the first line, so changing it turns down every file written
// before. A change to the layout of the lines needs that.
constexpr std::string_view kHeader = "velmo-faces 1";
// Far beyond what a few faces with their glyphs take; a bigger file is not ours.
constexpr off_t kMaxFileSize = 4 << 20;
// Limits width and rows before they are multiplied: at most 1024 * 1024 = 1048576 pixels, each a
// byte once unpacked.
constexpr int kMaxGlyphSide = 1024;

// Nothing is escaped in the file, so a string holding a separator would split into extra fields or
// lines. Serialize gives up on the whole text instead.
bool Writable(std::string_view field) {
    return field.find_first_of("\t\n\r") == std::string_view::npos;
}

// A line's tab-separated fields, as many as the longest line kind has (and
// one more, so that a line with too many is seen as such); no allocation, as
// a file holds hundreds of lines.
constexpr std::size_t kMostFields = 23;
// The fields are views into the line, valid only while the parsed text lives. Indexing is not
// checked, so size() has to be compared first.
struct LineFields {
    std::array<std::string_view, kMostFields> field;
    std::size_t count = 0;
    std::string_view operator[](std::size_t i) const { return field[i]; }
    std::size_t size() const { return count; }
};

// An empty line gives one empty field, and a trailing tab gives an empty last one, so field 0 can
// always be read.
LineFields Fields(std::string_view line) {
    LineFields fields;
    for (std::size_t start = 0;;) {
        const std::size_t tab = line.find('\t', start);
        // Tested before storing, so a 24th field never lands outside the array; the count of 24
        // then matches no line kind.
        if (fields.count == kMostFields) {
            fields.count = kMostFields + 1; // more than any line has
            return fields;
        }
        fields.field[fields.count++] =
            line.substr(start, tab == std::string_view::npos ? line.npos : tab - start);
        if (tab == std::string_view::npos)
            return fields;
        start = tab + 1;
    }
}

// The whole field must be the number: "12x", an empty field and a value too big for Int all fail.
// `out` may already be changed when this returns false, as "12x" stores 12.
template <typename Int> bool Number(std::string_view field, Int& out) {
    if (field.empty())
        return false;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), out);
    return error == std::errc() && end == field.data() + field.size();
}

bool Flag(std::string_view field, bool& out) {
    if (field != "0" && field != "1")
        return false;
    out = field == "1";
    return true;
}

// Reads consecutive fields starting at `from`. The caller must have checked that the line has that
// many.
bool Numbers(const LineFields& fields, std::size_t from, std::initializer_list<int*> out) {
    for (int* value : out)
        if (!Number(fields[from++], *value))
            return false;
    return true;
}

constexpr char kHex[] = "0123456789abcdef";

// One bit per pixel, highest bit first, running on from row to row without padding; only the last
// byte is filled up with zeros. Ten set pixels become ff c0, written "ffc0".
std::string PackBits(const Glyph& g) {
    std::vector<std::uint8_t> bytes((g.bits.size() + 7) / 8, 0);
    for (std::size_t i = 0; i < g.bits.size(); ++i)
        if (g.bits[i])
            bytes[i / 8] |= std::uint8_t(0x80 >> (i % 8));
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        hex += kHex[b >> 4];
        hex += kHex[b & 15];
    }
    return hex;
}

// Takes lower case only, which is all that PackBits writes.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Needs width and rows already checked as not negative and within kMaxGlyphSide. The hex length
// must fit exactly: 10 pixels need (10 + 7) / 8 * 2 = 4 digits, and a glyph without pixels needs
// an empty field.
bool UnpackBits(std::string_view hex, Glyph& g) {
    const std::size_t count = std::size_t(g.width) * std::size_t(g.rows);
    if (hex.size() != (count + 7) / 8 * 2)
        return false;
    g.bits.resize(count);
    std::uint8_t* out = g.bits.data();
    for (std::size_t i = 0; i < hex.size() / 2; ++i) {
        const int high = HexDigit(hex[2 * i]), low = HexDigit(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        const unsigned byte = unsigned(high << 4 | low);
        // The last byte may hold fewer pixels than bits: with 10 pixels, byte 1 gives min(8, 10 -
        // 8) = 2, and its padding is ignored.
        const std::size_t bits = std::min<std::size_t>(8, count - i * 8);
        for (std::size_t bit = 0; bit < bits; ++bit)
            *out++ = std::uint8_t((byte >> (7 - bit)) & 1);
    }
    return true;
}

// The views may point at temporaries such as the strings from N, which live until the end of the
// calling statement. They must not be kept beyond it.
void Append(std::string& out, std::initializer_list<std::string_view> fields) {
    bool first = true;
    for (std::string_view f : fields) {
        if (!first)
            out += '\t';
        out += f;
        first = false;
    }
    out += '\n';
}

std::string N(long long v) {
    return std::to_string(v);
}
std::string_view B(bool v) {
    return v ? "1" : "0";
}

// Adds one record to `c`, and only once all its fields have been read. The field count, which
// includes the kind word, must match exactly; an unknown kind is refused.
bool ParseLine(const LineFields& f, Contents& c) {
    const std::string_view kind = f[0];
    if (kind == "env" && f.size() == 4) {
        bool set = false;
        // The flag keeps an unset variable apart from one set to an empty string; an unset one may
        // not carry a value.
        if (!Flag(f[2], set) || (!set && !f[3].empty()))
            return false;
        c.environment.emplace_back(
            std::string(f[1]), set ? std::optional<std::string>(std::string(f[3])) : std::nullopt);
        return true;
    }
    if (kind == "stamp" && f.size() == 5) {
        Stamp s;
        s.path = std::string(f[4]);
        if (!Flag(f[1], s.present) || !Number(f[2], s.mtimeNs) || !Number(f[3], s.size) ||
            s.path.empty())
            return false;
        c.stamps.push_back(std::move(s));
        return true;
    }
    if (kind == "match" && f.size() == 7) {
        MatchRecord m;
        m.family = std::string(f[1]);
        m.faceFamily = std::string(f[5]);
        m.file = std::string(f[6]);
        if (!Flag(f[2], m.bold) || !Flag(f[3], m.italic) || !Number(f[4], m.index))
            return false;
        c.matches.push_back(std::move(m));
        return true;
    }
    if (kind == "face" && f.size() == 22) {
        FaceRecord r;
        r.family = std::string(f[1]);
        if (!Flag(f[2], r.bold) || !Flag(f[3], r.italic) || !Number(f[4], r.height) ||
            !Flag(f[5], r.underline) || !Flag(f[6], r.strikeOut) || !Number(f[7], r.index) ||
            !Flag(f[8], r.hasFace) ||
            !Numbers(f, 9,
                     {&r.pixelSize, &r.ascent, &r.descent, &r.internalLeading, &r.aveCharWidth,
                      &r.maxCharWidth, &r.weight, &r.underlineOffset, &r.underlineThickness}) ||
            !Flag(f[18], r.syntheticBold) || !Flag(f[19], r.syntheticItalic))
            return false;
        r.faceFamily = std::string(f[20]);
        r.file = std::string(f[21]);
        c.faces.push_back(std::move(r));
        return true;
    }
    // A glyph line names no face: it belongs to the last face line read, so one that comes before
    // any face is refused.
    if (kind == "glyph" && f.size() == 8 && !c.faces.empty()) {
        GlyphRecord g;
        std::uint32_t code = 0;
        if (!Number(f[1], code) || code > 0x10FFFF ||
            !Numbers(
                f, 2,
                {&g.glyph.left, &g.glyph.top, &g.glyph.width, &g.glyph.rows, &g.glyph.advance}))
            return false;
        // The range tests must come before UnpackBits, which converts both sides to unsigned: a
        // negative one would become a huge count.
        if (g.glyph.width < 0 || g.glyph.rows < 0 || g.glyph.width > kMaxGlyphSide ||
            g.glyph.rows > kMaxGlyphSide || !UnpackBits(f[7], g.glyph))
            return false;
        g.c = code;
        c.faces.back().glyphs.push_back(std::move(g));
        return true;
    }
    return false;
}

// The folder of `path`, made for us alone where missing, opened without
// following a link; -1 when it is not ours alone.
int OpenOwnFolder(const std::string& path, bool create) {
    const std::size_t slash = path.rfind('/');
    // A bare name, or a file directly under the root, has no folder that could be ours.
    if (slash == std::string::npos || slash == 0)
        return -1;
    const std::string folder = path.substr(0, slash);
    if (create) {
        // The folders above ours are the user's (~/.cache): made as mkdir -p would.
        for (std::size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
            // For "/home/u/.cache/velmo" this makes "/home", "/home/u", "/home/u/.cache" and then
            // the whole. A part that already exists is fine.
            const std::string part = at == std::string::npos ? folder : folder.substr(0, at);
            if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
                return -1;
            if (at == std::string::npos)
                break;
        }
    }
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    // Asks the opened descriptor, not the path, so the folder checked is the one the callers then
    // use. 022 is the write permission of group and others: mode 0755 passes, 0775 does not.
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 022) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string BaseName(const std::string& path) {
    // Without a slash, npos + 1 wraps to 0 and the whole path is the name.
    return path.substr(path.rfind('/') + 1);
}

} // namespace

// A file that cannot be found is a stamp too, with `present` false, so that its later appearance
// makes the contents stale. stat follows links, so the time and size are those of the target.
Stamp StampOf(const std::string& path) {
    Stamp s;
    s.path = path;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        s.present = true;
        s.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
        s.size = static_cast<long long>(st.st_size);
    }
    return s;
}

Environment CurrentEnvironment() {
    Environment e;
    // The order matters as well as the names, since StillValid compares the lists whole. Changing
    // either makes files written before stale.
    for (const char* name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "HOME",
                             "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "CE_FONT_DIR"}) {
        const char* value = std::getenv(name);
        e.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    return e;
}

// Returns an empty string if any text cannot be written. A good result has at least the header, so
// Write can take empty as failure.
std::string Serialize(const Contents& c) {
    std::string out(kHeader);
    out += '\n';
    for (const auto& [name, value] : c.environment) {
        if (!Writable(name) || (value && !Writable(*value)))
            return {};
        Append(out, {"env", name, B(value.has_value()), value ? *value : ""});
    }
    for (const Stamp& s : c.stamps) {
        if (!Writable(s.path) || s.path.empty())
            return {};
        Append(out, {"stamp", B(s.present), N(s.mtimeNs), N(s.size), s.path});
    }
    for (const MatchRecord& m : c.matches) {
        if (!Writable(m.family) || !Writable(m.faceFamily) || !Writable(m.file))
            return {};
        Append(out, {"match", m.family, B(m.bold), B(m.italic), N(m.index), m.faceFamily, m.file});
    }
    for (const FaceRecord& r : c.faces) {
        if (!Writable(r.family) || !Writable(r.faceFamily) || !Writable(r.file))
            return {};
        Append(out, {"face",
                     r.family,
                     B(r.bold),
                     B(r.italic),
                     N(r.height),
                     B(r.underline),
                     B(r.strikeOut),
                     N(r.index),
                     B(r.hasFace),
                     N(r.pixelSize),
                     N(r.ascent),
                     N(r.descent),
                     N(r.internalLeading),
                     N(r.aveCharWidth),
                     N(r.maxCharWidth),
                     N(r.weight),
                     N(r.underlineOffset),
                     N(r.underlineThickness),
                     B(r.syntheticBold),
                     B(r.syntheticItalic),
                     r.faceFamily,
                     r.file});
        // Glyphs must directly follow their own face, as ParseLine attaches them to the last one.
        for (const GlyphRecord& g : r.glyphs)
            Append(out, {"glyph", N(g.c), N(g.glyph.left), N(g.glyph.top), N(g.glyph.width),
                         N(g.glyph.rows), N(g.glyph.advance), PackBits(g.glyph)});
    }
    out += "end\n";
    return out;
}

// Accepts the header, then records, then "end", each closed by a newline. Empty text fails because
// "end" was never seen. The records copy their strings, so the result does not depend on `text`.
std::optional<Contents> Parse(std::string_view text) {
    Contents c;
    bool header = false, ended = false;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t newline = text.find('\n', start);
        if (newline == std::string_view::npos)
            return std::nullopt; // cut short
        const std::string_view line = text.substr(start, newline - start);
        start = newline + 1;
        // Nothing may follow the "end" line, not even an empty one.
        if (ended)
            return std::nullopt;
        if (!header) {
            if (line != kHeader)
                return std::nullopt;
            header = true;
        } else if (line == "end") {
            ended = true;
        } else if (!ParseLine(Fields(line), c)) {
            return std::nullopt;
        }
    }
    if (!ended)
        return std::nullopt;
    return c;
}

bool StillValid(const Contents& c) {
    if (c.environment != CurrentEnvironment())
        return false;
    for (const Stamp& s : c.stamps)
        if (StampOf(s.path) != s)
            return false;
    return true;
}

// A variable that is unset or not an absolute path is passed over. The empty result has no slash,
// so OpenOwnFolder refuses it and both Read and Write fail.
std::string DefaultPath() {
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && cache[0] == '/')
        return std::string(cache) + "/velmo/faces";
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::string(home) + "/.cache/velmo/faces";
    return {};
}

std::optional<Contents> Read(const std::string& path) {
    const int folder = OpenOwnFolder(path, false);
    if (folder < 0)
        return std::nullopt;
    const int fd = ::openat(folder, BaseName(path).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    ::close(folder);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    std::string text;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
              st.st_size <= kMaxFileSize;
    if (ok) {
        text.resize(static_cast<std::size_t>(st.st_size));
        std::size_t done = 0;
        while (ok && done < text.size()) {
            const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            // Zero bytes here means the file became shorter after fstat, which counts as a
            // failure.
            ok = n > 0;
            if (ok)
                done += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
    if (!ok)
        return std::nullopt;
    return Parse(text);
}

// Returns true only once the new file stands under its final name; on failure before that, the
// previous one is left as it was.
bool Write(const std::string& path, const Contents& contents) {
    const std::string text = Serialize(contents);
    if (text.empty())
        return false;
    const int folder = OpenOwnFolder(path, true);
    if (folder < 0)
        return false;
    // A name nobody else uses, made here and nowhere else (O_EXCL): never an
    // existing file or a link planted in its place.
    std::random_device random;
    std::string scratch(1, '.');
    scratch += BaseName(path);
    scratch += '.';
    scratch += std::to_string(::getpid());
    scratch += '.';
    scratch += std::to_string(random());
    const int fd = ::openat(folder, scratch.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool ok = fd >= 0;
    for (std::size_t done = 0; ok && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<std::size_t>(n);
    }
    // close can report a write error that came late, so it has to succeed before the rename.
    if (fd >= 0 && ::close(fd) != 0)
        ok = false;
    // Within one folder the rename replaces the old file in a single step, so a reader opens
    // either the old text or the new, never a part.
    if (ok)
        ok = ::renameat(folder, scratch.c_str(), folder, BaseName(path).c_str()) == 0;
    // Only a scratch file this call created is removed; if openat failed, the name may belong to
    // someone else.
    if (!ok && fd >= 0)
        ::unlinkat(folder, scratch.c_str(), 0);
    ::close(folder);
    return ok;
}

} // namespace ce::face_cache
