#include <gtest/gtest.h>

#include <string>

#include "display/hit_test.h"
#include "display/skin.h"

namespace {

// The two skins as the program builds them.
const SkinLayout LargeSkin = MakeSkin(LargeSkinDefinition);
const SkinLayout SmallSkin = MakeSkin(SmallSkinDefinition);

struct HitCase {
    int entry;
    int x;
    int y;
    bool hits;
    const char* why;
};

constexpr int MinusKey = 13;
constexpr int PlusKey = 12;
constexpr int SetKey = 24;

// The large skin's oval minus key, pill-shaped Set key and tall plus key,
// probed where rounding of the curves decides.
constexpr HitCase LargeSkinCases[] = {
    {MinusKey, 121, 145, false, "corner of the oval's box"},
    {MinusKey, 136, 155, true, "centre"},
    {MinusKey, 121, 155, true, "left tip, zero half-height"},
    {MinusKey, 126, 148, true, "on the curve, c = 7"},
    {MinusKey, 126, 147, false, "one row above the curve"},
    {MinusKey, 150, 154, true, "right end, c = 4"},
    {MinusKey, 150, 150, false, "right end above c = 4"},
    {MinusKey, 136, 145, true, "top of the oval"},
    {MinusKey, 136, 164, true, "bottom of the oval"},
    {MinusKey, 120, 155, false, "left of the box"},
    {MinusKey, 151, 155, false, "right of the box"},
    {SetKey, 10, 73, true, "left tip of the pill"},
    {SetKey, 10, 72, false, "above the left tip"},
    {SetKey, 39, 73, true, "right tip of the pill"},
    {SetKey, 14, 68, true, "top of the left end, c = 5"},
    {SetKey, 25, 68, true, "straight middle part, top row"},
    {SetKey, 25, 78, true, "straight middle part, bottom row"},
    {SetKey, 25, 79, false, "below the pill"},
    {PlusKey, 121, 178, false, "left edge in the rounded top"},
    {PlusKey, 121, 179, true, "left edge, straight part begins"},
    {PlusKey, 121, 202, true, "left edge, straight part ends"},
    {PlusKey, 121, 203, false, "left edge in the rounded bottom"},
    {PlusKey, 136, 169, true, "top of the key"},
    {PlusKey, 136, 212, true, "bottom of the key"},
    {PlusKey, 136, 213, false, "below the key"},
    {PlusKey, 125, 171, false, "outside the top curve"},
    {PlusKey, 125, 172, true, "on the top curve"},
    {0, 47, 193, true, "top-left corner of a plain key"},
    {0, 76, 212, true, "bottom-right corner of a plain key"},
    {0, 77, 212, false, "right of a plain key"},
    {0, 76, 213, false, "below a plain key"},
};

class LargeSkinHit : public testing::TestWithParam<HitCase> {};

TEST_P(LargeSkinHit, FollowsTheKeyShape) {
    const HitCase& c = GetParam();
    EXPECT_EQ(HitTestButton(LargeSkin.buttons[c.entry], c.x, c.y), c.hits)
        << "entry " << c.entry << " at (" << c.x << ", " << c.y << "): " << c.why;
}

// Each case is named after its key and point, so a failure says which.
std::string CaseName(const testing::TestParamInfo<HitCase>& info) {
    const HitCase& c = info.param;
    return "entry" + std::to_string(c.entry) + "_at_" + std::to_string(c.x) + "_" +
           std::to_string(c.y) + (c.hits ? "_hits" : "_misses");
}

INSTANTIATE_TEST_SUITE_P(EdgeCases, LargeSkinHit, testing::ValuesIn(LargeSkinCases), CaseName);

TEST(HitTestButton, DisabledButtonNeverHits) {
    SkinButton key = LargeSkin.buttons[0];
    key.enabled = false;
    EXPECT_FALSE(HitTestButton(key, 60, 200));
}

// Every key's centre lies on its own shape and on no other key, in both
// skins: a tap at the middle of a label always gives that label's code.
TEST(HitTestButton, KeyCentresHitOnlyTheirOwnKey) {
    for (const SkinLayout* skin : {&LargeSkin, &SmallSkin}) {
        for (int i = 0; i < SkinKeyCount; ++i) {
            const SkinButton& key = skin->buttons[i];
            int cx = key.left + (key.right - key.left + 1) / 2;
            int cy = key.top + (key.bottom - key.top + 1) / 2;
            for (int j = 0; j < SkinKeyCount; ++j)
                EXPECT_EQ(HitTestButton(skin->buttons[j], cx, cy), i == j)
                    << "centre of key " << i << " tested on key " << j
                    << (skin == &LargeSkin ? " (large)" : " (small)");
        }
    }
}

// Round keys give up their corners: the four corners of every rounded key's
// box miss, the corners of every plain key hit.
TEST(HitTestButton, RoundedKeysMissTheirCorners) {
    for (const SkinLayout* skin : {&LargeSkin, &SmallSkin}) {
        for (int i = 0; i < SkinKeyCount; ++i) {
            const SkinButton& key = skin->buttons[i];
            bool rounded = key.roundX || key.roundY;
            const int corners[4][2] = {{key.left, key.top},
                                       {key.right, key.top},
                                       {key.left, key.bottom},
                                       {key.right, key.bottom}};
            for (const auto& p : corners)
                EXPECT_EQ(HitTestButton(key, p[0], p[1]), !rounded)
                    << "key " << i << " corner (" << p[0] << ", " << p[1] << ")";
        }
    }
}

} // namespace
