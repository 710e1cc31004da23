// The screen as a PNG picture, for automation and for looking at a failed test.

#include "device/core/device.h"

#include <png.h>

namespace device {

namespace {

// libpng calls this for each piece of encoded output; the io pointer is the address of the vector
// handed to png_set_write_fn.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// The bytes go straight into the vector, so there is nothing to flush.
void NoFlush(png_structp) {}

} // namespace

std::vector<unsigned char> Device::ScreenshotPng() {
    // Brings reported changes into the screen first, or the picture could show an older frame.
    Compose();
    std::vector<unsigned char> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return {};
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    ce::PixelView screen = Screen();
    std::vector<png_byte> row(static_cast<std::size_t>(screen.width) * 3);
    // With no error handler given, libpng reports a failure by jumping back here. Both vectors are
    // declared above this point, so they are still in scope and the return destroys them.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendBytes, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(screen.width),
                 static_cast<png_uint_32>(screen.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < screen.height; ++y) {
        const std::uint32_t* src = screen.row(y);
        for (int x = 0; x < screen.width; ++x) {
            // A pixel is 0x00RRGGBB and each cast keeps the low eight bits: 0x123456 gives 0x12,
            // 0x34, 0x56.
            row[static_cast<std::size_t>(x) * 3] = static_cast<png_byte>(src[x] >> 16);
            row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<png_byte>(src[x] >> 8);
            row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<png_byte>(src[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace device
