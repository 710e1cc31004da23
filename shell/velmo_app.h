#pragma once
// The calculator program's process-wide objects, and the main window's own
// state. They live from start to exit; everything on the one user-interface
// thread reaches them directly.

#include <cstdint>
#include <string>

#include "currency/app_settings.h"
#include "currency/exchanger.h"
#include "display/display_panel.h"
#include "display/skin.h"
#include "engine/calculator_engine.h"
#include "platform/windows.h"
#include "shell/velmo_timers.h"

extern AppSettings Settings;
extern CalculatorEngine Engine;
extern Exchanger Exchange;
extern DisplayPanel Panel;

extern HINSTANCE Instance;
extern HWND MainWindow;
// The directory of the running executable, with its trailing separator.
extern std::u16string ProgramDirectory;
extern HWND LauncherWindow;
extern bool ShowAtStart;
extern bool StartedLauncher;
extern bool LargeSkinAttached;
// The tab the settings window opens on.
extern int SettingsInitialTab;

// Context menu commands.
constexpr UINT CommandCopy = 161;
constexpr UINT CommandPaste = 162;

// Resources of the program.
constexpr int IconProgram = 101;
constexpr int BitmapLargeFace = 104;
constexpr int BitmapLargePressed = 141;
constexpr int BitmapLargeStrip = 148;
constexpr int BitmapSmallFace = 143;
constexpr int BitmapSmallPressed = 142;
constexpr int BitmapSmallStrip = 149;
constexpr int StringEuroUndeletable = 302;
constexpr int StringCaption = 303;
constexpr int StringBaseUndeletable = 304;
constexpr int StringConfirmDelete = 305;
constexpr int StringConfirmExit = 306;
constexpr int StringAboutTitle = 313;
constexpr int StringSettingsTitle = 314;
constexpr int StringCurrenciesTitle = 315;
constexpr int StringPropertiesTitle = 316;
constexpr int StringFillAllFields = 317;
constexpr int StringBaseUneditable = 318;
constexpr int StringTableFull = 319;
constexpr int StringFolderTooLong = 330;
constexpr int StringShortcutNotWritten = 331;

// The program: single copy, main window, message loop; the exit code.
int VelmoMain(HINSTANCE instance);
// Its parts: the entry up to the message loop (the main window, or null when
// another copy runs or the window cannot be made), and the clean-up after it.
HWND StartVelmo(HINSTANCE instance);
void EndVelmo();

// The main window's procedure and its class.
LRESULT CALLBACK MainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
bool RegisterMainWindowClass(HINSTANCE instance);

// A message box whose text and caption come from the string table.
int MessageBoxFromStrings(HWND owner, int textId, int captionId, UINT style);

// What the stylus is doing on the main window: its latest screen position,
// where the last drag step left it, and which gestures the pen-down armed.
struct PenPoint {
    SHORT x;
    SHORT y;
};
extern PenPoint PenPosition;
extern PenPoint DragAnchor;
extern bool DragArmed;
extern bool LongPressArmed;
extern bool RegionPressPending;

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
