// The coin pictures of the tax page as the painter made them: sized for the
// template's picture boxes, on the page's white, each with its own arrow.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/resources/bmp.h"

namespace {

std::optional<ce::Picture> Artwork(int id) {
    std::ifstream in(std::string(VELMO_ARTWORK_DIR) + "/" + std::to_string(id) + ".bmp",
                     std::ios::binary);
    std::vector<unsigned char> bytes(std::istreambuf_iterator<char>(in), {});
    return ce::DecodeBmp(bytes);
}

int Count(const ce::Picture& p, std::uint32_t rgb) {
    int n = 0;
    for (std::uint32_t px : p.pixels)
        n += (px & 0xFFFFFF) == rgb;
    return n;
}

struct CoinCase {
    int id;
    int width;
    std::uint32_t arrow;
    std::uint32_t otherArrow;
};

TEST(CoinPictures, EachHasItsSizeItsGroundAndOnlyItsOwnArrow) {
    const CoinCase cases[] = {
        {169, 38, 0xD0202A, 0x2250C8},
        {170, 29, 0x2250C8, 0xD0202A},
    };
    for (const CoinCase& c : cases) {
        std::optional<ce::Picture> p = Artwork(c.id);
        ASSERT_TRUE(p) << c.id;
        EXPECT_EQ(p->width, c.width) << c.id;
        EXPECT_EQ(p->height, 24) << c.id;
        EXPECT_EQ(p->pixels.back() & 0xFFFFFF, 0xFFFFFFu) << c.id;
        EXPECT_GE(Count(*p, c.arrow), 8) << c.id;
        EXPECT_EQ(Count(*p, c.otherArrow), 0) << c.id;
        // The coins cover a good part of the picture.
        EXPECT_LT(Count(*p, 0xFFFFFF), p->width * p->height * 3 / 4) << c.id;
    }
}

} // namespace
