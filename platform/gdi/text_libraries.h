#pragma once
// FreeType and fontconfig, loaded the first time text is drawn rather than at
// every start: a program that draws no text (the resident icon at rest, the
// calculator before its first tap) keeps neither library, nor what they pull
// in, resident.

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

namespace ce::text_libraries {

// Each function the font code calls, by its own name.
#define CE_TEXT_FUNCTIONS(X)                                                                       \
    X(FT_Init_FreeType)                                                                            \
    X(FT_New_Face)                                                                                 \
    X(FT_Done_Face)                                                                                \
    X(FT_Set_Pixel_Sizes)                                                                          \
    X(FT_Get_Sfnt_Table)                                                                           \
    X(FT_Get_Char_Index)                                                                           \
    X(FT_Load_Glyph)                                                                               \
    X(FT_Render_Glyph)                                                                             \
    X(FT_GlyphSlot_Oblique)                                                                        \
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
    X(FcConfigAppFontAddFile)

struct Functions {
#define CE_TEXT_POINTER(name) decltype(&::name) name = nullptr;
    CE_TEXT_FUNCTIONS(CE_TEXT_POINTER)
#undef CE_TEXT_POINTER
};

// The two libraries' functions, loaded on the first call; nullptr when they
// cannot be loaded (said once on stderr), and text is then not drawn.
const Functions* Get();

} // namespace ce::text_libraries
