// Paints the program's icon for the desktop, at the sizes a desktop's icon
// theme looks for: the same calculator picture as the handheld's icon 101,
// drawn anew for each size rather than scaled.
//
//   desktop-icon-painter OUTPUT_DIR SIZE...
//
// Writes OUTPUT_DIR/velmo-SIZE.png for each size, 32-bit with alpha.

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "tools/skin-painter/face_painter.h"

namespace {

bool PaintIcon(int size, const std::string& path) {
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size), cairo_surface_destroy);
    std::unique_ptr<cairo_t, void (*)(cairo_t*)> cr(cairo_create(surface.get()), cairo_destroy);
    cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_GRAY);
    skinpaint::DrawCalculatorEmblem(cr.get(), 0, 0, size, false);
    cairo_surface_flush(surface.get());
    return cairo_surface_write_to_png(surface.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: desktop-icon-painter OUTPUT_DIR SIZE...\n");
        return 2;
    }
    bool ok = true;
    for (int i = 2; i < argc && ok; ++i) {
        int size = std::atoi(argv[i]);
        if (size < 16 || size > 512) {
            std::fprintf(stderr, "desktop-icon-painter: %s is not a size from 16 to 512\n",
                         argv[i]);
            return 2;
        }
        std::string path = std::string(argv[1]) + "/velmo-" + argv[i] + ".png";
        ok = PaintIcon(size, path);
        if (!ok)
            std::fprintf(stderr, "desktop-icon-painter: cannot write %s\n", path.c_str());
    }
    cairo_debug_reset_static_data();
    FcFini();
    return ok ? 0 : 1;
}
