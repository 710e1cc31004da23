/*
 * Builds an uncompressed Windows bitmap in memory and writes it out in one go. Put16 and Put32
 * append values low byte first, whatever the machine's own byte order, and the pixel rows follow
 * the headers. The file is opened only when all bytes are ready, so a refused image leaves an
 * existing file untouched.
 */
#include "tools/skin-painter/bmp_file.h"

#include <cstdio>
#include <memory>

namespace skinpaint {

namespace {

void Put16(std::vector<unsigned char>& out, std::uint32_t v) {
    out.push_back(static_cast<unsigned char>(v & 0xFF));
    out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}

void Put32(std::vector<unsigned char>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

} // namespace

bool WriteBmp(const std::string& path, const Image& image, int bitsPerPixel) {
    if ((bitsPerPixel != 24 && bitsPerPixel != 32) || image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height)
        return false;

    const std::uint32_t bytesPerPixel = static_cast<std::uint32_t>(bitsPerPixel / 8);
    // Rounds up to a multiple of four: 5 pixels of 3 bytes make 15, plus 3 is 18, and clearing the
    // low two bits gives 16.
    const std::uint32_t rowBytes =
        (static_cast<std::uint32_t>(image.width) * bytesPerPixel + 3) & ~3u;
    const std::uint32_t pixelBytes = rowBytes * static_cast<std::uint32_t>(image.height);
    const std::uint32_t headerBytes = 14 + 40;

    std::vector<unsigned char> out;
    out.reserve(headerBytes + pixelBytes);
    // File header.
    out.push_back('B');
    out.push_back('M');
    Put32(out, headerBytes + pixelBytes);
    Put32(out, 0);
    // The pixels begin at byte 54, straight after both headers, as no palette is written.
    Put32(out, headerBytes);
    // Info header: positive height means the rows are stored bottom-up.
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(image.width));
    Put32(out, static_cast<std::uint32_t>(image.height));
    Put16(out, 1);
    Put16(out, static_cast<std::uint32_t>(bitsPerPixel));
    Put32(out, 0); // uncompressed
    Put32(out, pixelBytes);
    Put32(out, 2835); // 72 dpi
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);

    for (int y = image.height - 1; y >= 0; --y) {
        std::size_t start = out.size();
        for (int x = 0; x < image.width; ++x) {
            // Taking 0xAARRGGBB from the low byte up gives blue, green, red and then alpha, the
            // order the format wants.
            std::uint32_t p = image.at(x, y);
            out.push_back(static_cast<unsigned char>(p & 0xFF));
            out.push_back(static_cast<unsigned char>((p >> 8) & 0xFF));
            out.push_back(static_cast<unsigned char>((p >> 16) & 0xFF));
            if (bytesPerPixel == 4)
                out.push_back(static_cast<unsigned char>(p >> 24));
        }
        while (out.size() - start < rowBytes)
            out.push_back(0);
    }

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                         std::fclose);
    if (!file)
        return false;
    if (std::fwrite(out.data(), 1, out.size(), file.get()) != out.size())
        return false;
    // fwrite may only have filled the buffer, so flushing here lets a late error, such as a full
    // disk, reach the result.
    return std::fflush(file.get()) == 0;
}

} // namespace skinpaint
