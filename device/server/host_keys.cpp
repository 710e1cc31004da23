#include "device/server/key_mapping.h"

#include "platform/link/messages.h"

#include <SDL_keycode.h>
#include <X11/keysym.h>

namespace device {

namespace {

// A key of the desktop's keyboard as each back-end names it, and what it is
// on the handheld. A row with a run stands for that many keys in a row on
// both sides (the letters, the digits); 0 is a key the back-end has not.
struct HostKey {
    unsigned long x11;
    SDL_Keycode sdl;
    unsigned virtualKey;
    char16_t character = 0; // typed by the handheld's keyboard (see KeyMapping)
    unsigned run = 1;
};

constexpr HostKey kHostKeys[] = {
    {XK_a, SDLK_a, 'A', 0, 26},
    {XK_A, 0, 'A', 0, 26}, // shifted; SDL names only the key
    {XK_0, SDLK_0, '0', 0, 10},
    {XK_F1, SDLK_F1, VK_F1, 0, 12},
    {XK_KP_0, SDLK_KP_0, VK_NUMPAD0}, // after KP_9 in SDL's order
    {XK_KP_1, SDLK_KP_1, VK_NUMPAD1, 0, 9},
    {XK_Return, SDLK_RETURN, VK_RETURN, u'\r'},
    {XK_KP_Enter, SDLK_KP_ENTER, VK_RETURN, u'\r'},
    {XK_BackSpace, SDLK_BACKSPACE, VK_BACK, u'\b'},
    {XK_Tab, SDLK_TAB, VK_TAB, u'\t'},
    {XK_Escape, SDLK_ESCAPE, VK_ESCAPE, 0x1B},
    {XK_space, SDLK_SPACE, VK_SPACE},
    {XK_Page_Up, SDLK_PAGEUP, VK_PRIOR},
    {XK_Page_Down, SDLK_PAGEDOWN, VK_NEXT},
    {XK_End, SDLK_END, VK_END},
    {XK_Home, SDLK_HOME, VK_HOME},
    {XK_Left, SDLK_LEFT, VK_LEFT},
    {XK_Up, SDLK_UP, VK_UP},
    {XK_Right, SDLK_RIGHT, VK_RIGHT},
    {XK_Down, SDLK_DOWN, VK_DOWN},
    {XK_Insert, SDLK_INSERT, VK_INSERT},
    {XK_Delete, SDLK_DELETE, VK_DELETE},
    {XK_Shift_L, SDLK_LSHIFT, VK_SHIFT},
    {XK_Shift_R, SDLK_RSHIFT, VK_SHIFT},
    {XK_Control_L, SDLK_LCTRL, VK_CONTROL},
    {XK_Control_R, SDLK_RCTRL, VK_CONTROL},
    {XK_Alt_L, SDLK_LALT, VK_MENU},
    {XK_Alt_R, SDLK_RALT, VK_MENU},
    {XK_KP_Multiply, SDLK_KP_MULTIPLY, VK_MULTIPLY},
    {XK_KP_Add, SDLK_KP_PLUS, VK_ADD},
    {XK_KP_Subtract, SDLK_KP_MINUS, VK_SUBTRACT},
    {XK_KP_Decimal, SDLK_KP_PERIOD, VK_DECIMAL},
    {XK_KP_Divide, SDLK_KP_DIVIDE, VK_DIVIDE},
    {XK_semicolon, SDLK_SEMICOLON, VK_OEM_1},
    {XK_equal, SDLK_EQUALS, VK_OEM_PLUS},
    {XK_comma, SDLK_COMMA, VK_OEM_COMMA},
    {XK_minus, SDLK_MINUS, VK_OEM_MINUS},
    {XK_period, SDLK_PERIOD, VK_OEM_PERIOD},
    {XK_slash, SDLK_SLASH, VK_OEM_2},
};

template <typename Code> KeyMapping Look(Code HostKey::*side, Code key) {
    if (key == 0)
        return {};
    for (const HostKey& k : kHostKeys) {
        const Code first = k.*side;
        if (first != 0 && key >= first && key - first < static_cast<Code>(k.run))
            return {k.virtualKey + static_cast<unsigned>(key - first), k.character};
    }
    return {};
}

} // namespace

KeyMapping MapX11Key(unsigned long keysym) {
    return Look(&HostKey::x11, keysym);
}

KeyMapping MapDesktopKey(int sdlKeycode) {
    return Look(&HostKey::sdl, static_cast<SDL_Keycode>(sdlKeycode));
}

} // namespace device
