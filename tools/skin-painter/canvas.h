#pragma once
// A cairo drawing surface owned for one picture, with exact pixel access for
// the places where antialiasing must not touch (glyph cells, colour samples).

#include <cairo.h>

#include <cstdint>
#include <memory>

#include "tools/skin-painter/bmp_file.h"

namespace skinpaint {

struct Colour {
    double r;
    double g;
    double b;
};

constexpr Colour Hex(std::uint32_t rgb) {
    return Colour{((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}

// Mixes a towards b; t = 0 gives a.
Colour Mix(Colour a, Colour b, double t);
Colour Darker(Colour c, double factor);

class Canvas {
public:
    // withAlpha: a transparent picture (icons); otherwise opaque RGB.
    Canvas(int width, int height, bool withAlpha);

    int width() const { return width_; }
    int height() const { return height_; }
    cairo_t* cr() const { return cr_.get(); }

    // Exact pixels, bypassing cairo's rendering; 0xRRGGBB, opaque.
    void SetPixel(int x, int y, std::uint32_t rgb);
    std::uint32_t Pixel(int x, int y);
    void FillExact(int x, int y, int w, int h, std::uint32_t rgb);

    Image ToImage();
    bool WritePng(const char* path, int scale);

private:
    int width_;
    int height_;
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface_;
    std::unique_ptr<cairo_t, void (*)(cairo_t*)> cr_;
};

void SetSource(cairo_t* cr, Colour c, double alpha = 1.0);

} // namespace skinpaint
