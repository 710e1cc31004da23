// The static control's looks, read from the screen: where its text goes for
// each alignment, wrapping, prefixes, pictures, its border and its repaint
// when the text changes.

#include "platform/controls/static.h"

#include "platform/gdi/gdi.h"
#include "platform/resources/resources.h"
#include "platform/windowing/tests/window_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using window_tests::WindowTest;

// Each test puts static controls on a host window whose background is erased to white, lets them
// paint, and then judges them by the pixels on the emulated screen. Make creates a control and
// pumps the messages, so a test may read the screen as soon as it returns. InkIn then reduces a
// rectangle to the bounding box of the pixels of one exact colour, and the tests compare that box
// with the control's rectangle. The same coordinates serve for placing a control and for reading
// the screen, which holds only while the host's client area starts at the screen's corner.
constexpr std::uint32_t Ink = 0x000000;

struct InkBox {
    // The start values lie beyond the screen on the wrong sides, so the first pixel found replaces
    // all four through min and max. With inclusive edges, right - left is one less than the number
    // of columns.
    LONG left = 1 << 20, top = 1 << 20, right = -1, bottom = -1; // inclusive; right < left: no ink
    bool empty() const { return right < left; }
};

class StaticTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        host = MakeWindow({0, 0, 240, 320});
        // A white page beneath the controls, so that only their ink is black.
        window_tests::Record().handler = [this](HWND hwnd, UINT msg, WPARAM wParam, LPARAM,
                                                LRESULT& result) {
            if (hwnd != host || msg != WM_ERASEBKGND)
                return false;
            RECT r{0, 0, 240, 320};
            FillRect(reinterpret_cast<HDC>(wParam), &r, GetSysColorBrush(COLOR_WINDOW));
            result = 1;
            return true;
        };
        // The host was made before the handler was set, so it has to be erased again; the fill
        // happens when messages are next pumped.
        InvalidateRect(host, nullptr, TRUE);
    }

    HWND Make(DWORD style, const char16_t* text, RECT r) {
        HWND h = CreateWindowEx(0, u"STATIC", text, WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                                r.right - r.left, r.bottom - r.top, host,
                                reinterpret_cast<HMENU>(static_cast<std::intptr_t>(9)), nullptr,
                                nullptr);
        EXPECT_NE(h, nullptr);
        // Painting waits for the message loop; without the pump the screen would still show what
        // was there before.
        dev.Pump();
        return h;
    }

    // The rectangle's right and bottom are exclusive. The colour is a screen pixel with red in the
    // high byte, not a COLORREF, and only exact matches count, so blended shades are passed over.
    InkBox InkIn(RECT r, std::uint32_t colour = Ink) {
        InkBox b;
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x)
                if (dev.ScreenPixel(x, y) == colour) {
                    b.left = std::min(b.left, x);
                    b.right = std::max(b.right, x);
                    b.top = std::min(b.top, y);
                    b.bottom = std::max(b.bottom, y);
                }
        return b;
    }

    HWND host = nullptr;
};

struct AlignCase {
    const char* what;
    DWORD style;
    int expectedSide; // -1 left, 0 centre, 1 right
};

class StaticAlignment : public StaticTest, public testing::WithParamInterface<AlignCase> {};

TEST_P(StaticAlignment, PutsTheTextWhereTheStyleSays) {
    RECT r{20, 20, 140, 36};
    Make(GetParam().style, u"Rate:", r);
    InkBox ink = InkIn(r);
    ASSERT_FALSE(ink.empty());
    // Rules out a stray mark passing for the word.
    EXPECT_GT(ink.right - ink.left, 10);
    switch (GetParam().expectedSide) {
    case -1:
        EXPECT_LE(ink.left, r.left + 2);
        break;
    case 1:
        // The box's right edge is inclusive while r.right is exclusive: the last column is 139, so
        // 137 or more leaves a gap of two pixels at most.
        EXPECT_GE(ink.right, r.right - 3);
        break;
    default:
        // The control's middle is (20 + 140) / 2 = 80, so the middle of the ink may lie from 78 to
        // 82.
        EXPECT_LE(std::abs((ink.left + ink.right) / 2 - (r.left + r.right) / 2), 2);
        break;
    }
    // Nothing is drawn outside the control.
    EXPECT_TRUE(InkIn({0, 0, 240, r.top}).empty());
    EXPECT_TRUE(InkIn({0, r.bottom, 240, 320}).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Styles, StaticAlignment,
    testing::Values(AlignCase{"Left", SS_LEFT, -1}, AlignCase{"Centre", SS_CENTER, 0},
                    AlignCase{"Right", SS_RIGHT, 1}, AlignCase{"Simple", SS_SIMPLE, -1},
                    AlignCase{"LeftNoWordWrap", SS_LEFTNOWORDWRAP, -1}),
    [](const testing::TestParamInfo<AlignCase>& info) { return std::string(info.param.what); });

TEST_F(StaticTest, WrapsAtWordsUnlessTheStyleSaysNot) {
    // The note of the add/edit dialog: a run of spaces, then words past the
    // control's width.
    const char16_t* note = u"Important!                                            For Euro Union "
                           u"currencies (EC) the rate";
    // Both rectangles are 130 by 60, so only the style can account for a difference in height.
    RECT wrapped{10, 10, 140, 70}, single{10, 100, 140, 160};
    Make(SS_LEFT, note, wrapped);
    Make(SS_LEFTNOWORDWRAP, note, single);
    InkBox w = InkIn(wrapped), s = InkIn(single);
    ASSERT_FALSE(w.empty());
    ASSERT_FALSE(s.empty());
    EXPECT_GT(w.bottom - w.top, 20); // three lines or more
    EXPECT_LT(s.bottom - s.top, 14); // one line
}

TEST_F(StaticTest, AnAmpersandShowsWithNoPrefixAndMarksTheNextLetterWithout) {
    RECT plain{10, 10, 120, 26}, noPrefix{10, 40, 120, 56};
    Make(SS_LEFT, u"&x", plain);
    Make(SS_LEFT | SS_NOPREFIX, u"&x", noPrefix);
    InkBox p = InkIn(plain), n = InkIn(noPrefix);
    ASSERT_FALSE(p.empty());
    ASSERT_FALSE(n.empty());
    // Without SS_NOPREFIX the '&' is swallowed and only the x takes up width; the margin of 3 asks
    // for a whole extra character.
    EXPECT_GT(n.right - n.left, p.right - p.left + 3); // the '&' itself is drawn
}

TEST_F(StaticTest, ABorderFramesTheControlAndTheTextSitsInside) {
    RECT r{30, 30, 100, 46};
    Make(SS_CENTER | WS_BORDER, u"Static", r);
    for (LONG x = r.left; x < r.right; ++x) {
        EXPECT_EQ(dev.ScreenPixel(x, r.top), Ink) << x;
        EXPECT_EQ(dev.ScreenPixel(x, r.bottom - 1), Ink) << x;
    }
    // Shrinking the rectangle by one pixel on each side leaves the frame out, so the ink found
    // here is the text's.
    InkBox inside = InkIn({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
    EXPECT_FALSE(inside.empty());
    EXPECT_GT(inside.left, r.left + 4);
}

TEST_F(StaticTest, ABitmapSitsAtTheCornerOrInTheMiddle) {
    HBITMAP bitmap = LoadBitmap(nullptr, MAKEINTRESOURCE(501)); // 5 x 3
    ASSERT_NE(bitmap, nullptr);
    HWND corner = Make(SS_BITMAP, u"", {10, 10, 50, 40});
    HWND middle = Make(SS_BITMAP | SS_CENTERIMAGE, u"", {60, 10, 100, 40});
    // The message answers the picture held before, and a new control has none.
    EXPECT_EQ(SendMessage(corner, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)), 0);
    SendMessage(middle, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
    dev.Pump();
    EXPECT_EQ(SendMessage(corner, STM_GETIMAGE, IMAGE_BITMAP, 0),
              reinterpret_cast<LRESULT>(bitmap));
    // The picture's last pixel, x = 4 and y = 2, is compared because it proves both the position
    // and that the whole 5 x 3 was drawn.
    const std::uint32_t lastPixel = (160u << 16) | (200u << 8) | 13u; // RGB(40*4, 100*2, 7+4+2)
    EXPECT_EQ(dev.ScreenPixel(10 + 4, 10 + 2), lastPixel);
    // Centring rounds down: (40 - 5) / 2 = 17 and (30 - 3) / 2 = 13, which puts the last pixel at
    // 81, 25.
    EXPECT_EQ(dev.ScreenPixel(60 + (40 - 5) / 2 + 4, 10 + (30 - 3) / 2 + 2), lastPixel);
    // The last pixel would fall here if the centred picture had been put at the corner.
    EXPECT_EQ(dev.ScreenPixel(60 + 4, 10 + 2), 0xFFFFFFu);
    // The controls go first, as they still refer to the bitmap that the test deletes.
    DestroyWindow(corner);
    DestroyWindow(middle);
    DeleteObject(bitmap);
}

TEST_F(StaticTest, NewTextIsDrawnAndAnIconReplacesTheLastOne) {
    RECT r{10, 10, 100, 26};
    HWND label = Make(SS_LEFT, u"", r);
    EXPECT_TRUE(InkIn(r).empty());
    SetWindowText(label, u"Rate:");
    dev.Pump();
    EXPECT_FALSE(InkIn(r).empty());
    // Empty text draws nothing itself, so this passes only if the repaint also erases the old
    // letters.
    SetWindowText(label, u"");
    dev.Pump();
    EXPECT_TRUE(InkIn(r).empty());

    HICON first = LoadIcon(nullptr, MAKEINTRESOURCE(503)),
          second = LoadIcon(nullptr, MAKEINTRESOURCE(503));
    HWND icon = Make(SS_ICON, u"", {120, 10, 150, 40});
    EXPECT_EQ(SendMessage(icon, STM_SETICON, reinterpret_cast<WPARAM>(first), 0), 0);
    // The replaced icon is handed back to the caller, which is why the test destroys both icons
    // itself at the end.
    EXPECT_EQ(SendMessage(icon, STM_SETICON, reinterpret_cast<WPARAM>(second), 0),
              reinterpret_cast<LRESULT>(first));
    dev.Pump();
    EXPECT_EQ(dev.ScreenPixel(120, 10), 0x00C800u);
    DestroyWindow(icon);
    DestroyIcon(first);
    DestroyIcon(second);
}

TEST_F(StaticTest, ADisabledTextIsGrey) {
    RECT r{10, 10, 100, 26};
    HWND label = Make(SS_LEFT, u"Rate:", r);
    EnableWindow(label, FALSE);
    dev.Pump();
    EXPECT_TRUE(InkIn(r).empty());
    std::uint32_t grey = GetSysColor(COLOR_GRAYTEXT);
    // GetSysColor keeps red in the low byte and a screen pixel keeps it in the high one, so the
    // two are swapped: 0x112233 becomes 0x332211.
    grey = ((grey & 0xFF) << 16) | (grey & 0xFF00) | ((grey >> 16) & 0xFF);
    EXPECT_FALSE(InkIn(r, grey).empty());
}

} // namespace
