#pragma once
// The calculator's main window and its program: the entry, the window
// procedure and its parts (the stylus, the clipboard, the exchanger switch),
// their timers and commands. The state they share is App (app/velmo_state.h).

#include <string>

#include "app/velmo_state.h"
#include "app/velmo_timers.h"
#include "display/skin.h"
#include "platform/windows.h"

// Context menu commands.
constexpr UINT CommandCopy = 161;
constexpr UINT CommandPaste = 162;

// The program: single copy, main window, message loop; the exit code.
int VelmoMain(HINSTANCE instance);
// Its parts: the entry up to the message loop (the main window, or null when
// another copy runs or the window cannot be made), and the clean-up after it.
HWND StartVelmo(HINSTANCE instance);
void EndVelmo();

// The main window's procedure and its class.
LRESULT CALLBACK MainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
bool RegisterMainWindowClass(HINSTANCE instance);

// The stylus on the main window.
void OnPenDown(HWND hwnd, int x, int y);
// Loads the displays' fonts once the queue is empty, the first time only.
void WarmUpFontsSoon();
void OnPenMove(HWND hwnd, int x, int y);
void OnPenUp(HWND hwnd, int x, int y);
void OnDragTimer(HWND hwnd);
void OnLongPressTimer(HWND hwnd);
void OnCopyCommand();
void OnPasteCommand(HWND hwnd);

// Unicode text on the clipboard; false when it cannot be used.
bool PutClipboardText(const std::u16string& text);
bool GetClipboardText(std::u16string& text);

// Exchanger mode on or off, with everything the switch hands over.
void ToggleExchangerMode(HWND hwnd);
