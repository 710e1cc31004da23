// What a key of the X server becomes on the handheld: the same virtual keys
// and characters the SDL window gives, whatever the keyboard's shift state.
#include "device/server/key_mapping.h"
#include "device/server/presenter.h"

#include <SDL.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

namespace {

using namespace device;

TEST(X11Keys, EveryKeyMeansWhatItMeansInTheSdlWindow) {
    struct Case {
        unsigned long keysym;
        int sdl;
    } cases[] = {
        {XK_a, SDLK_a},
        {XK_z, SDLK_z},
        {XK_A, SDLK_a}, // shifted, same key
        {XK_0, SDLK_0},
        {XK_9, SDLK_9},
        {XK_F1, SDLK_F1},
        {XK_F12, SDLK_F12},
        {XK_KP_0, SDLK_KP_0},
        {XK_KP_1, SDLK_KP_1},
        {XK_KP_9, SDLK_KP_9},
        {XK_Return, SDLK_RETURN},
        {XK_KP_Enter, SDLK_KP_ENTER},
        {XK_BackSpace, SDLK_BACKSPACE},
        {XK_Tab, SDLK_TAB},
        {XK_Escape, SDLK_ESCAPE},
        {XK_space, SDLK_SPACE},
        {XK_Page_Up, SDLK_PAGEUP},
        {XK_Page_Down, SDLK_PAGEDOWN},
        {XK_Home, SDLK_HOME},
        {XK_End, SDLK_END},
        {XK_Left, SDLK_LEFT},
        {XK_Up, SDLK_UP},
        {XK_Right, SDLK_RIGHT},
        {XK_Down, SDLK_DOWN},
        {XK_Insert, SDLK_INSERT},
        {XK_Delete, SDLK_DELETE},
        {XK_Shift_L, SDLK_LSHIFT},
        {XK_Shift_R, SDLK_RSHIFT},
        {XK_Control_L, SDLK_LCTRL},
        {XK_Alt_R, SDLK_RALT},
        {XK_KP_Multiply, SDLK_KP_MULTIPLY},
        {XK_KP_Add, SDLK_KP_PLUS},
        {XK_KP_Subtract, SDLK_KP_MINUS},
        {XK_KP_Decimal, SDLK_KP_PERIOD},
        {XK_KP_Divide, SDLK_KP_DIVIDE},
        {XK_semicolon, SDLK_SEMICOLON},
        {XK_equal, SDLK_EQUALS},
        {XK_comma, SDLK_COMMA},
        {XK_minus, SDLK_MINUS},
        {XK_period, SDLK_PERIOD},
        {XK_slash, SDLK_SLASH},
        {XK_Print, SDLK_PRINTSCREEN}, // neither maps it
    };
    for (const auto& c : cases) {
        KeyMapping x = MapX11Key(c.keysym), s = MapDesktopKey(c.sdl);
        EXPECT_EQ(x.virtualKey, s.virtualKey) << "keysym 0x" << std::hex << c.keysym;
        EXPECT_EQ(x.character, s.character) << "keysym 0x" << std::hex << c.keysym;
    }
    EXPECT_EQ(MapX11Key(XK_Return).character, u'\r');
    EXPECT_EQ(MapX11Key(XK_q).virtualKey, unsigned{'Q'});
    EXPECT_EQ(MapX11Key(XK_Print).virtualKey, 0u);
}

// The table names runs of keys (the letters, the digits, F1 to F12) and keys
// only one back-end has: the key just past a run, and one a back-end does not
// know at all, mean nothing.
TEST(X11Keys, KeysPastARunAndUnknownKeysMeanNothingInEitherWindow) {
    const unsigned long x11[] = {0 /* no symbol */, XK_F13, XK_braceleft, XK_grave,
                                 XK_bracketleft,    XK_at,  XK_colon,     XK_KP_Equal};
    for (unsigned long keysym : x11) {
        EXPECT_EQ(MapX11Key(keysym).virtualKey, 0u) << "keysym 0x" << std::hex << keysym;
        EXPECT_EQ(MapX11Key(keysym).character, 0) << "keysym 0x" << std::hex << keysym;
    }
    const int sdl[] = {SDLK_UNKNOWN, SDLK_F13, SDLK_LEFTBRACKET, SDLK_BACKQUOTE, SDLK_COLON,
                       SDLK_AT,      '{',      SDLK_KP_EQUALS,   SDLK_CAPSLOCK};
    for (int key : sdl) {
        EXPECT_EQ(MapDesktopKey(key).virtualKey, 0u) << SDL_GetKeyName(key);
        EXPECT_EQ(MapDesktopKey(key).character, 0) << SDL_GetKeyName(key);
    }
}

} // namespace
