// Writes the BMP files the resource tests compile into the test program. The
// bytes are laid out here by hand, independently of the layer's own BMP
// writer, so the tests check the reader against the file format itself.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

void Put16(Bytes& b, unsigned v) {
    b.push_back(static_cast<unsigned char>(v & 0xFF));
    b.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}
void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// File and info headers; height < 0 writes the rows top first.
Bytes Headers(int width, int height, int bits, int paletteSize, std::size_t pixelBytes) {
    Bytes b;
    const std::uint32_t offset = 14 + 40 + 4 * paletteSize;
    b.push_back('B');
    b.push_back('M');
    Put32(b, std::uint32_t(offset + pixelBytes));
    Put32(b, 0);
    Put32(b, offset);
    Put32(b, 40);
    Put32(b, std::uint32_t(width));
    Put32(b, std::uint32_t(height));
    Put16(b, 1);
    Put16(b, unsigned(bits));
    Put32(b, 0); // no compression
    Put32(b, std::uint32_t(pixelBytes));
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, std::uint32_t(paletteSize));
    Put32(b, 0);
    return b;
}

bool Write(const std::string& path, const Bytes& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// 5 x 3, 24 bits, bottom-up: pixel (x, y) is red 40x, green 100y, blue 7 + x + y.
Bytes Grid24() {
    const int w = 5, h = 3, stride = 16; // 15 bytes padded to 16
    Bytes b = Headers(w, h, 24, 0, std::size_t(stride) * h);
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            b.push_back(static_cast<unsigned char>(7 + x + y)); // blue
            b.push_back(static_cast<unsigned char>(100 * y));   // green
            b.push_back(static_cast<unsigned char>(40 * x));    // red
        }
        b.push_back(0);
    }
    return b;
}

// 32 x 16, 8 bits paletted, bottom-up: two 16 x 16 pictures on magenta.
// Picture 0 has a black 4 x 4 square at (2, 2); picture 1 a red column x = 8.
Bytes Strip8() {
    const int w = 32, h = 16;
    Bytes b = Headers(w, h, 8, 3, std::size_t(w) * h);
    const unsigned char palette[3][4] = {{255, 0, 255, 0}, {0, 0, 0, 0}, {0, 0, 255, 0}}; // BGRX
    for (const auto& entry : palette)
        b.insert(b.end(), entry, entry + 4);
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            unsigned char index = 0;
            if (x < 16 && x >= 2 && x < 6 && y >= 2 && y < 6)
                index = 1;
            if (x == 16 + 8)
                index = 2;
            b.push_back(index);
        }
    }
    return b;
}

// 4 x 2, 32 bits with alpha, top-down: row 0 opaque green, row 1 alternately
// transparent and opaque blue.
Bytes Icon32() {
    const int w = 4, h = 2;
    Bytes b = Headers(w, -h, 32, 0, std::size_t(w) * h * 4);
    for (int x = 0; x < w; ++x)
        b.insert(b.end(), {0, 200, 0, 255});
    for (int x = 0; x < w; ++x) {
        if (x % 2 == 0)
            b.insert(b.end(), {9, 9, 9, 0});
        else
            b.insert(b.end(), {220, 0, 0, 255});
    }
    return b;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const bool ok = Write(dir + "/grid24.bmp", Grid24()) && Write(dir + "/strip8.bmp", Strip8()) &&
                    Write(dir + "/icon32.bmp", Icon32());
    if (!ok)
        std::fprintf(stderr, "cannot write the test bitmaps into %s\n", dir.c_str());
    return ok ? 0 : 1;
}
