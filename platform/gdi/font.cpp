// Finding faces (fontconfig), loading them at a pixel size (FreeType) and
// rendering one-bit glyphs, all cached: a text is drawn from cached glyphs.

#include "platform/gdi/font.h"

#include "platform/gdi/face_cache.h"
#include "platform/gdi/text_libraries.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>
#include <unordered_map>

namespace ce {
namespace {

using text_libraries::FontconfigSession;

// FreeType's functions, once a caller has made sure they loaded.
const text_libraries::FreeType& T() {
    return *text_libraries::GetFreeType();
}

// FreeType objects are not safe to share between threads; one lock covers the
// library, every face and every glyph cache.
std::mutex& FreeTypeMutex() {
    static std::mutex mutex;
    return mutex;
}

FT_Library Library() {
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (text_libraries::GetFreeType() == nullptr || T().FT_Init_FreeType(&lib) != 0)
            lib = nullptr;
        return lib;
    }();
    return library;
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

bool FamilyListed(const FontconfigSession& fc, const char* family) {
    FcPattern* pattern = fc->FcPatternCreate();
    fc->FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcObjectSet* objects = fc->FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* fonts = fc->FcFontList(nullptr, pattern, objects);
    const bool listed = fonts != nullptr && fonts->nfont > 0;
    if (fonts)
        fc->FcFontSetDestroy(fonts);
    fc->FcObjectSetDestroy(objects);
    fc->FcPatternDestroy(pattern);
    return listed;
}

// fonts-wine installs Tahoma outside fontconfig's folders: tell fontconfig of
// it, so that "Tahoma" names it.
void AddTahoma(const FontconfigSession& fc) {
    if (FamilyListed(fc, "Tahoma"))
        return;
    std::vector<std::filesystem::path> dirs;
    if (const char* dir = std::getenv("CE_FONT_DIR"))
        dirs.emplace_back(dir);
    for (const char* dir : {"/usr/share/wine/fonts", "/usr/lib/wine/fonts", "/opt/wine/fonts"})
        dirs.emplace_back(dir);
    for (const auto& dir : dirs) {
        bool added = false;
        for (const char* name : {"tahoma.ttf", "tahomabd.ttf"}) {
            std::error_code ec;
            const auto path = dir / name;
            if (std::filesystem::exists(path, ec)) {
                fc->FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str()));
                added = true;
            }
        }
        if (added)
            break;
    }
}

struct Match {
    std::string file;
    int index = 0;
    std::u16string family;
};

bool MatchFace(const FontconfigSession& fc, const std::string& family, bool bold, bool italic,
               Match& out) {
    FcPattern* pattern = fc->FcPatternCreate();
    fc->FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    fc->FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    fc->FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    fc->FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    fc->FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    fc->FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = fc->FcFontMatch(nullptr, pattern, &result);
    fc->FcPatternDestroy(pattern);
    if (match == nullptr)
        return false;
    FcChar8* file = nullptr;
    FcChar8* name = nullptr;
    bool ok = fc->FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
    if (ok) {
        out.file = reinterpret_cast<const char*>(file);
        fc->FcPatternGetInteger(match, FC_INDEX, 0, &out.index);
        if (fc->FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
            out.family = Utf8ToUtf16(reinterpret_cast<const char*>(name));
    }
    fc->FcPatternDestroy(match);
    return ok;
}

// Everything fontconfig's answers came from: its configuration files and
// folders, its font folders, and the places a user's own would appear.
std::vector<std::string> ConfigurationPaths(const FontconfigSession& fc) {
    std::vector<std::string> paths;
    for (auto list : {fc->FcConfigGetConfigFiles(nullptr), fc->FcConfigGetConfigDirs(nullptr),
                      fc->FcConfigGetFontDirs(nullptr)}) {
        if (list == nullptr)
            continue;
        while (FcChar8* path = fc->FcStrListNext(list))
            paths.emplace_back(reinterpret_cast<const char*>(path));
        fc->FcStrListDone(list);
    }
    std::string config, data;
    const char* home = std::getenv("HOME");
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
        config = x;
    else if (home)
        config = std::string(home) + "/.config";
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
        data = x;
    else if (home)
        data = std::string(home) + "/.local/share";
    if (!config.empty()) {
        paths.push_back(config);
        paths.push_back(config + "/fontconfig");
        paths.push_back(config + "/fontconfig/fonts.conf");
        paths.push_back(config + "/fontconfig/conf.d");
    }
    if (!data.empty())
        paths.push_back(data + "/fonts");
    if (home) {
        paths.push_back(std::string(home) + "/.fonts");
        paths.push_back(std::string(home) + "/.fonts.conf");
    }
    return paths;
}

// What the cache file keeps, so that it stays small whatever is drawn: the
// handheld's text sizes, every ASCII glyph and the first few others of each
// face, and a bounded number of faces and pixels in all. Beyond that, faces
// and glyphs come from the libraries as they would without the file.
constexpr std::size_t kCachedFaces = 32;
constexpr std::size_t kCachedOtherGlyphs = 128;
constexpr std::size_t kCachedPixels = std::size_t(1) << 20;
constexpr int kLargestCachedPixelSize = 64;

// The faces' cache file of this process: read at the first font asked for,
// grown as faces are found and glyphs rendered, written back when it grew.
class FileCache {
public:
    static FileCache& Get() {
        static FileCache cache;
        return cache;
    }

    std::optional<std::size_t> FindFace(const std::string& family, bool bold, bool italic,
                                        int height, bool underline, bool strikeOut) {
        std::lock_guard lock(mutex_);
        Load();
        for (std::size_t i = 0; i < contents_.faces.size(); ++i) {
            const face_cache::FaceRecord& r = contents_.faces[i];
            if (r.family == family && r.bold == bold && r.italic == italic && r.height == height &&
                r.underline == underline && r.strikeOut == strikeOut)
                return i;
        }
        return std::nullopt;
    }
    face_cache::FaceRecord Face(std::size_t i) {
        std::lock_guard lock(mutex_);
        face_cache::FaceRecord r = contents_.faces[i];
        r.glyphs.clear();
        return r;
    }
    std::optional<Glyph> FindGlyph(std::size_t face, char32_t c) {
        std::lock_guard lock(mutex_);
        for (const auto& g : contents_.faces[face].glyphs)
            if (g.c == c)
                return g.glyph;
        return std::nullopt;
    }
    std::optional<Match> FindMatch(const std::string& family, bool bold, bool italic) {
        std::lock_guard lock(mutex_);
        Load();
        for (const auto& m : contents_.matches)
            if (m.family == family && m.bold == bold && m.italic == italic)
                return Match{m.file, m.index, Utf8ToUtf16(m.faceFamily)};
        return std::nullopt;
    }

    void AddMatch(const FontconfigSession& fc, const std::string& family, bool bold, bool italic,
                  const Match& match) {
        std::vector<std::string> paths = ConfigurationPaths(fc);
        std::lock_guard lock(mutex_);
        for (const std::string& path : paths)
            AddStamp(path);
        if (!match.file.empty())
            AddStamp(match.file);
        contents_.matches.push_back(
            {family, bold, italic, match.file, match.index, Utf16ToUtf8(match.family)});
        changed_ = true;
    }
    std::optional<std::size_t> AddFace(face_cache::FaceRecord record) {
        std::lock_guard lock(mutex_);
        if (contents_.faces.size() >= kCachedFaces)
            return std::nullopt;
        if (record.hasFace && T().file != nullptr)
            AddStamp(T().file);
        if (!record.file.empty())
            AddStamp(record.file);
        contents_.faces.push_back(std::move(record));
        changed_ = true;
        return contents_.faces.size() - 1;
    }
    void AddGlyph(std::size_t face, char32_t c, const Glyph& glyph) {
        std::lock_guard lock(mutex_);
        face_cache::FaceRecord& r = contents_.faces[face];
        if (r.pixelSize > kLargestCachedPixelSize || pixels_ + glyph.bits.size() > kCachedPixels)
            return;
        if (c >= 128) {
            const auto others = std::count_if(r.glyphs.begin(), r.glyphs.end(),
                                              [](const auto& g) { return g.c >= 128; });
            if (std::size_t(others) >= kCachedOtherGlyphs)
                return;
        }
        pixels_ += glyph.bits.size();
        r.glyphs.push_back({c, glyph});
        changed_ = true;
    }

    void Save() {
        std::lock_guard lock(mutex_);
        if (!changed_ || path_.empty())
            return;
        changed_ = false;
        face_cache::Write(path_, contents_);
    }

private:
    void Load() {
        if (loaded_)
            return;
        loaded_ = true;
        path_ = face_cache::DefaultPath();
        if (auto read = path_.empty() ? std::nullopt : face_cache::Read(path_);
            read && face_cache::StillValid(*read))
            contents_ = std::move(*read);
        else
            contents_.environment = face_cache::CurrentEnvironment();
        for (const auto& face : contents_.faces)
            for (const auto& g : face.glyphs)
                pixels_ += g.glyph.bits.size();
    }
    void AddStamp(const std::string& path) {
        for (const auto& s : contents_.stamps)
            if (s.path == path)
                return;
        contents_.stamps.push_back(face_cache::StampOf(path));
    }

    std::mutex mutex_;
    bool loaded_ = false;
    bool changed_ = false;
    std::size_t pixels_ = 0;
    std::string path_;
    face_cache::Contents contents_;
};

int Scale(long units, int pixelSize, int unitsPerEm) {
    if (unitsPerEm <= 0)
        return 0;
    return int(std::lround(double(units) * pixelSize / unitsPerEm));
}

constexpr std::u16string_view kFallbackFamily = u"DejaVu Sans";

} // namespace

struct FontFace::Impl {
    FT_Face face = nullptr;
    // Where FreeType finds the face, opened only when a glyph is wanted that
    // the cache file does not hold.
    std::string file;
    int index = 0;
    bool hasFace = false; // a face there to open at all
    bool opened = false;
    bool syntheticItalic = false;
    // The face's record in the cache file, which gets each glyph rendered.
    std::optional<std::size_t> record;
    mutable std::array<std::unique_ptr<Glyph>, 128> ascii;
    // Every other character's glyph, the most recently used first. Text
    // through the whole of Unicode would otherwise keep every glyph it met.
    struct Cached {
        char32_t c;
        Glyph glyph;
    };
    mutable std::list<Cached> recent;
    mutable std::unordered_map<char32_t, std::list<Cached>::iterator> others;

    // The cached glyph, now the most recently used; nullptr when not cached.
    const Glyph* Find(char32_t c) const {
        if (c < 128)
            return ascii[c].get();
        auto it = others.find(c);
        if (it == others.end())
            return nullptr;
        recent.splice(recent.begin(), recent, it->second);
        return &it->second->glyph;
    }
    // Keeps a new glyph (unless one came meanwhile), forgetting the least
    // recently used beyond the limit; the one kept stays until others are used.
    const Glyph& Keep(char32_t c, Glyph glyph) const {
        if (const Glyph* g = Find(c))
            return *g;
        if (c < 128) {
            ascii[c] = std::make_unique<Glyph>(std::move(glyph));
            return *ascii[c];
        }
        recent.push_front({c, std::move(glyph)});
        others[c] = recent.begin();
        while (recent.size() > kGlyphCacheLimit) {
            others.erase(recent.back().c);
            recent.pop_back();
        }
        return recent.front().glyph;
    }
    // Opens the face at its size (FreeType's lock held).
    FT_Face Open(int pixelSize) {
        if (opened)
            return face;
        opened = true;
        if (!hasFace || !Library() || T().FT_New_Face(Library(), file.c_str(), index, &face) != 0) {
            face = nullptr;
            return nullptr;
        }
        if (T().FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize)) != 0) {
            T().FT_Done_Face(face);
            face = nullptr;
        }
        return face;
    }
    mutable std::shared_ptr<const FontFace> fallback;
    mutable bool fallbackLooked = false;
    LOGFONT logFont{};
};

FontFace::FontFace() : impl_(std::make_unique<Impl>()) {}

FontFace::~FontFace() {
    std::lock_guard lock(FreeTypeMutex());
    if (impl_->face)
        T().FT_Done_Face(impl_->face);
}

namespace {

// A face as the cache file recorded it: no library is touched.
void FromRecord(FontFace& f, FontFace::Impl& impl, const face_cache::FaceRecord& r) {
    impl.file = r.file;
    impl.index = r.index;
    impl.hasFace = r.hasFace;
    impl.syntheticItalic = r.syntheticItalic;
    f.family = Utf8ToUtf16(r.faceFamily);
    f.file = r.file;
    f.pixelSize = r.pixelSize;
    f.ascent = r.ascent;
    f.descent = r.descent;
    f.internalLeading = r.internalLeading;
    f.aveCharWidth = r.aveCharWidth;
    f.maxCharWidth = r.maxCharWidth;
    f.weight = r.weight;
    f.underlineOffset = r.underlineOffset;
    f.underlineThickness = r.underlineThickness;
    f.syntheticBold = r.syntheticBold;
}

// The printable ASCII characters: rendered together the first time a face
// is opened, so that the cache file saves later starts FreeType altogether.
constexpr char32_t kFirstPrintable = 0x20, kLastPrintable = 0x7E;

} // namespace

void FontFace::SaveCache() {
    FileCache::Get().Save();
}

bool FontFace::Known(const LOGFONT& lf) {
    std::u16string_view name(lf.lfFaceName,
                             std::find(lf.lfFaceName, lf.lfFaceName + LF_FACESIZE, u'\0'));
    const std::string family = Lower(name.empty() ? std::string("Tahoma") : Utf16ToUtf8(name));
    return FileCache::Get()
        .FindFace(family, lf.lfWeight >= FW_SEMIBOLD, lf.lfItalic != 0, lf.lfHeight,
                  lf.lfUnderline != 0, lf.lfStrikeOut != 0)
        .has_value();
}

std::shared_ptr<const FontFace> FontFace::For(const LOGFONT& lf) {
    // The lock must outlive the cache below, whose faces take it as they go.
    FreeTypeMutex();
    std::u16string_view name(lf.lfFaceName,
                             std::find(lf.lfFaceName, lf.lfFaceName + LF_FACESIZE, u'\0'));
    std::string family = name.empty() ? std::string("Tahoma") : Utf16ToUtf8(name);
    const bool bold = lf.lfWeight >= FW_SEMIBOLD;
    const bool italic = lf.lfItalic != 0;

    using Key = std::tuple<std::string, bool, bool, LONG, bool, bool>;
    static std::mutex cacheMutex;
    // Programs make a font for each drawing step; the face and its glyphs stay.
    static std::map<Key, std::shared_ptr<const FontFace>> cache;
    const std::string lowerFamily = Lower(family);
    const bool underline = lf.lfUnderline != 0, strikeOut = lf.lfStrikeOut != 0;
    const Key key{lowerFamily, bold, italic, lf.lfHeight, underline, strikeOut};
    std::shared_ptr<FontFace> result;
    {
        std::lock_guard cacheLock(cacheMutex);
        if (auto it = cache.find(key); it != cache.end())
            return it->second;
        FileCache& files = FileCache::Get();
        result = std::shared_ptr<FontFace>(new FontFace());
        FontFace& f = *result;
        f.impl_->logFont = lf;
        f.italic = italic;
        f.underline = underline;
        f.strikeOut = strikeOut;
        if (auto record =
                files.FindFace(lowerFamily, bold, italic, lf.lfHeight, underline, strikeOut)) {
            FromRecord(f, *f.impl_, files.Face(*record));
            f.impl_->record = record;
            cache[key] = result;
            return result;
        }

        // Matching is the slow part: the cache file remembers what each
        // request resolved to, and fontconfig is asked only for a new one.
        Match match;
        bool found = false;
        if (auto known = files.FindMatch(lowerFamily, bold, italic)) {
            match = *known;
            found = true;
        } else if (FontconfigSession fc; fc) {
            AddTahoma(fc);
            if (!MatchFace(fc, family, bold, italic, match) &&
                !MatchFace(fc, "sans-serif", bold, italic, match))
                match = {};
            files.AddMatch(fc, lowerFamily, bold, italic, match);
            found = true;
        }
        Open(f, match.file, match.index, match.family.empty() ? Utf8ToUtf16(family) : match.family,
             lf.lfHeight, bold);
        if (found && (f.impl_->face != nullptr || match.file.empty())) {
            face_cache::FaceRecord r;
            r.family = lowerFamily;
            r.bold = bold;
            r.italic = italic;
            r.height = lf.lfHeight;
            r.underline = underline;
            r.strikeOut = strikeOut;
            r.file = match.file;
            r.index = match.index;
            r.hasFace = f.impl_->face != nullptr;
            r.faceFamily = Utf16ToUtf8(f.family);
            r.pixelSize = f.pixelSize;
            r.ascent = f.ascent;
            r.descent = f.descent;
            r.internalLeading = f.internalLeading;
            r.aveCharWidth = f.aveCharWidth;
            r.maxCharWidth = f.maxCharWidth;
            r.weight = f.weight;
            r.underlineOffset = f.underlineOffset;
            r.underlineThickness = f.underlineThickness;
            r.syntheticBold = f.syntheticBold;
            r.syntheticItalic = f.impl_->syntheticItalic;
            f.impl_->record = files.AddFace(std::move(r));
        }
        cache[key] = result;
    }
    // Outside the lock: a glyph may come from the fallback face, which is
    // asked for here.
    if (result->impl_->record && result->impl_->face != nullptr &&
        result->pixelSize <= kLargestCachedPixelSize)
        for (char32_t c = kFirstPrintable; c <= kLastPrintable; ++c)
            result->GlyphFor(c);
    FileCache::Get().Save();
    return result;
}

void FontFace::Open(FontFace& f, const std::string& file, int index, const std::u16string& family,
                    LONG height, bool bold) {
    f.family = family;
    f.file = file;
    f.weight = bold ? FW_BOLD : FW_NORMAL;
    f.impl_->file = file;
    f.impl_->index = index;
    f.impl_->hasFace = !file.empty();
    const bool italic = f.italic;

    // The em size: a negative height is the character height itself, a
    // positive one the cell height (ascent plus descent), 0 the system size.
    int pixelSize = height < 0 ? -height : 11;
    std::lock_guard lock(FreeTypeMutex());
    FT_Face face = nullptr;
    f.impl_->opened = true;
    if (Library() && !file.empty() && T().FT_New_Face(Library(), file.c_str(), index, &face) != 0)
        face = nullptr;
    const auto* os2 =
        face ? static_cast<const TT_OS2*>(T().FT_Get_Sfnt_Table(face, FT_SFNT_OS2)) : nullptr;
    const int upem = face ? face->units_per_EM : 0;
    const long winAscent = os2 && os2->usWinAscent ? os2->usWinAscent : (face ? face->ascender : 0);
    const long winDescent =
        os2 && os2->usWinAscent ? os2->usWinDescent : (face ? -face->descender : 0);
    if (height > 0 && face && winAscent + winDescent > 0)
        pixelSize = int(std::lround(double(height) * upem / double(winAscent + winDescent)));
    pixelSize = std::clamp(pixelSize, 1, 512);
    f.pixelSize = pixelSize;
    if (face && T().FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize)) != 0) {
        T().FT_Done_Face(face);
        face = nullptr;
    }
    f.impl_->face = face;
    // Whether the face itself is bold or slanted comes from the file: the
    // match fontconfig returns carries the weight that was asked for.
    const bool faceBold =
        face && ((face->style_flags & FT_STYLE_FLAG_BOLD) || (os2 && os2->usWeightClass >= 600));
    const bool faceItalic = face && (face->style_flags & FT_STYLE_FLAG_ITALIC);
    f.syntheticBold = bold && face && !faceBold;
    f.impl_->syntheticItalic = italic && face && !faceItalic;
    if (face) {
        f.ascent = Scale(winAscent, pixelSize, upem);
        f.descent = Scale(winDescent, pixelSize, upem);
        f.aveCharWidth = os2 ? Scale(os2->xAvgCharWidth, pixelSize, upem) : pixelSize / 2;
        f.maxCharWidth = Scale(face->bbox.xMax - face->bbox.xMin, pixelSize, upem);
        f.underlineOffset = std::max(1, Scale(-face->underline_position, pixelSize, upem));
        f.underlineThickness = std::max(1, Scale(face->underline_thickness, pixelSize, upem));
    } else {
        f.ascent = pixelSize - pixelSize / 5;
        f.descent = pixelSize / 5;
        f.aveCharWidth = pixelSize / 2;
        f.maxCharWidth = pixelSize;
    }
    f.internalLeading = std::max(0, f.height() - pixelSize);
    if (f.syntheticBold) {
        ++f.aveCharWidth;
        ++f.maxCharWidth;
    }
}

const Glyph& FontFace::GlyphFor(char32_t c) const {
    std::unique_lock lock(FreeTypeMutex());
    if (const Glyph* cached = impl_->Find(c))
        return *cached;
    if (impl_->record) {
        if (auto kept = FileCache::Get().FindGlyph(*impl_->record, c))
            return impl_->Keep(c, std::move(*kept));
    }

    Glyph glyph;
    FT_Face face = c < 0x20 ? nullptr : impl_->Open(pixelSize);
    if (face == nullptr)
        return Remember(c, std::move(glyph));
    FT_UInt index = T().FT_Get_Char_Index(face, FT_ULong(c));
    if (index == 0 && family != kFallbackFamily) {
        // A character the face lacks comes from the fallback face, if it has it.
        if (!impl_->fallbackLooked) {
            impl_->fallbackLooked = true;
            LOGFONT lf = impl_->logFont;
            std::fill(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), u'\0');
            std::copy(kFallbackFamily.begin(), kFallbackFamily.end(), lf.lfFaceName);
            lf.lfHeight = -pixelSize;
            lock.unlock();
            auto fallback = FontFace::For(lf);
            lock.lock();
            impl_->fallback = std::move(fallback);
        }
        if (impl_->fallback) {
            lock.unlock();
            const bool has = impl_->fallback->Has(c);
            Glyph borrowed = has ? impl_->fallback->GlyphFor(c) : Glyph{};
            lock.lock();
            if (has)
                return Remember(c, std::move(borrowed));
        }
    }
    if (T().FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO) == 0) {
        FT_GlyphSlot g = face->glyph;
        if (impl_->syntheticItalic)
            T().FT_GlyphSlot_Oblique(g);
        glyph.advance = int((g->advance.x + 32) >> 6);
        if (T().FT_Render_Glyph(g, FT_RENDER_MODE_MONO) == 0) {
            const FT_Bitmap& bm = g->bitmap;
            glyph.left = g->bitmap_left;
            glyph.top = g->bitmap_top;
            glyph.width = int(bm.width);
            glyph.rows = int(bm.rows);
            glyph.bits.assign(std::size_t(glyph.width) * glyph.rows, 0);
            for (int y = 0; y < glyph.rows; ++y) {
                const unsigned char* row = bm.buffer + std::ptrdiff_t(y) * bm.pitch;
                for (int x = 0; x < glyph.width; ++x) {
                    if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                        glyph.bits[std::size_t(y) * glyph.width + x] =
                            (row[x >> 3] >> (7 - (x & 7))) & 1;
                    else
                        glyph.bits[std::size_t(y) * glyph.width + x] = row[x] >= 128 ? 1 : 0;
                }
            }
        }
    }
    if (syntheticBold && glyph.width > 0) {
        // A regular face made bold the way the handheld does it: every inked
        // pixel is inked once more one column to the right.
        Glyph bold = glyph;
        bold.width = glyph.width + 1;
        bold.bits.assign(std::size_t(bold.width) * bold.rows, 0);
        for (int y = 0; y < glyph.rows; ++y) {
            for (int x = 0; x < glyph.width; ++x) {
                if (glyph.bits[std::size_t(y) * glyph.width + x]) {
                    bold.bits[std::size_t(y) * bold.width + x] = 1;
                    bold.bits[std::size_t(y) * bold.width + x + 1] = 1;
                }
            }
        }
        glyph = std::move(bold);
    }
    if (syntheticBold)
        ++glyph.advance;
    return Remember(c, std::move(glyph));
}

// A glyph just worked out: kept here and in the cache file (FreeType's lock held).
const Glyph& FontFace::Remember(char32_t c, Glyph glyph) const {
    if (impl_->record)
        FileCache::Get().AddGlyph(*impl_->record, c, glyph);
    return impl_->Keep(c, std::move(glyph));
}

// Whether the face draws the character itself (the cache file may know
// without FreeType).
bool FontFace::Has(char32_t c) const {
    std::lock_guard lock(FreeTypeMutex());
    FT_Face face = impl_->Open(pixelSize);
    return face != nullptr && T().FT_Get_Char_Index(face, FT_ULong(c)) != 0;
}

std::size_t FontFace::CachedGlyphs() const {
    std::lock_guard lock(FreeTypeMutex());
    std::size_t n = impl_->recent.size();
    for (const auto& g : impl_->ascii)
        n += g != nullptr;
    return n;
}

int FontFace::Width(std::u16string_view text) const {
    int width = 0;
    for (std::size_t i = 0; i < text.size();)
        width += GlyphFor(NextChar(text, i)).advance;
    return width;
}

} // namespace ce

#ifdef CE_LEAK_CHECKED
// Fontconfig loses a little memory of its own while it reads a font file we
// add; it is not ours to free, and a sanitized build must not fail on it.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif
