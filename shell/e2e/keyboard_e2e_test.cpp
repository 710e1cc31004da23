// The desktop keyboard on the real program: keys typed into a headless
// device reach the calculator as its keys, show their key pressed, and work
// the exchanger; what they did is seen on the screen and in the settings
// file the program writes when it closes.

#include "velmo_session.h"

#include "display/skin_tables.h"
#include "platform/windows.h"

#include <gtest/gtest.h>

#include <chrono>

namespace velmo_e2e {
namespace {

using std::chrono::milliseconds;

class VelmoKeyboard : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(session.Open(&error)) << error;
        auto strip = LoadArtwork(148);
        auto faceArt = LoadArtwork(104);
        auto pressedArt = LoadArtwork(141);
        ASSERT_TRUE(strip && faceArt && pressedArt) << "the large skin was not painted";
        largeStrip = *strip;
        face = *faceArt;
        pressed = *pressedArt;
        SavedState state;
        state.settings.ShowIcon = 0;
        ASSERT_TRUE(session.WriteSettings(state));
        ASSERT_TRUE(session.Start());
    }

    // Whether the display's last digit cells show these digits (the default
    // scheme, band 1 of the strip).
    bool ShowsDigits(const automation::Picture& screen, std::string_view digits) {
        const SkinMetrics& m = LargeSkinDefinition.metrics;
        int y0 = m.schemeRowHeight;
        for (std::size_t k = 0; k < digits.size(); ++k) {
            int cell = 13 - int(digits.size()) + int(k);
            int glyph = digits[k] - '0';
            for (int j = 0; j < m.digitHeight; ++j)
                for (int i = 0; i < m.digitWidth; ++i)
                    if (session.Pixel(screen, m.digitX + cell * m.digitWidth + i, m.digitY + j) !=
                        largeStrip.At(glyph * m.digitWidth + i, y0 + j))
                        return false;
        }
        return true;
    }

    // Pixels of the window that are not what the face shows; the display
    // area, which the program draws, is left out, and inside one key the
    // pressed face is the expected look.
    int Unlike(const automation::Picture& screen, int pressedKey) {
        const SkinTableEntry& lcd = LargeSkinDefinition.buttons[32];
        const SkinTableEntry* key =
            pressedKey >= 0 ? &LargeSkinDefinition.buttons[pressedKey] : nullptr;
        RECT window = session.CalculatorRect();
        int wrong = 0;
        for (int y = 0; y < 220; ++y) {
            for (int x = 0; x < 160; ++x) {
                if (x >= lcd.x && x < lcd.x + lcd.w && y >= lcd.y && y < lcd.y + lcd.h)
                    continue;
                bool inKey = key != nullptr && x >= key->x && x < key->x + std::abs(key->w) &&
                             y >= key->y && y < key->y + std::abs(key->h);
                wrong +=
                    screen.At(window.left + x, window.top + y) != (inKey ? pressed : face).At(x, y);
            }
        }
        return wrong;
    }

    // Closes with the close key and confirms in its box by the keyboard.
    void CloseAndRead(SavedState& after) {
        session.TapKey(29);
        ASSERT_TRUE(session.device().WaitWindow(
            u"Dialog", u"Velmo", automation::WindowState::Visible, milliseconds(3000)));
        session.device().Key(VK_RETURN, u'\r');
        ASSERT_TRUE(session.WaitGone(milliseconds(5000)));
        ASSERT_TRUE(session.ReadSettings(after));
    }

    VelmoSession session;
    Bitmap largeStrip, face, pressed;
};

TEST_F(VelmoKeyboard, TypingASumShowsItsResultAndEscClears) {
    automation::Session& keys = session.device();
    keys.Type(u"12+7");
    keys.Key(VK_RETURN, u'\r');
    automation::Picture screen =
        session.ScreenWhen([&](const automation::Picture& p) { return ShowsDigits(p, "19"); });
    EXPECT_TRUE(ShowsDigits(screen, "19"));
    keys.Key(VK_ESCAPE, 0x1B);
    screen = session.ScreenWhen([&](const automation::Picture& p) { return ShowsDigits(p, "0"); });
    EXPECT_TRUE(ShowsDigits(screen, "0"));
}

TEST_F(VelmoKeyboard, AKeyDownShowsOnlyItsKeyPressedUntilItComesUp) {
    automation::Session& keys = session.device();
    struct Held {
        unsigned key;
        char16_t character;
        int entry;
    };
    // F9 (the sign, refused on 0), 5, Ctrl+R (recall, with nothing in the memory).
    for (Held h : {Held{VK_F9, 0, 25}, Held{'5', u'5', 5}, Held{'R', 0, 21}}) {
        SCOPED_TRACE(h.entry);
        if (h.entry == 21)
            keys.KeyDown(VK_CONTROL);
        keys.KeyDown(h.key);
        if (h.character != 0)
            keys.Type(std::u16string(1, h.character));
        automation::Picture screen = session.ScreenWhen(
            [&](const automation::Picture& p) { return Unlike(p, h.entry) == 0; });
        EXPECT_EQ(Unlike(screen, h.entry), 0);
        keys.KeyUp(h.key);
        if (h.entry == 21)
            keys.KeyUp(VK_CONTROL);
        screen =
            session.ScreenWhen([&](const automation::Picture& p) { return Unlike(p, -1) == 0; });
        EXPECT_EQ(Unlike(screen, -1), 0);
    }
}

// F2 and Ctrl+comma are Set: each opens the settings window.
TEST_F(VelmoKeyboard, F2AndCtrlCommaOpenTheSettings) {
    for (const char* name : {"f2", "ctrl+comma"}) {
        SCOPED_TRACE(name);
        auto chord = automation::ChordByName(name);
        ASSERT_TRUE(chord);
        ASSERT_TRUE(session.device().Chord(*chord));
        EXPECT_TRUE(session.WaitSettingsPage()) << "no settings window";
        ASSERT_TRUE(session.ConfirmSettings());
    }
}

TEST_F(VelmoKeyboard, InTheExchangerTheDigitsFillTheSourceLine) {
    automation::Session& keys = session.device();
    keys.Key('X', u'x');
    keys.Type(u"25");
    keys.Key(VK_UP);
    // The chosen line holds the conversion; Esc clears it for a new amount.
    keys.Key(VK_ESCAPE, 0x1B);
    keys.Type(u"37");

    SavedState after;
    CloseAndRead(after);
    EXPECT_TRUE(after.exchangerMode);
    EXPECT_EQ(after.exchanger.FromIndex, 0);
    DisplayNumber source;
    after.exchanger.GetSource(source);
    EXPECT_EQ(source.SignedText(), u"37");
}

} // namespace
} // namespace velmo_e2e
