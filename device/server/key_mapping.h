#pragma once
// What a desktop key becomes on the handheld.

namespace device {

// The virtual key of a desktop key, and the character the handheld's keyboard
// makes with it when the desktop sends no text for it (Return, Backspace...).
struct KeyMapping {
    unsigned virtualKey = 0;
    char16_t character = 0;
};

// The same for a key of the X server, by its keysym.
KeyMapping MapX11Key(unsigned long keysym);

} // namespace device
