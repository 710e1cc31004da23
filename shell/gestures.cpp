// The stylus on the main window: taps on keys, drags off them, the long press
// on the display (a menu, or in exchanger mode the menu or the currency
// picker), and short taps that choose the exchanger's source line.

#include "app/velmo_timers.h"
#include "display/currency_picker.h"
#include "shell/drag.h"
#include "shell/key_dispatch.h"
#include "shell/picker_request.h"
#include "shell/velmo_app.h"

// Lets the stylus go only if the main window holds it: a pen that comes up
// while the long-press menu is open must not take the stylus from the menu.
static void ReleaseOwnCapture(HWND hwnd) {
    if (GetCapture() == hwnd)
        ReleaseCapture();
}

static RECT WindowRect(HWND hwnd) {
    RECT r{0, 0, 0, 0};
    GetWindowRect(hwnd, &r);
    return r;
}

void OnPenDown(HWND hwnd, int x, int y) {
    SetCapture(hwnd);
    WarmUpFontsSoon();
    if (App.Panel.PressButton(hwnd, x, y))
        return;

    RECT r = WindowRect(hwnd);
    App.PenPosition = PenPoint{SHORT(x + r.left), SHORT(y + r.top)};
    App.DragAnchor = App.PenPosition;

    bool onDisplay = App.Panel.HitDisplay(x, y);
    if (App.Panel.exchangerMode && onDisplay) {
        // A press between the four areas holds nothing; the timer still
        // decides, and finds nothing.
        std::int32_t region = -1;
        App.Panel.PressRegion(x, y, region);
        App.RegionPressPending = true;
        SetTimer(hwnd, LongPressTimer, LongPressTimerMs, nullptr);
        return;
    }
    if (onDisplay) {
        App.LongPressArmed = true;
        SetTimer(hwnd, LongPressTimer, LongPressTimerMs, nullptr);
    }
    App.DragArmed = true;
    SetTimer(hwnd, DragTimer, DragTimerMs, nullptr);
}

void OnPenMove(HWND hwnd, int x, int y) {
    if (App.Panel.TrackButton(hwnd, x, y))
        return;
    RECT r = WindowRect(hwnd);
    App.PenPosition = PenPoint{SHORT(x + r.left), SHORT(y + r.top)};
}

void OnDragTimer(HWND hwnd) {
    if (!App.DragArmed)
        return;
    SHORT dx = SHORT(App.PenPosition.x - App.DragAnchor.x);
    SHORT dy = SHORT(App.PenPosition.y - App.DragAnchor.y);
    if (!DragStepDue(dx, dy))
        return;
    if (App.LongPressArmed) {
        KillTimer(hwnd, LongPressTimer);
        SetTimer(hwnd, LongPressTimer, LongPressTimerMs, nullptr);
    }
    RECT r = WindowRect(hwnd);
    POINT to = BoundedDragPosition(r, dx, dy);
    SetWindowPos(hwnd, nullptr, to.x, to.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    App.Settings.Left = to.x;
    App.Settings.Top = to.y;
    App.DragAnchor = App.PenPosition;
}

static HMENU BuildDisplayMenu() {
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, CommandCopy, u"&Copy");
    AppendMenu(menu, MF_STRING, CommandPaste, u"&Paste");
    return menu;
}

// The clipboard's text read as a number; false when there is no text to read.
static bool PastedNumber(DisplayNumber& pasted) {
    std::u16string text;
    if (!GetClipboardText(text))
        return false;
    pasted.Parse(text);
    return true;
}

static std::u16string LineText(int line) {
    return line == App.Exchange.SourceLine() ? App.Exchange.SourceText()
                                             : App.Exchange.TargetText();
}

static void PasteIntoLine(int line) {
    // The pressed line becomes the source even when there is nothing to paste.
    App.Exchange.FromIndex = line;
    App.Panel.PrepareExchangerDisplay();
    DisplayNumber pasted;
    if (PastedNumber(pasted))
        App.Exchange.SetSource(pasted);
}

static void OpenPicker(HWND hwnd, int line) {
    RECT r = WindowRect(hwnd);
    const SkinButton& area = App.Panel.skin->buttons[SymbolEntry0 + line];
    App.Picker.PickerAnchor = PickerAnchorFor(r, area);
    App.Picker.PickerOwner = hwnd;
    App.Picker.PickerLine = line;
    App.Picker.PickerSettings = &App.Settings;
    // One popup at a time: one still open from before goes first.
    if (App.PickerWindow != nullptr && IsWindow(App.PickerWindow))
        DestroyWindow(App.PickerWindow);
    App.PickerWindow = OpenCurrencyPicker(App.Instance, App.Picker);
}

static void RegionLongPress(HWND hwnd) {
    App.RegionPressPending = false;
    KillTimer(hwnd, LongPressTimer);
    ReleaseOwnCapture(hwnd);

    RECT r = WindowRect(hwnd);
    std::int32_t region = -1;
    if (!App.Panel.ReleaseRegion(App.PenPosition.x - r.left, App.PenPosition.y - r.top, region))
        return;
    if (region == 0 || region == 1) {
        HMENU menu = BuildDisplayMenu();
        UINT chosen = UINT(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_BOTTOMALIGN | TPM_RIGHTALIGN,
                                          App.PenPosition.x, App.PenPosition.y, 0, hwnd, nullptr));
        DestroyMenu(menu);
        if (chosen == CommandCopy)
            PutClipboardText(LineText(region));
        else if (chosen == CommandPaste)
            PasteIntoLine(region);
    } else if (region == 2 || region == 3) {
        OpenPicker(hwnd, region - 2);
    }
    App.Panel.Present(hwnd);
}

void OnLongPressTimer(HWND hwnd) {
    if (App.RegionPressPending) {
        RegionLongPress(hwnd);
        return;
    }
    App.LongPressArmed = false;
    App.DragArmed = false;
    KillTimer(hwnd, LongPressTimer);
    KillTimer(hwnd, DragTimer);
    ReleaseOwnCapture(hwnd);

    HMENU menu = BuildDisplayMenu();
    TrackPopupMenu(menu, TPM_BOTTOMALIGN | TPM_RIGHTALIGN, App.PenPosition.x, App.PenPosition.y, 0,
                   hwnd, nullptr);
    DestroyMenu(menu);
}

void OnPenUp(HWND hwnd, int x, int y) {
    ReleaseOwnCapture(hwnd);
    if (App.LongPressArmed) {
        App.LongPressArmed = false;
        KillTimer(hwnd, LongPressTimer);
    }
    if (App.DragArmed) {
        KillTimer(hwnd, DragTimer);
        App.DragArmed = false;
        return;
    }
    if (App.RegionPressPending) {
        App.RegionPressPending = false;
        KillTimer(hwnd, LongPressTimer);
        std::int32_t region = -1;
        if (App.Panel.ReleaseRegion(x, y, region)) {
            if (region == -1)
                return;
            App.Exchange.FromIndex = region % 2;
            App.Panel.PrepareExchangerDisplay();
            App.Panel.Present(hwnd);
        }
    }
    std::int32_t code = 0;
    if (App.Panel.ReleaseButton(hwnd, x, y, code))
        DispatchKey(code);
}

void OnCopyCommand() {
    PutClipboardText(App.Engine.CurrentRegister().SignedText());
}

void OnPasteCommand(HWND hwnd) {
    DisplayNumber pasted;
    if (!PastedNumber(pasted))
        return;
    App.Engine.LoadEntry(pasted);
    App.Panel.Present(hwnd);
}
