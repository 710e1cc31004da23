#pragma once
// FreeType and fontconfig, loaded when they are needed rather than at every
// start: a program that draws no text, or draws only glyphs the faces' cache
// file holds (see face_cache.h), keeps neither library, nor what they pull in,
// resident. FreeType stays loaded once it is (faces and glyphs live in it);
// fontconfig is loaded for a lookup and given back after it.

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

// Under the leak checker (AddressSanitizer) fontconfig stays loaded and its
// own losses are let be, so that the checker still knows where they came from.
#if defined(__SANITIZE_ADDRESS__)
#define CE_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CE_LEAK_CHECKED 1
#endif
#endif

namespace ce::text_libraries {

// Each function the font code calls, by its own name.
#define CE_FREETYPE_FUNCTIONS(X)                                                                   \
    X(FT_Init_FreeType)                                                                            \
    X(FT_New_Face)                                                                                 \
    X(FT_Done_Face)                                                                                \
    X(FT_Set_Pixel_Sizes)                                                                          \
    X(FT_Get_Sfnt_Table)                                                                           \
    X(FT_Get_Char_Index)                                                                           \
    X(FT_Load_Glyph)                                                                               \
    X(FT_Render_Glyph)                                                                             \
    X(FT_GlyphSlot_Oblique)

#define CE_FONTCONFIG_FUNCTIONS(X)                                                                 \
    X(FcInit)                                                                                      \
    X(FcFini)                                                                                      \
    X(FcPatternCreate)                                                                             \
    X(FcPatternDestroy)                                                                            \
    X(FcPatternAddString)                                                                          \
    X(FcPatternAddInteger)                                                                         \
    X(FcPatternAddBool)                                                                            \
    X(FcPatternGetString)                                                                          \
    X(FcPatternGetInteger)                                                                         \
    X(FcObjectSetBuild)                                                                            \
    X(FcObjectSetDestroy)                                                                          \
    X(FcFontList)                                                                                  \
    X(FcFontSetDestroy)                                                                            \
    X(FcFontMatch)                                                                                 \
    X(FcConfigSubstitute)                                                                          \
    X(FcDefaultSubstitute)                                                                         \
    X(FcConfigAppFontAddFile)                                                                      \
    X(FcConfigGetConfigFiles)                                                                      \
    X(FcConfigGetConfigDirs)                                                                       \
    X(FcConfigGetFontDirs)                                                                         \
    X(FcStrListNext)                                                                               \
    X(FcStrListDone)

#define CE_TEXT_POINTER(name) decltype(&::name) name = nullptr;
struct FreeType {
    CE_FREETYPE_FUNCTIONS(CE_TEXT_POINTER)
    // The library file as it was loaded (for the faces' cache: a new FreeType
    // may draw other pixels).
    const char* file = nullptr;
};
struct Fontconfig {
    CE_FONTCONFIG_FUNCTIONS(CE_TEXT_POINTER)
};
#undef CE_TEXT_POINTER

// FreeType's functions, loaded on the first call and kept; nullptr when it
// cannot be loaded (said once on stderr), and text is then not drawn.
const FreeType* GetFreeType();

// Fontconfig for as long as one of these lives: loaded (and set up, FcInit)
// when made, finished (FcFini) and unloaded when it goes. Not thread-safe:
// the font code makes one at a time, under its lock.
class FontconfigSession {
public:
    FontconfigSession();
    ~FontconfigSession();
    FontconfigSession(const FontconfigSession&) = delete;
    FontconfigSession& operator=(const FontconfigSession&) = delete;
    // nullptr when fontconfig cannot be loaded (said on stderr).
    const Fontconfig* operator->() const { return loaded_ ? &functions_ : nullptr; }
    explicit operator bool() const { return loaded_; }

private:
    void* library_ = nullptr;
    Fontconfig functions_;
    bool loaded_ = false;
};

} // namespace ce::text_libraries
