#pragma once
// A font as drawn: a FreeType face at one pixel size, its metrics and its
// cached one-bit glyphs. Faces are chosen by fontconfig; "Tahoma" is the
// metric-compatible face shipped with the wine fonts, added to fontconfig here
// when fontconfig does not list it (from $CE_FONT_DIR if set, else the wine
// fonts folder). Nothing here is antialiased. What was found and rendered is
// kept in the faces' cache file (face_cache.h), so that a later start draws
// the same glyphs without either library.

#include "platform/gdi/text.h"
#include "platform/kernel/utf.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ce {

inline constexpr std::size_t kGlyphCacheLimit = 1024;

struct Glyph {
    int left = 0; // from the pen position to the bitmap's first column
    int top = 0;  // from the baseline up to the bitmap's first row
    int width = 0;
    int rows = 0;
    int advance = 0;                // pixels to the next character
    std::vector<std::uint8_t> bits; // rows x width, 1 where the glyph is inked
};

class FontFace {
public:
    // The face for a logical font; the same object for fonts that draw alike.
    // Never null: an unknown face name gives a sans face.
    static std::shared_ptr<const FontFace> For(const LOGFONT& font);

    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // The glyph of a character (a box or nothing when no installed face has it).
    // The reference holds until kGlyphCacheLimit other characters have been
    // asked for: each face keeps its ASCII glyphs and the most recently used
    // kGlyphCacheLimit others.
    const Glyph& GlyphFor(char32_t c) const;
    // Glyphs this face holds now.
    std::size_t CachedGlyphs() const;
    // The advance of a whole text of UTF-16 units.
    int Width(std::u16string_view text) const;

    int pixelSize = 0; // the em size
    int ascent = 0;
    int descent = 0;
    int height() const { return ascent + descent; }
    int internalLeading = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
    int weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int underlineOffset = 1; // rows below the baseline
    int underlineThickness = 1;
    std::u16string family;      // the face's own family name
    std::string file;           // where it was loaded from
    bool syntheticBold = false; // a regular face drawn heavier

    // Whether For(font) answers from what is already known (this process's
    // faces or the cache file) without loading a library.
    static bool Known(const LOGFONT& font);

    // Writes what faces and glyphs were worked out since the last call to the
    // cache file (text drawing calls do this as they end).
    static void SaveCache();

    struct Impl;

private:
    FontFace();
    static void Open(FontFace& f, const std::string& file, int index, const std::u16string& family,
                     LONG height, bool bold);
    const Glyph& Remember(char32_t c, Glyph glyph) const;
    bool Has(char32_t c) const;
    std::unique_ptr<Impl> impl_;
};

} // namespace ce
