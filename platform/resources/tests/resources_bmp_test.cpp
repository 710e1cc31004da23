// The BMP reader: the layouts it must read and the damaged files it must refuse.

#include "platform/resources/bmp.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Bytes = std::vector<unsigned char>;

// Overwrites two bytes in place, low byte first. The index is not checked, so the buffer must
// already reach at + 1.
void Put16(Bytes& b, std::size_t at, unsigned v) {
    b[at] = static_cast<unsigned char>(v & 0xFF);
    b[at + 1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}
// Low half first: 0x7FFFFFF0 is stored as F0 FF FF 7F.
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

// Headers for an uncompressed or bit-field BMP with `extra` bytes of masks or
// palette after the info header; the pixel bytes are appended by the caller.
Bytes Header(int width, int height, int bits, std::uint32_t compression = 0, std::size_t extra = 0,
             std::uint32_t colours = 0) {
    // Fields not set below stay 0, among them the file size and the image size, so the reader has
    // to manage without them.
    Bytes b(14 + 40 + extra, 0);
    b[0] = 'B';
    b[1] = 'M';
    // The pixels start right after the masks or palette: with 8 extra bytes that is 62.
    Put32(b, 10, std::uint32_t(14 + 40 + extra));
    Put32(b, 14, 40);
    Put32(b, 18, std::uint32_t(width));
    // A negative height wraps to its two's complement form, -2 to 0xFFFFFFFE, which marks rows
    // stored top first.
    Put32(b, 22, std::uint32_t(height));
    Put16(b, 26, 1);
    Put16(b, 28, unsigned(bits));
    Put32(b, 30, compression);
    Put32(b, 46, colours);
    return b;
}

// Pixels are 0x00RRGGBB, top row first. Three pixels make a 24-bit row of 9 bytes, which must be
// padded to 12, and 0x00123456 has three different bytes, so swapped channels show.
ce::Picture Checkerboard() {
    ce::Picture p;
    p.width = 3;
    p.height = 2;
    p.pixels = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00123456, 0x00000000, 0x00FFFFFF};
    return p;
}

TEST(Bmp, WrittenPicturesReadBackTheSame) {
    for (int bits : {24, 32}) {
        const ce::Picture in = Checkerboard();
        auto out = ce::DecodeBmp(ce::EncodeBmp(in, bits));
        ASSERT_TRUE(out) << bits;
        EXPECT_EQ(out->width, 3);
        EXPECT_EQ(out->height, 2);
        EXPECT_EQ(out->pixels, in.pixels) << bits;
        EXPECT_TRUE(out->alpha.empty()) << "an all-zero alpha channel is not used";
    }
}

TEST(Bmp, AlphaChannelIsKeptWhenUsed) {
    ce::Picture in = Checkerboard();
    // One value for each pixel. The 128 must come back as 128: the reader keeps alpha as stored
    // and applies no threshold.
    in.alpha = {255, 0, 255, 0, 128, 255};
    auto out = ce::DecodeBmp(ce::EncodeBmp(in, 32));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->alpha, in.alpha);
}

TEST(Bmp, TopDownThirtyTwoBit) {
    Bytes b = Header(2, -2, 32);
    // Bytes run blue, green, red, unused, so 1, 2, 3 reads as 0x030201.
    const unsigned char pixels[] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0};
    b.insert(b.end(), std::begin(pixels), std::end(pixels));
    auto p = ce::DecodeBmp(b);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->pixels, (std::vector<std::uint32_t>{0x030201, 0x060504, 0x090807, 0x0C0B0A}));
}

TEST(Bmp, EightBitPalettedBottomUpWithRowPadding) {
    Bytes b = Header(3, 2, 8, 0, 8, 2);
    const unsigned char palette[] = {0x00, 0x00, 0xFF, 0, 0xFF, 0x00, 0x00, 0}; // red, blue
    std::memcpy(b.data() + 54, palette, sizeof palette);
    // 0xEE is padding and lies outside the two-colour palette. The bottom row comes first in the
    // file, so its blue, blue, red ends up last in the result.
    const unsigned char rows[] = {1, 1, 0, 0xEE, /* bottom row */ 0, 1, 0, 0xEE /* top row */};
    b.insert(b.end(), std::begin(rows), std::end(rows));
    auto p = ce::DecodeBmp(b);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->pixels, (std::vector<std::uint32_t>{0xFF0000, 0x0000FF, 0xFF0000, 0x0000FF,
                                                     0x0000FF, 0xFF0000}));
}

TEST(Bmp, FourBitPalettedLikeTheLaunchersPicture) {
    Bytes b = Header(3, 1, 4, 0, 16 * 4, 16);
    for (int i = 0; i < 16; ++i)
        b[54 + 4 * std::size_t(i)] = static_cast<unsigned char>(i * 16); // blue = 16 i
    // The high half of a byte is the left pixel. The low half of 0x70 is unused, and two more
    // bytes pad the row to four.
    const unsigned char row[] = {0x1F, 0x70, 0, 0};                      // indexes 1, 15, 7
    b.insert(b.end(), std::begin(row), std::end(row));
    auto p = ce::DecodeBmp(b);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->pixels, (std::vector<std::uint32_t>{16, 240, 112}));
}

TEST(Bmp, OneBitPaletted) {
    // A colour count of 0 stands for the full palette of the bit depth, here two entries in 8
    // bytes.
    Bytes b = Header(10, 1, 1, 0, 8, 0);
    const unsigned char palette[] = {0, 0, 0, 0, 255, 255, 255, 0};
    std::memcpy(b.data() + 54, palette, sizeof palette);
    // The highest bit is the leftmost pixel: ten pixels take the first byte and the top two bits
    // of the second.
    const unsigned char row[] = {0b10100000, 0b01000000, 0, 0};
    b.insert(b.end(), std::begin(row), std::end(row));
    auto p = ce::DecodeBmp(b);
    ASSERT_TRUE(p);
    std::string bits;
    for (auto px : p->pixels)
        bits += px ? '1' : '0';
    EXPECT_EQ(bits, "1010000001");
}

TEST(Bmp, SixteenBitFields) {
    // Compression 3 means bit fields: three 32-bit masks for red, green and blue follow the
    // header.
    Bytes b = Header(2, 1, 16, 3, 12);
    Put32(b, 54, 0xF800);
    Put32(b, 58, 0x07E0);
    Put32(b, 62, 0x001F);
    // Read low byte first, these are 0xF800 and 0x001F. Five set bits must widen to 0xFF, not stop
    // at 0xF8.
    const unsigned char row[] = {0x00, 0xF8, 0x1F, 0x00}; // pure red, pure blue
    b.insert(b.end(), std::begin(row), std::end(row));
    auto p = ce::DecodeBmp(b);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->pixels, (std::vector<std::uint32_t>{0xFF0000, 0x0000FF}));
}

// A named way to spoil a good file. The name is used as the test name unchanged, so it may hold no
// blanks or punctuation, and apply is a plain function pointer, so its lambdas cannot capture.
struct Damage {
    const char* name;
    void (*apply)(Bytes&);
};

class DamagedBmp : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedBmp, IsRefused) {
    Bytes b = ce::EncodeBmp(Checkerboard(), 24);
    GetParam().apply(b);
    std::string why;
    EXPECT_FALSE(ce::DecodeBmp(b, &why));
    // A refusal must also give its reason.
    EXPECT_FALSE(why.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Bmp, DamagedBmp,
    ::testing::Values(Damage{"Empty", [](Bytes& b) { b.clear(); }},
                      Damage{"NotBM", [](Bytes& b) { b[0] = 'X'; }},
                      Damage{"PixelsCutShort", [](Bytes& b) { b.resize(b.size() - 1); }},
                      Damage{"HeaderCutShort", [](Bytes& b) { b.resize(30); }},
                      Damage{"PixelOffsetPastTheEnd", [](Bytes& b) { Put32(b, 10, 0x7FFFFFF0); }},
                      Damage{"ZeroWidth", [](Bytes& b) { Put32(b, 18, 0); }},
                      Damage{"HugeHeight", [](Bytes& b) { Put32(b, 22, 0x7FFFFFFF); }},
                      Damage{"Compressed", [](Bytes& b) { Put32(b, 30, 1); }},
                      Damage{"OddBitCount", [](Bytes& b) { Put16(b, 28, 7); }},
                      Damage{"UnknownHeaderSize", [](Bytes& b) { Put32(b, 14, 20); }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
