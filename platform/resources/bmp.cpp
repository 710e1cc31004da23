// BMP reading and writing. Every size and offset in a file is checked against
// the data before it is used: a resource or file is input like any other.

#include "platform/resources/bmp.h"

#include <bit>
#include <limits>

namespace ce {
namespace {

// The values of the header's compression field that DecodeBmp reads; it refuses others.
constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kAlphaBitFields = 6;
// Keeps the sizes small enough to multiply: at 32 bits a row is at most 65536 bytes, and 16384 of
// them make 2^30.
constexpr int kMaxSide = 16384;

// Little-endian reads from the file's bytes. The reads check nothing themselves: Has must have
// approved the range first.
class Reader {
public:
    explicit Reader(std::span<const unsigned char> d) : data_(d) {}
    bool Has(std::size_t offset, std::size_t n) const {
        // Compares with what is left after offset instead of adding, since offset + n could wrap.
        // Of 100 bytes, offset 90 leaves 10, so n = 20 fails.
        return offset <= data_.size() && n <= data_.size() - offset;
    }
    std::uint32_t U8(std::size_t o) const { return data_[o]; }
    std::uint32_t U16(std::size_t o) const {
        return std::uint32_t(data_[o]) | (std::uint32_t(data_[o + 1]) << 8);
    }
    std::uint32_t U32(std::size_t o) const { return U16(o) | (U16(o + 2) << 16); }
    std::int32_t I32(std::size_t o) const { return std::int32_t(U32(o)); }
    const unsigned char* At(std::size_t o) const { return data_.data() + o; }

private:
    std::span<const unsigned char> data_;
};

// Scales a masked field to 8 bits.
struct Field {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    explicit Field(std::uint32_t m = 0) : mask(m) {
        if (m == 0)
            return;
        // For 0x07E0 the shift is 5 and the width 6.
        shift = std::countr_zero(m);
        bits = std::popcount(m);
        // 0x3FF00000 has ten bits from bit 20 up; shift 22 leaves the upper eight.
        if (bits > 8) { // keep the top eight bits of a wide field
            shift += bits - 8;
            bits = 8;
        }
    }
    std::uint32_t Get(std::uint32_t v) const {
        if (bits == 0)
            return 0;
        std::uint32_t x = (v >> shift) & ((1u << bits) - 1);
        // Repeat the bits so that a full field becomes 255.
        std::uint32_t out = 0;
        // A 5-bit 16 (10000) becomes 1000010000 after two rounds, with have at 10; dropping the
        // last two bits gives 10000100, or 132. In the same way 31 gives 255.
        int have = 0;
        while (have < 8) {
            out = (out << bits) | x;
            have += bits;
        }
        return out >> (have - 8);
    }
};

// Returns nullopt so that a caller can record the reason and leave in one statement.
std::nullopt_t Fail(std::string* error, const char* why) {
    if (error)
        *error = why;
    return std::nullopt;
}

} // namespace

// Reads the headers first, then limits the size, then checks that the pixel block fits; the loop
// at the end relies on this and reads its rows without further checks.
std::optional<Picture> DecodeBmp(std::span<const unsigned char> data, std::string* error) {
    Reader r(data);
    // 14 bytes of file header and the 4 that give the size of the next header.
    if (!r.Has(0, 18) || r.U8(0) != 'B' || r.U8(1) != 'M') {
        return Fail(error, "not a BMP file");
    }
    const std::uint32_t pixelOffset = r.U32(10);
    const std::uint32_t headerSize = r.U32(14);
    constexpr std::size_t h = 14;
    std::int64_t width, height;
    std::uint32_t bitCount, compression = kRgb, colours = 0;
    std::size_t paletteOffset, paletteEntry;
    std::uint32_t masks[4] = {0, 0, 0, 0};
    if (headerSize == 12) { // the old core header
        if (!r.Has(h, 12))
            return Fail(error, "header cut short");
        width = r.U16(h + 4);
        // Read as signed, so that 0xFFF6 is -10 and means ten rows stored top first.
        height = std::int16_t(r.U16(h + 6));
        bitCount = r.U16(h + 10);
        paletteOffset = h + 12;
        paletteEntry = 3;
    } else if (headerSize >= 40 && headerSize <= 124) {
        if (!r.Has(h, headerSize))
            return Fail(error, "header cut short");
        width = r.I32(h + 4);
        height = r.I32(h + 8);
        if (r.U16(h + 12) != 1)
            return Fail(error, "more than one plane");
        bitCount = r.U16(h + 14);
        compression = r.U32(h + 16);
        colours = r.U32(h + 32);
        paletteOffset = h + headerSize;
        paletteEntry = 4;
        if (compression == kBitFields || compression == kAlphaBitFields) {
            const int n = compression == kAlphaBitFields ? 4 : 3;
            // Headers of 52 bytes or more hold the masks themselves, shorter ones are followed by
            // them; either way they begin 40 bytes in.
            if (headerSize >= 52) {
                for (int i = 0; i < n; ++i)
                    masks[i] = r.U32(h + 40 + 4 * std::size_t(i));
                // A header this long has room for an alpha mask, which is read even when the
                // compression value stands for three masks.
                if (headerSize >= 56)
                    masks[3] = r.U32(h + 52);
            } else {
                // The masks follow a plain info header.
                if (!r.Has(h + 40, std::size_t(4 * n)))
                    return Fail(error, "masks cut short");
                for (int i = 0; i < n; ++i)
                    masks[i] = r.U32(h + 40 + 4 * std::size_t(i));
                paletteOffset += std::size_t(4 * n);
            }
        } else if (compression != kRgb) {
            return Fail(error, "compressed BMP");
        }
    } else {
        return Fail(error, "unknown BMP header");
    }

    const bool topDown = height < 0;
    // The height is 64-bit here, so even -2147483648 can be negated; the size check below then
    // refuses it.
    if (topDown)
        height = -height;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return Fail(error, "bad picture size");
    const bool paletted = bitCount == 1 || bitCount == 4 || bitCount == 8;
    if (!paletted && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return Fail(error, "unsupported bits per pixel");
    if ((compression == kBitFields || compression == kAlphaBitFields) && bitCount != 16 &&
        bitCount != 32)
        return Fail(error, "bit fields need 16 or 32 bits");

    std::vector<std::uint32_t> palette;
    if (paletted) {
        const std::uint32_t most = 1u << bitCount;
        // 0 means a full table, and a count above the possible is cut down: 300 colours at 8 bits
        // reads 256.
        const std::uint32_t n = colours == 0 || colours > most ? most : colours;
        if (!r.Has(paletteOffset, n * paletteEntry))
            return Fail(error, "palette cut short");
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::size_t o = paletteOffset + i * paletteEntry;
            palette.push_back((r.U8(o + 2) << 16) | (r.U8(o + 1) << 8) | r.U8(o));
        }
    }

    // Rows are padded to whole 32-bit units: three pixels of 24 bits are 72 bits, (72 + 31) / 32 =
    // 3 units, 12 bytes.
    const std::size_t stride = ((std::size_t(width) * bitCount + 31) / 32) * 4;
    if (!r.Has(pixelOffset, stride * std::size_t(height)))
        return Fail(error, "pixels cut short");

    // Without masks in the file, 16-bit pixels have five bits a colour and the top bit is unused.
    if (compression == kRgb && bitCount == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    }
    const Field red(masks[0]), green(masks[1]), blue(masks[2]), alphaField(masks[3]);
    const bool masked = compression != kRgb || bitCount == 16;

    Picture pic;
    pic.width = int(width);
    pic.height = int(height);
    pic.pixels.resize(std::size_t(width) * std::size_t(height));
    std::vector<std::uint8_t> alpha;
    bool alphaUsed = false;
    // A 16-bit picture never gets an alpha channel here, even when its header has an alpha mask.
    const bool mayHaveAlpha = bitCount == 32 && (!masked || masks[3] != 0);
    if (mayHaveAlpha)
        alpha.resize(pic.pixels.size());

    for (int y = 0; y < pic.height; ++y) {
        // A positive height means that the bottom row comes first: with three rows, y = 0 reads
        // file row 2.
        const int fileRow = topDown ? y : pic.height - 1 - y;
        const unsigned char* row = r.At(pixelOffset + stride * std::size_t(fileRow));
        std::uint32_t* out = pic.pixels.data() + std::size_t(y) * pic.width;
        for (int x = 0; x < pic.width; ++x) {
            std::uint32_t px = 0;
            std::uint32_t a = 0;
            if (paletted) {
                // Pixels are packed from the high bits down. At 4 bits, x = 3 begins at bit 12:
                // byte 1, shifted by 8 - 4 - 4 = 0, the low half.
                const std::size_t bit = std::size_t(x) * bitCount;
                const std::uint32_t byte = row[bit / 8];
                const std::uint32_t index =
                    (byte >> (8 - bitCount - (bit % 8))) & ((1u << bitCount) - 1);
                // A short palette is allowed, so an index may lie past its end; such a pixel is
                // black.
                px = index < palette.size() ? palette[index] : 0;
            } else if (bitCount == 24) {
                const unsigned char* p = row + std::size_t(x) * 3;
                px = (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
            } else if (!masked) { // 32-bit BGRX or BGRA
                const unsigned char* p = row + std::size_t(x) * 4;
                px = (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
                a = p[3];
            } else {
                const unsigned char* p = row + std::size_t(x) * (bitCount / 8);
                const std::uint32_t v =
                    bitCount == 16 ? (std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8))
                                   : (std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) |
                                      (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24));
                px = (red.Get(v) << 16) | (green.Get(v) << 8) | blue.Get(v);
                a = alphaField.Get(v);
            }
            out[x] = px;
            if (mayHaveAlpha) {
                alpha[std::size_t(y) * pic.width + x] = std::uint8_t(a);
                alphaUsed = alphaUsed || a != 0;
            }
        }
    }
    // When all alpha values are 0 they are taken as filler and dropped; kept, they would make the
    // whole picture transparent.
    if (alphaUsed)
        pic.alpha = std::move(alpha);
    return pic;
}

// A bitsPerPixel other than 32 gives 24. The picture must hold width * height pixels, and as many
// alpha values if it has any, since they are indexed unchecked.
std::vector<unsigned char> EncodeBmp(const Picture& picture, int bitsPerPixel) {
    const bool wide = bitsPerPixel == 32;
    const int bytes = wide ? 4 : 3;
    const std::size_t stride = ((std::size_t(picture.width) * bytes + 3) / 4) * 4;
    const std::size_t pixelBytes = stride * std::size_t(picture.height);
    const std::size_t offset = 14 + 40;
    // The zero fill supplies what is not written below: reserved fields, compression 0
    // (uncompressed), colour counts and row padding.
    std::vector<unsigned char> out(offset + pixelBytes, 0);
    auto put16 = [&](std::size_t o, std::uint32_t v) {
        out[o] = static_cast<unsigned char>(v & 0xFF);
        out[o + 1] = static_cast<unsigned char>((v >> 8) & 0xFF);
    };
    auto put32 = [&](std::size_t o, std::uint32_t v) {
        put16(o, v & 0xFFFF);
        put16(o + 2, v >> 16);
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, std::uint32_t(out.size()));
    put32(10, std::uint32_t(offset));
    put32(14, 40);
    put32(18, std::uint32_t(picture.width));
    put32(22, std::uint32_t(picture.height)); // bottom-up
    put16(26, 1);
    put16(28, std::uint32_t(bytes * 8));
    put32(34, std::uint32_t(pixelBytes));
    // Stored per metre: 96 / 0.0254 is about 3780.
    put32(38, 3780); // 96 dots per inch
    put32(42, 3780);
    for (int y = 0; y < picture.height; ++y) {
        // Picture row 0 goes last in the file, matching the positive height above.
        unsigned char* row = out.data() + offset + stride * std::size_t(picture.height - 1 - y);
        for (int x = 0; x < picture.width; ++x) {
            const std::size_t i = std::size_t(y) * picture.width + x;
            const std::uint32_t px = picture.pixels[i];
            unsigned char* p = row + std::size_t(x) * bytes;
            p[0] = static_cast<unsigned char>(px & 0xFF);
            p[1] = static_cast<unsigned char>((px >> 8) & 0xFF);
            p[2] = static_cast<unsigned char>((px >> 16) & 0xFF);
            // Without alpha the fourth byte is 0, which DecodeBmp reads back as no alpha.
            if (wide)
                p[3] = picture.alpha.empty() ? 0 : picture.alpha[i];
        }
    }
    return out;
}

} // namespace ce
