// Finding faces (fontconfig), loading them at a pixel size (FreeType) and
// rendering one-bit glyphs, all cached: a text is drawn from cached glyphs.

#include "platform/gdi/font.h"

#include "platform/gdi/text_libraries.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <list>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>

namespace ce {
namespace {

// The text libraries' functions, once a caller has made sure they loaded.
const text_libraries::Functions& T() { return *text_libraries::Get(); }

// FreeType objects are not safe to share between threads; one lock covers the
// library, every face and every glyph cache.
std::mutex& FreeTypeMutex() {
    static std::mutex mutex;
    return mutex;
}

FT_Library Library() {
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (text_libraries::Get() == nullptr || T().FT_Init_FreeType(&lib) != 0) lib = nullptr;
        return lib;
    }();
    return library;
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

bool FamilyListed(const char* family) {
    FcPattern* pattern = T().FcPatternCreate();
    T().FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcObjectSet* objects = T().FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* fonts = T().FcFontList(nullptr, pattern, objects);
    const bool listed = fonts != nullptr && fonts->nfont > 0;
    if (fonts) T().FcFontSetDestroy(fonts);
    T().FcObjectSetDestroy(objects);
    T().FcPatternDestroy(pattern);
    return listed;
}

// fonts-wine installs Tahoma outside fontconfig's folders: tell fontconfig of
// it once, so that "Tahoma" names it.
void EnsureFontconfig() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (text_libraries::Get() == nullptr) return;
        T().FcInit();
        // Fontconfig's configuration lives until the program ends; giving it
        // back then keeps leak checkers quiet about it.
        std::atexit([] { T().FcFini(); });
        if (FamilyListed("Tahoma")) return;
        std::vector<std::filesystem::path> dirs;
        if (const char* dir = std::getenv("CE_FONT_DIR")) dirs.emplace_back(dir);
        for (const char* dir : {"/usr/share/wine/fonts", "/usr/lib/wine/fonts", "/opt/wine/fonts"})
            dirs.emplace_back(dir);
        for (const auto& dir : dirs) {
            bool added = false;
            for (const char* name : {"tahoma.ttf", "tahomabd.ttf"}) {
                std::error_code ec;
                const auto path = dir / name;
                if (std::filesystem::exists(path, ec)) {
                    T().FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str()));
                    added = true;
                }
            }
            if (added) break;
        }
    });
}

struct Match {
    std::string file;
    int index = 0;
    std::u16string family;
};

bool MatchFace(const std::string& family, bool bold, bool italic, Match& out) {
    if (text_libraries::Get() == nullptr) return false;
    FcPattern* pattern = T().FcPatternCreate();
    T().FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    T().FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    T().FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    T().FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    T().FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    T().FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = T().FcFontMatch(nullptr, pattern, &result);
    T().FcPatternDestroy(pattern);
    if (match == nullptr) return false;
    FcChar8* file = nullptr;
    FcChar8* name = nullptr;
    bool ok = T().FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
    if (ok) {
        out.file = reinterpret_cast<const char*>(file);
        T().FcPatternGetInteger(match, FC_INDEX, 0, &out.index);
        if (T().FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
            out.family = Utf8ToUtf16(reinterpret_cast<const char*>(name));
    }
    T().FcPatternDestroy(match);
    return ok;
}

int Scale(long units, int pixelSize, int unitsPerEm) {
    if (unitsPerEm <= 0) return 0;
    return int(std::lround(double(units) * pixelSize / unitsPerEm));
}

constexpr std::u16string_view kFallbackFamily = u"DejaVu Sans";

} // namespace

struct FontFace::Impl {
    FT_Face face = nullptr;
    bool syntheticItalic = false;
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
        if (c < 128) return ascii[c].get();
        auto it = others.find(c);
        if (it == others.end()) return nullptr;
        recent.splice(recent.begin(), recent, it->second);
        return &it->second->glyph;
    }
    // Keeps a new glyph (unless one came meanwhile), forgetting the least
    // recently used beyond the limit; the one kept stays until others are used.
    const Glyph& Keep(char32_t c, Glyph glyph) const {
        if (const Glyph* g = Find(c)) return *g;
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
    mutable std::shared_ptr<const FontFace> fallback;
    mutable bool fallbackLooked = false;
    LOGFONT logFont{};
};

FontFace::FontFace() : impl_(std::make_unique<Impl>()) {}

FontFace::~FontFace() {
    std::lock_guard lock(FreeTypeMutex());
    if (impl_->face) T().FT_Done_Face(impl_->face);
}

std::shared_ptr<const FontFace> FontFace::For(const LOGFONT& lf) {
    EnsureFontconfig();
    // The lock must outlive the cache below, whose faces take it as they go.
    FreeTypeMutex();
    std::u16string_view name(lf.lfFaceName, std::find(lf.lfFaceName, lf.lfFaceName + LF_FACESIZE, u'\0'));
    std::string family = name.empty() ? std::string("Tahoma") : Utf16ToUtf8(name);
    const bool bold = lf.lfWeight >= FW_SEMIBOLD;
    const bool italic = lf.lfItalic != 0;

    // Matching is the slow part; remember what each request resolved to.
    using Key = std::tuple<std::string, bool, bool, LONG, bool, bool>;
    static std::mutex cacheMutex;
    // Programs make a font for each drawing step; the face and its glyphs stay.
    static std::map<Key, std::shared_ptr<const FontFace>> cache;
    static std::map<std::tuple<std::string, bool, bool>, Match> matches;
    const std::string lowerFamily = Lower(family);
    const Key key{lowerFamily, bold, italic, lf.lfHeight, lf.lfUnderline != 0, lf.lfStrikeOut != 0};
    std::lock_guard cacheLock(cacheMutex);
    if (auto it = cache.find(key); it != cache.end()) return it->second;

    Match match;
    const auto matchKey = std::make_tuple(lowerFamily, bold, italic);
    if (auto it = matches.find(matchKey); it != matches.end()) {
        match = it->second;
    } else {
        if (!MatchFace(family, bold, italic, match) && !MatchFace("sans-serif", bold, italic, match))
            match = {};
        matches[matchKey] = match;
    }

    auto result = std::shared_ptr<FontFace>(new FontFace());
    FontFace& f = *result;
    f.impl_->logFont = lf;
    f.family = match.family.empty() ? Utf8ToUtf16(family) : match.family;
    f.file = match.file;
    f.italic = italic;
    f.underline = lf.lfUnderline != 0;
    f.strikeOut = lf.lfStrikeOut != 0;
    f.weight = bold ? FW_BOLD : FW_NORMAL;

    // The em size: a negative height is the character height itself, a
    // positive one the cell height (ascent plus descent), 0 the system size.
    int pixelSize = lf.lfHeight < 0 ? -lf.lfHeight : 11;
    {
        std::lock_guard lock(FreeTypeMutex());
        FT_Face face = nullptr;
        if (Library() && !match.file.empty() &&
            T().FT_New_Face(Library(), match.file.c_str(), match.index, &face) != 0)
            face = nullptr;
        const auto* os2 = face ? static_cast<const TT_OS2*>(T().FT_Get_Sfnt_Table(face, FT_SFNT_OS2)) : nullptr;
        const int upem = face ? face->units_per_EM : 0;
        const long winAscent = os2 && os2->usWinAscent ? os2->usWinAscent : (face ? face->ascender : 0);
        const long winDescent = os2 && os2->usWinAscent ? os2->usWinDescent : (face ? -face->descender : 0);
        if (lf.lfHeight > 0 && face && winAscent + winDescent > 0)
            pixelSize = int(std::lround(double(lf.lfHeight) * upem / double(winAscent + winDescent)));
        pixelSize = std::clamp(pixelSize, 1, 512);
        f.pixelSize = pixelSize;
        if (face && T().FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize)) != 0) {
            T().FT_Done_Face(face);
            face = nullptr;
        }
        f.impl_->face = face;
        // Whether the face itself is bold or slanted comes from the file: the
        // match fontconfig returns carries the weight that was asked for.
        const bool faceBold = face && ((face->style_flags & FT_STYLE_FLAG_BOLD) || (os2 && os2->usWeightClass >= 600));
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
    cache[key] = result;
    return result;
}

const Glyph& FontFace::GlyphFor(char32_t c) const {
    std::unique_lock lock(FreeTypeMutex());
    if (const Glyph* cached = impl_->Find(c)) return *cached;

    Glyph glyph;
    FT_Face face = impl_->face;
    if (c < 0x20 || face == nullptr) return impl_->Keep(c, std::move(glyph));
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
        if (impl_->fallback && impl_->fallback->impl_->face &&
            T().FT_Get_Char_Index(impl_->fallback->impl_->face, FT_ULong(c)) != 0) {
            lock.unlock();
            Glyph borrowed = impl_->fallback->GlyphFor(c);
            lock.lock();
            return impl_->Keep(c, std::move(borrowed));
        }
    }
    if (T().FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO) == 0) {
        FT_GlyphSlot g = face->glyph;
        if (impl_->syntheticItalic) T().FT_GlyphSlot_Oblique(g);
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
                        glyph.bits[std::size_t(y) * glyph.width + x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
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
    if (syntheticBold) ++glyph.advance;
    return impl_->Keep(c, std::move(glyph));
}

std::size_t FontFace::CachedGlyphs() const {
    std::lock_guard lock(FreeTypeMutex());
    std::size_t n = impl_->recent.size();
    for (const auto& g : impl_->ascii) n += g != nullptr;
    return n;
}

int FontFace::Width(std::u16string_view text) const {
    int width = 0;
    for (std::size_t i = 0; i < text.size();) width += GlyphFor(NextChar(text, i)).advance;
    return width;
}

} // namespace ce

#if defined(__SANITIZE_ADDRESS__)
#define CE_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CE_LEAK_CHECKED 1
#endif
#endif
#ifdef CE_LEAK_CHECKED
// Fontconfig loses a little memory of its own while it reads a font file we
// add; it is not ours to free, and a sanitized build must not fail on it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
