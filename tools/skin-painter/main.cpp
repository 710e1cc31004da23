// Paints the calculator's artwork into bitmap files: for each skin the face,
// the face with every key pressed and the glyph strip, the program icon, and
// the tax page's two coin pictures, and the launcher's icon-window bitmap.
//
//   skin-painter OUTPUT_DIR [--png]
//
// Files are named by resource identifier (104.bmp, 141.bmp, ..., 101-16.bmp,
// 101-32.bmp, 169.bmp, 170.bmp). With --png a four-times enlarged PNG of each is written beside
// it for looking at.

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "display/skin_tables.h"
#include "tools/skin-painter/canvas.h"
#include "tools/skin-painter/coin_painter.h"
#include "tools/skin-painter/face_painter.h"
#include "tools/skin-painter/strip_painter.h"

using namespace skinpaint;

namespace {

bool Save(Canvas& canvas, const std::string& dir, const std::string& name, int bits, bool png) {
    std::string path = dir + "/" + name + ".bmp";
    if (!WriteBmp(path, canvas.ToImage(), bits)) {
        std::fprintf(stderr, "skin-painter: cannot write %s\n", path.c_str());
        return false;
    }
    if (png && !canvas.WritePng((dir + "/" + name + ".png").c_str(), 4)) {
        std::fprintf(stderr, "skin-painter: cannot write %s.png\n", name.c_str());
        return false;
    }
    return true;
}

bool PaintSkin(const SkinDefinition& skin, bool large, const std::string& dir, bool png) {
    Canvas face(skin.faceWidth, skin.faceHeight, false);
    PaintFace(face, skin, large, false);
    Canvas pressed(skin.faceWidth, skin.faceHeight, false);
    PaintFace(pressed, skin, large, true);
    Canvas strip(skin.glyphStripWidth, skin.glyphStripHeight, false);
    PaintGlyphStrip(strip, skin, large);
    return Save(face, dir, std::to_string(skin.faceId), 24, png) &&
           Save(pressed, dir, std::to_string(skin.pressedFaceId), 24, png) &&
           Save(strip, dir, std::to_string(skin.glyphStripId), 24, png);
}

bool PaintProgramIcon(int size, const std::string& dir, bool png) {
    Canvas icon(size, size, true);
    cairo_set_antialias(icon.cr(), CAIRO_ANTIALIAS_GRAY);
    DrawCalculatorEmblem(icon.cr(), 0, 0, size, false);
    return Save(icon, dir, "101-" + std::to_string(size), 32, png);
}

// The tax page's coin pictures, 25 x 15 and 19 x 15 dialog units in its
// template, painted at the pixel size the template's font gives them.
constexpr int CoinsOneWidth = 38;
constexpr int CoinsTwoWidth = 29;
constexpr int CoinsHeight = 24;

bool PaintCoins(int id, int width, int frontNumber, std::uint32_t arrow, const std::string& dir,
                bool png) {
    Canvas coins(width, CoinsHeight, false);
    PaintCoinPair(coins, frontNumber, arrow);
    return Save(coins, dir, std::to_string(id), 24, png);
}

// The launcher's icon window: the program's emblem on the menu bar's grey,
// which is also the colour its top-left pixel gives as transparent.
bool PaintLauncherBitmap(const std::string& dir, bool png) {
    Canvas bitmap(16, 16, false);
    bitmap.FillExact(0, 0, 16, 16, 0xD6D3CE);
    cairo_set_antialias(bitmap.cr(), CAIRO_ANTIALIAS_GRAY);
    DrawCalculatorEmblem(bitmap.cr(), 0, 0, 16, false);
    return Save(bitmap, dir, "103", 24, png);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "--png") != 0)) {
        std::fprintf(stderr, "usage: skin-painter OUTPUT_DIR [--png]\n");
        return 2;
    }
    const std::string dir = argv[1];
    const bool png = argc == 3;
    bool ok = PaintSkin(LargeSkinDefinition, true, dir, png) &&
              PaintSkin(SmallSkinDefinition, false, dir, png) && PaintProgramIcon(16, dir, png) &&
              PaintProgramIcon(32, dir, png) &&
              PaintCoins(169, CoinsOneWidth, 1, CoinArrowRed, dir, png) &&
              PaintCoins(170, CoinsTwoWidth, 2, CoinArrowBlue, dir, png) &&
              PaintLauncherBitmap(dir, png);
    // Hand back the font caches, so that a build with the leak checker on
    // does not take them for leaks and fail.
    cairo_debug_reset_static_data();
    FcFini();
    return ok ? 0 : 1;
}
