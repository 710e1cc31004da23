// The keys of a desktop calculator on the face's keys. Characters come as
// WM_CHAR (the number pad's operators and Enter too); Delete, F9, the arrows
// and the Ctrl combinations have no character and come as WM_KEYDOWN.

#include "shell/keyboard.h"
#include "app/velmo_timers.h"
#include "shell/key_dispatch.h"
#include "shell/velmo_app.h"

#include "engine/calculator_engine.h"

#include <array>

namespace {

constexpr char16_t Escape = 0x1B;
constexpr UINT KeyF2 = 0x71;
constexpr UINT KeyComma = 0xBC; // the main keys' comma, as a key

constexpr KeyBinding Typed(char16_t character, std::int32_t code) {
    return {KeyInput::Character, character, KeyboardAction::Keypad, code};
}

constexpr KeyBinding Pressed(UINT key, KeyboardAction action, std::int32_t code) {
    return {KeyInput::VirtualKey, char16_t(key), action, code};
}

// A letter's virtual key has the number of its capital, so u'M' matches the M key whatever case it
// would type. Copy and Paste leave code at 0, which Act does not read for them.
constexpr KeyBinding WithCtrl(char16_t letter, KeyboardAction action, std::int32_t code = 0) {
    return {KeyInput::ControlKey, letter, action, code};
}

// F2 and Ctrl+comma (the desktop's key for a program's settings) are Set.
// Memory keys follow the desktop calculators' Ctrl letters: Ctrl+P adds,
// Ctrl+Q subtracts, Ctrl+R recalls; Ctrl+M, their "store", adds as well,
// which on this keypad is how a value goes into a memory (cleared by a
// second recall first).
constexpr std::array KeyboardTable = {
    Typed(u'0', '0'),
    Typed(u'1', '1'),
    Typed(u'2', '2'),
    Typed(u'3', '3'),
    Typed(u'4', '4'),
    Typed(u'5', '5'),
    Typed(u'6', '6'),
    Typed(u'7', '7'),
    Typed(u'8', '8'),
    Typed(u'9', '9'),
    Typed(u'.', '.'),
    Typed(u',', '.'),
    Typed(u'+', '+'),
    Typed(u'-', '-'),
    Typed(u'*', '*'),
    Typed(u'/', '/'),
    Typed(u'%', '%'),
    Typed(u'=', '='),
    Typed(u'\r', '='),
    Typed(u'\b', KeyBackspace),
    Typed(Escape, KeyClear),
    Typed(u'@', KeySqrt),
    Typed(u'r', KeySqrt),
    Typed(u'R', KeySqrt),
    Typed(u'x', KeyExchanger),
    Typed(u'X', KeyExchanger),
    Pressed(VK_DELETE, KeyboardAction::ClearEntry, KeyClear),
    Pressed(VK_F9, KeyboardAction::Keypad, KeySign),
    Pressed(KeyF2, KeyboardAction::Keypad, KeySettings),
    Pressed(VK_UP, KeyboardAction::SourceLine, 0),
    Pressed(VK_DOWN, KeyboardAction::SourceLine, 1),
    WithCtrl(u'M', KeyboardAction::Keypad, KeyMemoryAdd),
    WithCtrl(u'P', KeyboardAction::Keypad, KeyMemoryAdd),
    WithCtrl(u'Q', KeyboardAction::Keypad, KeyMemorySubtract),
    WithCtrl(u'R', KeyboardAction::Keypad, KeyMemoryRecall),
    WithCtrl(u'C', KeyboardAction::Copy),
    WithCtrl(u'V', KeyboardAction::Paste),
    WithCtrl(char16_t(KeyComma), KeyboardAction::Keypad, KeySettings),
};

// Searches the key entries with both ends included and takes the first with this code. On -1
// ShowPressed shows nothing, while the key's action still runs.
int EntryForCode(const SkinLayout& skin, std::int32_t code) {
    for (int i = FirstKeyEntry; i <= LastKeyEntry; ++i)
        if (skin.buttons[i].code == code)
            return i;
    return -1;
}

bool PenHolds(int entry) {
    return App.Panel.keyTracking && App.Panel.trackedKey == entry;
}

// A key's bounds include its last column and row, while a RECT leaves out its right and bottom
// edges, hence the + 1: a key from 10 to 29 needs a right edge of 30.
void RedrawKey(HWND hwnd, SkinButton& key) {
    if (DrawButtonFace(key, App.Panel.backDC, App.Panel.faceDC, App.Panel.pressedFaceDC)) {
        RECT r{key.left, key.top, key.right + 1, key.bottom + 1};
        InvalidateRect(hwnd, &r, FALSE);
    }
}

void ReleaseLook(HWND hwnd) {
    KillTimer(hwnd, KeyLookTimer);
    // LookEntry is an index into LookSkin's buttons, so the key is raised only while that skin is
    // still attached and the pen is not on the key. The look's fields are cleared below in either
    // case.
    if (App.LookEntry >= 0 && App.LookSkin == App.Panel.skin && App.Panel.attached &&
        !PenHolds(App.LookEntry)) {
        // EXC's look is the mode's: it stays down while the exchanger shows.
        SkinButton& key = App.Panel.skin->buttons[App.LookEntry];
        // The mode is read when the key comes up, so an EXC press that switched it in between
        // leaves the key as the new mode wants it.
        SetButtonPressed(key, App.LookEntry == ExcKeyEntry && App.Panel.exchangerMode);
        RedrawKey(hwnd, key);
    }
    App.LookEntry = -1;
    App.LookSkin = nullptr;
    App.LookKey = 0;
}

// Ends the former look first, even when the new code has no key to show. byKey is the virtual key
// that holds the look down; with 0 the timer alone ends it.
void ShowPressed(HWND hwnd, std::int32_t code, UINT byKey) {
    ReleaseLook(hwnd);
    if (!App.Panel.attached || App.Panel.skin == nullptr)
        return;
    int entry = EntryForCode(*App.Panel.skin, code);
    if (entry < 0 || PenHolds(entry))
        return;
    SkinButton& key = App.Panel.skin->buttons[entry];
    SetButtonPressed(key, true);
    RedrawKey(hwnd, key);
    App.LookEntry = entry;
    App.LookSkin = App.Panel.skin;
    App.LookKey = byKey;
    App.LookMomentOver = false;
    SetTimer(hwnd, KeyLookTimer, KeyLookTimerMs, nullptr);
}

void ClearTheEntry(HWND hwnd) {
    if (App.Panel.exchangerMode) {
        App.Exchange.PressKey(KeyClear);
    } else {
        // As a CE/C that follows another key: the entry only.
        App.Engine.PressKey(KeyClear, KeyNone);
        // The call above gave the engine KeyNone as the previous key; the clear is now recorded as
        // the last key for the press that follows.
        App.Engine.LastKey = KeyClear;
    }
    App.Panel.Present(hwnd);
}

void ChooseSourceLine(HWND hwnd, int line) {
    if (!App.Panel.exchangerMode)
        return;
    App.Exchange.FromIndex = line;
    App.Panel.PrepareExchangerDisplay();
    App.Panel.Present(hwnd);
}

void CopyDisplay() {
    if (App.Panel.exchangerMode)
        PutClipboardText(App.Exchange.SourceText());
    else
        OnCopyCommand();
}

void PasteIntoDisplay(HWND hwnd) {
    if (!App.Panel.exchangerMode) {
        OnPasteCommand(hwnd);
        return;
    }
    std::u16string text;
    if (!GetClipboardText(text))
        return;
    DisplayNumber pasted;
    pasted.Parse(text);
    App.Exchange.SetSource(pasted);
    App.Panel.Present(hwnd);
}

void Act(HWND hwnd, const KeyBinding& binding, UINT byKey) {
    switch (binding.action) {
    case KeyboardAction::Keypad:
        ShowPressed(hwnd, binding.code, byKey);
        DispatchKey(binding.code);
        break;
    case KeyboardAction::ClearEntry:
        ShowPressed(hwnd, binding.code, byKey);
        ClearTheEntry(hwnd);
        break;
    case KeyboardAction::SourceLine:
        ChooseSourceLine(hwnd, binding.code);
        break;
    case KeyboardAction::Copy:
        CopyDisplay();
        break;
    case KeyboardAction::Paste:
        PasteIntoDisplay(hwnd);
        break;
    }
}

void KeyDown(HWND hwnd, UINT key) {
    if (key == VK_CONTROL) {
        App.ControlHeld = true;
        return;
    }
    if (key == VK_SHIFT || key == VK_MENU)
        return;
    // Recorded before the lookup, because a digit has no binding here: key 0x35 goes down and
    // finds nothing, then the WM_CHAR '5' that follows passes 0x35 to Act as the key holding the
    // look.
    App.HeldKey = key;
    // The table holds 16-bit values; a larger number would be cut by the cast, 0x10071 becoming
    // 0x71, and act as F2.
    if (key > 0xFFFF)
        return;
    const KeyBinding* binding = FindKeyBinding(
        App.ControlHeld ? KeyInput::ControlKey : KeyInput::VirtualKey, char16_t(key));
    if (binding != nullptr)
        Act(hwnd, *binding, key);
}

void KeyUp(HWND hwnd, UINT key) {
    if (key == VK_CONTROL)
        App.ControlHeld = false;
    if (key == App.HeldKey)
        App.HeldKey = 0;
    // The look ends at the later of two events, key up and timer. Before the timer, clearing
    // LookKey leaves the release to OnKeyLookTimer; after it, the key comes up here.
    if (App.LookKey != 0 && key == App.LookKey) {
        App.LookKey = 0;
        if (App.LookMomentOver)
            ReleaseLook(hwnd);
    }
}

// Ctrl+M also arrives as the character 0x0D, which the table would take for Enter and its '=';
// ControlHeld, set by KeyDown, stops that.
void TypedCharacter(HWND hwnd, WPARAM character) {
    // A Ctrl combination is a command, never also its letter.
    if (App.ControlHeld || character > 0xFFFF)
        return;
    if (const KeyBinding* binding = FindKeyBinding(KeyInput::Character, char16_t(character)))
        Act(hwnd, *binding, App.HeldKey);
}

} // namespace

const KeyBinding* FindKeyBinding(KeyInput input, char16_t value) {
    for (const KeyBinding& b : KeyboardTable)
        if (b.input == input && b.value == value)
            return &b;
    return nullptr;
}

void OnKeyboard(HWND hwnd, UINT message, WPARAM wParam) {
    switch (message) {
    case WM_KEYDOWN:
        KeyDown(hwnd, UINT(wParam));
        break;
    case WM_KEYUP:
        KeyUp(hwnd, UINT(wParam));
        break;
    case WM_CHAR:
        TypedCharacter(hwnd, wParam);
        break;
    }
}

// A window timer repeats until killed, so it is stopped at its first tick. If LookKey is still set
// the key is held, and KeyUp ends the look.
void OnKeyLookTimer(HWND hwnd) {
    KillTimer(hwnd, KeyLookTimer);
    App.LookMomentOver = true;
    if (App.LookKey == 0)
        ReleaseLook(hwnd);
}

// Once another window has the keyboard, the WM_KEYUP of Ctrl goes there, and a ControlHeld left
// true would make TypedCharacter drop what is typed next. Before a skin change this has to run
// first, since ReleaseLook raises a key only in the skin still attached.
void ForgetHeldKeys(HWND hwnd) {
    App.ControlHeld = false;
    App.HeldKey = 0;
    ReleaseLook(hwnd);
}
