#pragma once
// Text for the device's own shell (bars, clock, Today screen), in the layer's
// fonts, one bit per pixel.

#include "platform/link/surface.h"

#include <memory>
#include <string>
#include <string_view>

namespace device {

class ShellFont {
public:
    ShellFont(const char* family, int pixelHeight, bool bold);
    ~ShellFont();
    ShellFont(const ShellFont&) = delete;
    ShellFont& operator=(const ShellFont&) = delete;

    bool ok() const;
    int Width(std::u16string_view text) const;
    int Height() const;
    // Draws with the top of the text's line at `top`, clipped to `clip`.
    void Draw(ce::PixelView target, int x, int top, std::u16string_view text, std::uint32_t rgb,
              const RECT& clip) const;
    // Glyphs its face holds (bounded, however many characters it has drawn).
    std::size_t CachedGlyphs() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace device
