#include "device/server/shell_text.h"

#include <algorithm>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace device {

struct ShellFont::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    int ascent = 0;
    int height = 0;

    ~Impl() {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

namespace {

std::string FindFace(const char* family, bool bold) {
    std::string path;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("DejaVu Sans"));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
            path = reinterpret_cast<const char*>(file);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return path;
}

} // namespace

ShellFont::ShellFont(const char* family, int pixelHeight, bool bold) : impl_(std::make_unique<Impl>()) {
    std::string path = FindFace(family, bold);
    if (path.empty() || FT_Init_FreeType(&impl_->library) != 0)
        return;
    if (FT_New_Face(impl_->library, path.c_str(), 0, &impl_->face) != 0) {
        impl_->face = nullptr;
        return;
    }
    FT_Set_Pixel_Sizes(impl_->face, 0, static_cast<FT_UInt>(pixelHeight));
    impl_->ascent = static_cast<int>(impl_->face->size->metrics.ascender >> 6);
    impl_->height = static_cast<int>((impl_->face->size->metrics.ascender - impl_->face->size->metrics.descender) >> 6);
}

ShellFont::~ShellFont() = default;

bool ShellFont::ok() const { return impl_->face != nullptr; }
int ShellFont::Ascent() const { return impl_->ascent; }
int ShellFont::Height() const { return impl_->height; }

int ShellFont::Width(std::u16string_view text) const {
    if (!ok())
        return 0;
    int w = 0;
    for (char16_t c : text) {
        if (FT_Load_Char(impl_->face, c, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) == 0)
            w += static_cast<int>(impl_->face->glyph->advance.x >> 6);
    }
    return w;
}

void ShellFont::Draw(ce::PixelView target, int x, int top, std::u16string_view text, std::uint32_t rgb,
                     const RECT& clip) const {
    if (!ok() || target.empty())
        return;
    const int left = std::max<int>(clip.left, 0), right = std::min<int>(clip.right, target.width);
    const int upper = std::max<int>(clip.top, 0), lower = std::min<int>(clip.bottom, target.height);
    int pen = x;
    const int baseline = top + impl_->ascent;
    for (char16_t c : text) {
        if (FT_Load_Char(impl_->face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0)
            continue;
        FT_GlyphSlot g = impl_->face->glyph;
        const FT_Bitmap& b = g->bitmap;
        for (unsigned row = 0; row < b.rows; ++row) {
            int y = baseline - g->bitmap_top + static_cast<int>(row);
            if (y < upper || y >= lower)
                continue;
            const unsigned char* bits = b.buffer + static_cast<std::ptrdiff_t>(row) * b.pitch;
            for (unsigned col = 0; col < b.width; ++col) {
                int px = pen + g->bitmap_left + static_cast<int>(col);
                if (px < left || px >= right)
                    continue;
                bool on = b.pixel_mode == FT_PIXEL_MODE_MONO ? (bits[col >> 3] & (0x80 >> (col & 7))) != 0
                                                            : bits[col] >= 128;
                if (on)
                    target.row(y)[px] = rgb;
            }
        }
        pen += static_cast<int>(g->advance.x >> 6);
    }
}

} // namespace device
