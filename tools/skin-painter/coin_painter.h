#pragma once
// The pictures beside the two currencies of the tax page: two coins, the one
// marked with the currency's number in front, and an arrow in the line's
// colour (red for currency 1, blue for currency 2), on the page's white.

#include "tools/skin-painter/canvas.h"

namespace skinpaint {

// The page's ground and the two arrows' colours, exact in the picture.
constexpr std::uint32_t CoinGround = 0xFFFFFF;
constexpr std::uint32_t CoinArrowRed = 0xD0202A;
constexpr std::uint32_t CoinArrowBlue = 0x2250C8;

// frontNumber is 1 or 2; the arrow points from the back coin to the front one.
void PaintCoinPair(Canvas& canvas, int frontNumber, std::uint32_t arrow);

} // namespace skinpaint
