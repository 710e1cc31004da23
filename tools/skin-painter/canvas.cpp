/*
 * Wraps a Cairo image surface that can be drawn on with Cairo and also read and set pixel by
 * pixel. Both ways share the same memory, so each direct access flushes Cairo's pending drawing
 * first, and a direct write then tells Cairo what changed. ToImage copies the result out with
 * straight alpha, and WritePng saves an enlarged view.
 */
#include "tools/skin-painter/canvas.h"

#include <algorithm>

namespace skinpaint {

// t of 0 gives a and 1 gives b; values outside that range are not clamped.
Colour Mix(Colour a, Colour b, double t) {
    return Colour{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour Darker(Colour c, double factor) {
    return Colour{c.r * factor, c.g * factor, c.b * factor};
}

void SetSource(cairo_t* cr, Colour c, double alpha) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// cr_ is made from surface_, so surface_ must be declared first in the class: members are
// initialised in declaration order.
Canvas::Canvas(int width, int height, bool withAlpha)
    : width_(width), height_(height),
      surface_(cairo_image_surface_create(withAlpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24,
                                          width, height),
               cairo_surface_destroy),
      cr_(cairo_create(surface_.get()), cairo_destroy) {}

// Points outside the canvas are ignored, so callers may draw over the edge.
void Canvas::SetPixel(int x, int y, std::uint32_t rgb) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    cairo_surface_flush(surface_.get());
    unsigned char* data = cairo_image_surface_get_data(surface_.get());
    int stride = cairo_image_surface_get_stride(surface_.get());
    // The stride counts bytes and may exceed the width, so it is applied before the cast to 32-bit
    // pixels.
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    // Full alpha makes the premultiplied colour equal to the plain one, so rgb can be stored as it
    // is.
    row[x] = 0xFF000000u | (rgb & 0xFFFFFFu);
    cairo_surface_mark_dirty_rectangle(surface_.get(), x, y, 1, 1);
}

// x and y must lie inside the canvas, as they index memory directly. Where the canvas has alpha,
// the colour returned is still premultiplied.
std::uint32_t Canvas::Pixel(int x, int y) {
    cairo_surface_flush(surface_.get());
    unsigned char* data = cairo_image_surface_get_data(surface_.get());
    int stride = cairo_image_surface_get_stride(surface_.get());
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    return row[x] & 0xFFFFFFu;
}

// Sets whole pixels without blending at the edges. SetPixel clips the rectangle, and a width or
// height of zero or less draws nothing.
void Canvas::FillExact(int x, int y, int w, int h, std::uint32_t rgb) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            SetPixel(i, j, rgb);
}

Image Canvas::ToImage() {
    cairo_surface_flush(surface_.get());
    bool withAlpha = cairo_image_surface_get_format(surface_.get()) == CAIRO_FORMAT_ARGB32;
    unsigned char* data = cairo_image_surface_get_data(surface_.get());
    int stride = cairo_image_surface_get_stride(surface_.get());
    Image image;
    image.width = width_;
    image.height = height_;
    image.pixels.resize(static_cast<std::size_t>(width_) * height_);
    for (int y = 0; y < height_; ++y) {
        auto* row =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width_; ++x) {
            std::uint32_t p = row[x];
            if (!withAlpha) {
                // The top byte of an RGB24 pixel is unused by Cairo, so it is replaced with full
                // alpha.
                image.pixels[static_cast<std::size_t>(y) * width_ + x] =
                    0xFF000000u | (p & 0xFFFFFFu);
                continue;
            }
            // Cairo keeps colour premultiplied by alpha; bitmap files do not.
            std::uint32_t a = p >> 24;
            // Fully clear pixels stay 0, which also keeps a zero alpha out of the division below.
            std::uint32_t out = 0;
            if (a != 0) {
                // Adding a / 2 rounds to the nearest value: c = 64 with a = 128 gives (16320 + 64)
                // / 128 = 128. The cap keeps a result from spilling into the next channel.
                auto un = [a](std::uint32_t c) {
                    return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a);
                };
                out = (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) |
                      un(p & 0xFF);
            }
            image.pixels[static_cast<std::size_t>(y) * width_ + x] = out;
        }
    }
    return image;
}

bool Canvas::WritePng(const char* path, int scale) {
    cairo_surface_flush(surface_.get());
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> big(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_ * scale, height_ * scale),
        cairo_surface_destroy);
    std::unique_ptr<cairo_t, void (*)(cairo_t*)> cr(cairo_create(big.get()), cairo_destroy);
    // A checkerboard under transparent pictures shows where they are clear.
    for (int y = 0; y < height_ * scale; y += 4)
        for (int x = 0; x < width_ * scale; x += 4) {
            // Squares are 4 pixels of the enlarged picture, as they are drawn before cairo_scale,
            // so their size does not depend on scale.
            double v = ((x / 4 + y / 4) % 2) ? 0.85 : 0.65;
            cairo_set_source_rgb(cr.get(), v, v, v);
            cairo_rectangle(cr.get(), x, y, 4, 4);
            cairo_fill(cr.get());
        }
    cairo_scale(cr.get(), scale, scale);
    cairo_set_source_surface(cr.get(), surface_.get(), 0, 0);
    // Nearest keeps each enlarged pixel a sharp block. The filter belongs to the current source,
    // so it must be set after cairo_set_source_surface.
    cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_NEAREST);
    cairo_paint(cr.get());
    return cairo_surface_write_to_png(big.get(), path) == CAIRO_STATUS_SUCCESS;
}

} // namespace skinpaint
