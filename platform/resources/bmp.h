#pragma once
// Reading and writing BMP files: uncompressed 1-, 4-, 8-bit paletted, 16-,
// 24- and 32-bit pictures, bottom-up or top-down, with the core, info, V4 and
// V5 headers and bit-field masks. Compressed (RLE, JPEG, PNG) BMPs are refused.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ce {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // XRGB rows, top first
    // One per pixel when the file carried an alpha channel that is used (not
    // all zero); empty otherwise.
    std::vector<std::uint8_t> alpha;
};

// The picture in a BMP file's bytes; nullopt (with why in *error, if given)
// when the data is not a BMP this reader understands or is cut short.
std::optional<Picture> DecodeBmp(std::span<const unsigned char> data, std::string* error = nullptr);

// A BMP file of the picture: 24-bit bottom-up, or 32-bit (with the alpha
// channel when the picture has one) when bitsPerPixel is 32.
std::vector<unsigned char> EncodeBmp(const Picture& picture, int bitsPerPixel = 24);

} // namespace ce
