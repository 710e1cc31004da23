#pragma once
// What the end-to-end test programs share with the tests that drive them: their
// window classes, the messages they answer, and the test scene's pixels.

#include "platform/types.h"

#include <array>
#include <cstdint>

namespace peers {

inline constexpr char16_t kPeerClass[] = u"CE_TEST_PEER";
inline constexpr char16_t kStatusClass[] = u"CE_TEST_STATUS";

// Posted to a peer (by automation or by the other peer).
inline constexpr UINT kFindAndPing =
    0x0400 + 1;                           // find the other peer by class and title, post it kPing
inline constexpr UINT kPing = 0x0400 + 2; // answer with kPong to the other peer
inline constexpr UINT kPong = 0x0400 + 3;
inline constexpr UINT kGiveForeground = 0x0400 + 4; // make the other peer the foreground window
inline constexpr UINT kAlive = 0x0400 + 5;
inline constexpr UINT kRepaint = 0x0400 + 6; // wParam: the new colour (0x00RRGGBB)
// The callback of the notification icon a peer started with --notify-icon adds.
inline constexpr UINT kIconTap = 0x0400 + 7;
inline constexpr UINT kIconId = 77;

// The scene: three topmost windows, later ones above earlier ones; the first
// covers the whole screen, the second runs off its left edge.
struct SceneWindow {
    RECT rect;
};
inline constexpr std::array<SceneWindow, 3> kScene = {{
    {{0, 0, 240, 320}},
    {{-20, 100, 80, 180}},
    {{60, 140, 180, 240}},
}};

// The colour (0x00RRGGBB) of a scene window at a point of its own.
constexpr std::uint32_t ScenePixel(int window, int x, int y) {
    switch (window) {
    case 0:
        return (static_cast<std::uint32_t>(x & 0xFF) << 16) |
               (static_cast<std::uint32_t>(y & 0xFF) << 8) |
               static_cast<std::uint32_t>((x * 3 + y * 5) & 0xFF);
    case 1:
        return ((x / 10 + y / 10) % 2) ? 0x00FF8000u : 0x000040C0u;
    default: {
        bool edge = x < 2 || y < 2 || x >= 118 || y >= 98;
        return edge ? 0x00000000u : (y < 50 ? 0x00E0E0E0u : 0x0030A030u);
    }
    }
}

} // namespace peers
