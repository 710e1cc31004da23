#pragma once
// The desktop keyboard on the main window: one table from keys to the codes
// the face's keys produce, so typing works the keypad as tapping does, and
// each key shows its key pressed for a moment. Dialogs, menus and message
// boxes have the keyboard to themselves while they are in front: only the
// main window reads this table.

#include <cstdint>

#include "platform/windows.h"

// How a key arrives: as the character it types (WM_CHAR, which covers the
// number pad too), as a key without a character (WM_KEYDOWN), or as a
// letter key held with Ctrl.
enum class KeyInput { Character, VirtualKey, ControlKey };

enum class KeyboardAction {
    Keypad,     // the face's key with this code, as if tapped
    ClearEntry, // the CE/C key, but never the second press that clears all
    SourceLine, // exchanger mode: the line typed into becomes code (0 or 1)
    Copy,       // the display (the source line in exchanger mode) to the clipboard
    Paste,      // the clipboard into the display (the source line)
};

struct KeyBinding {
    KeyInput input;
    char16_t value; // the character, or the virtual key (capital letter for Ctrl)
    KeyboardAction action;
    std::int32_t code;
};

// The binding of a key; null when the key means nothing to the calculator.
const KeyBinding* FindKeyBinding(KeyInput input, char16_t value);

// WM_KEYDOWN, WM_KEYUP and WM_CHAR of the main window.
void OnKeyboard(HWND hwnd, UINT message, WPARAM wParam);
// The key look's timer: the key comes up once it is no longer held.
void OnKeyLookTimer(HWND hwnd);
// Forgets the keys held and shows any pressed key up again: the window lost
// the keyboard, or its skin is about to change.
void ForgetHeldKeys(HWND hwnd);
