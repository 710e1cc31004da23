#pragma once
// What a desktop key becomes on the handheld, the same in every desktop
// window: one table (host_keys.cpp) names each key as the X server and SDL
// give it.

namespace device {

// The virtual key of a desktop key, and the character the handheld's keyboard
// makes with it when the desktop sends no text for it (Return, Backspace...).
struct KeyMapping {
    unsigned virtualKey = 0;
    char16_t character = 0;
};

// A key of the X server, by its keysym.
KeyMapping MapX11Key(unsigned long keysym);
// A key of SDL, by its keycode.
KeyMapping MapDesktopKey(int sdlKeycode);

} // namespace device
