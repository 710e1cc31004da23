#pragma once
// The calculator program's state, in one object: the process-wide objects,
// the main window's and the settings window's own. It lives from start to
// exit; everything on the one user-interface thread reaches it as App.

#include <cstdint>
#include <string>

#include "currency/app_settings.h"
#include "currency/exchanger.h"
#include "display/display_panel.h"
#include "display/picker_request.h"
#include "display/skin.h"
#include "engine/calculator_engine.h"
#include "platform/windows.h"

// What the stylus is doing on the main window: its latest screen position,
// where the last drag step left it, and which gestures the pen-down armed.
struct PenPoint {
    SHORT x;
    SHORT y;
};

struct VelmoApp {
    // Constructed in this order: the engine reads its tax rate from the
    // settings, the exchanger its table.
    AppSettings Settings;
    CalculatorEngine Engine{Settings.TaxRate};
    Exchanger Exchange{Settings};
    DisplayPanel Panel;
    // The two skins, their bitmaps loaded by the main window.
    SkinLayout LargeSkin = MakeSkin(LargeSkinDefinition);
    SkinLayout SmallSkin = MakeSkin(SmallSkinDefinition);

    HINSTANCE Instance = nullptr;
    HWND MainWindow = nullptr;
    // The directory of the running executable, with its trailing separator.
    std::u16string ProgramDirectory;
    HWND LauncherWindow = nullptr;
    bool ShowAtStart = false;
    bool StartedLauncher = false;
    bool LargeSkinAttached = false;
    // The tab the settings window opens on.
    int SettingsInitialTab = 0;

    PenPoint PenPosition{0, 0};
    PenPoint DragAnchor{0, 0};
    bool DragArmed = false;
    bool LongPressArmed = false;
    bool RegionPressPending = false;

    // The keyboard as the main window has seen it: Ctrl, and the key whose
    // press is being typed (the character of a WM_CHAR belongs to it).
    bool ControlHeld = false;
    UINT HeldKey = 0;
    // The face key shown pressed for the keyboard, on the skin it was pressed
    // on; it comes up when its moment is over and the key that pressed it is up.
    int LookEntry = -1;
    SkinLayout* LookSkin = nullptr;
    UINT LookKey = 0;
    bool LookMomentOver = false;

    // The main window's currency picker: the request it made and the popup.
    PickerRequest Picker;
    HWND PickerWindow = nullptr;

    // The tax page of the open settings window; the currency list refreshes
    // its rate fields after an edit or a deletion.
    HWND TaxPageWindow = nullptr;
    // The record the currency editor works on: filled by the list page before
    // it runs the editor and read back afterwards. The editor writes it only
    // when its ok finds the fields complete.
    CurrencyRecord EditBuffer{};

    VelmoApp() = default;
    // The engine and the exchanger point into the settings beside them.
    VelmoApp(const VelmoApp&) = delete;
    VelmoApp& operator=(const VelmoApp&) = delete;

    // Size 1 is the large skin; every other value the small one.
    SkinLayout& SkinForSize(int size) { return size == 1 ? LargeSkin : SmallSkin; }

    // Everything as at the program's start (for tests that start it again).
    void Reset();
};

extern VelmoApp App;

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

// A message box whose text and caption come from the string table.
int MessageBoxFromStrings(HWND owner, int textId, int captionId, UINT style);
