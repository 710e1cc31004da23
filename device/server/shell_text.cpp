#include "device/server/shell_text.h"

#include "platform/gdi/font.h"

#include <algorithm>

namespace device {

// The shell draws with the layer's fonts: the same faces, found the same way,
// one bit per pixel.
struct ShellFont::Impl {
    std::shared_ptr<const ce::FontFace> face;
};

ShellFont::ShellFont(const char* family, int pixelHeight, bool bold)
    : impl_(std::make_unique<Impl>()) {
    LOGFONT lf{};
    lf.lfHeight = -pixelHeight;
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    for (int i = 0; i < LF_FACESIZE - 1 && family[i]; ++i)
        lf.lfFaceName[i] = static_cast<unsigned char>(family[i]);
    impl_->face = ce::FontFace::For(lf);
}

ShellFont::~ShellFont() = default;

bool ShellFont::ok() const {
    return impl_->face != nullptr;
}
int ShellFont::Height() const {
    return ok() ? impl_->face->height() : 0;
}
std::size_t ShellFont::CachedGlyphs() const {
    return ok() ? impl_->face->CachedGlyphs() : 0;
}
int ShellFont::Width(std::u16string_view text) const {
    return ok() ? impl_->face->Width(text) : 0;
}

void ShellFont::Draw(ce::PixelView target, int x, int top, std::u16string_view text,
                     std::uint32_t rgb, const RECT& clip) const {
    if (!ok() || target.empty())
        return;
    const int left = std::max<int>(clip.left, 0), right = std::min<int>(clip.right, target.width);
    const int upper = std::max<int>(clip.top, 0), lower = std::min<int>(clip.bottom, target.height);
    const int baseline = top + impl_->face->ascent;
    int pen = x;
    for (std::size_t i = 0; i < text.size();) {
        const ce::Glyph& g = impl_->face->GlyphFor(ce::NextChar(text, i));
        for (int row = 0; row < g.rows; ++row) {
            const int y = baseline - g.top + row;
            if (y < upper || y >= lower)
                continue;
            for (int col = 0; col < g.width; ++col) {
                const int px = pen + g.left + col;
                if (px >= left && px < right &&
                    g.bits[static_cast<std::size_t>(row) * g.width + col])
                    target.row(y)[px] = rgb;
            }
        }
        pen += g.advance;
    }
}

} // namespace device
