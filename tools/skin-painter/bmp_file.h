#pragma once
// Uncompressed Windows bitmap files, as the resource compiler takes them: a
// 24-bit picture for the skins, and 32-bit with straight alpha for icons.

#include <cstdint>
#include <string>
#include <vector>

namespace skinpaint {

// Pixels top row first, 0xAARRGGBB with straight (not premultiplied) alpha.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Writes the picture bottom-up with rows padded to four bytes. bitsPerPixel is
// 24 (alpha dropped) or 32 (alpha kept). The bytes depend on the pixels alone,
// so the same picture always gives the same file.
bool WriteBmp(const std::string& path, const Image& image, int bitsPerPixel);

} // namespace skinpaint
