// The calculator program's state, and what the main window and the settings
// window both say with it.

#include "app/velmo_state.h"

VelmoApp App;

void VelmoApp::Reset() {
    Settings = AppSettings();
    // Settings is renewed first because the engine and the exchanger are built from it; it is
    // assigned in place, so its address stays the same.
    Engine = CalculatorEngine(Settings.TaxRate);
    Exchange = Exchanger(Settings);
    Panel = DisplayPanel();
    LargeSkin = MakeSkin(LargeSkinDefinition);
    SmallSkin = MakeSkin(SmallSkinDefinition);
    Instance = nullptr;
    // The window handles are only forgotten here; no window is destroyed.
    MainWindow = nullptr;
    ProgramDirectory.clear();
    LauncherWindow = nullptr;
    ShowAtStart = false;
    StartedLauncher = false;
    LargeSkinAttached = false;
    SettingsInitialTab = 0;
    PenPosition = PenPoint{0, 0};
    DragAnchor = PenPoint{0, 0};
    DragArmed = false;
    LongPressArmed = false;
    RegionPressPending = false;
    ControlHeld = false;
    HeldKey = 0;
    LookEntry = -1;
    LookSkin = nullptr;
    LookKey = 0;
    LookMomentOver = false;
    Picker = PickerRequest{};
    PickerWindow = nullptr;
    TaxPageWindow = nullptr;
    EditBuffer = CurrencyRecord{};
}

int MessageBoxFromStrings(HWND owner, int textId, int captionId, UINT style) {
    // Zeroed so that a string that fails to load shows as empty text.
    WCHAR text[254] = {0};
    WCHAR caption[254] = {0};
    // The 254 counts WCHARs with the terminator, so a longer string is cut to 253 characters.
    LoadString(App.Instance, textId, text, 254);
    LoadString(App.Instance, captionId, caption, 254);
    return MessageBox(owner, text, caption, style);
}
