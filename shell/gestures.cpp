// The stylus on the main window: taps on keys, drags off them, the long press
// on the display (a menu, or in exchanger mode the menu or the currency
// picker), and short taps that choose the exchanger's source line.

#include "shell/velmo_app.h"
#include "display/currency_picker.h"
#include "shell/drag.h"
#include "shell/key_dispatch.h"
#include "shell/picker_request.h"
#include "shell/velmo_timers.h"

PenPoint PenPosition{0, 0};
PenPoint DragAnchor{0, 0};
bool DragArmed = false;
bool LongPressArmed = false;
bool RegionPressPending = false;

HWND PickerWindow = nullptr;

// Lets the stylus go only if the main window holds it: a pen that comes up
// while the long-press menu is open must not take the stylus from the menu.
static void ReleaseOwnCapture(HWND hwnd)
{
    if (GetCapture() == hwnd)
        ReleaseCapture();
}

static RECT WindowRect(HWND hwnd)
{
    RECT r{0, 0, 0, 0};
    GetWindowRect(hwnd, &r);
    return r;
}

void OnPenDown(HWND hwnd, int x, int y)
{
    SetCapture(hwnd);
    WarmUpFontsSoon();
    if (Panel.PressButton(hwnd, x, y))
        return;

    RECT r = WindowRect(hwnd);
    PenPosition = PenPoint{SHORT(x + r.left), SHORT(y + r.top)};
    DragAnchor = PenPosition;

    bool onDisplay = Panel.HitDisplay(x, y);
    if (Panel.exchangerMode && onDisplay) {
        // A press between the four areas holds nothing; the timer still
        // decides, and finds nothing.
        std::int32_t region = -1;
        Panel.PressRegion(x, y, region);
        RegionPressPending = true;
        SetTimer(hwnd, LongPressTimer, LongPressTimerMs, nullptr);
        return;
    }
    if (onDisplay) {
        LongPressArmed = true;
        SetTimer(hwnd, LongPressTimer, LongPressTimerMs, nullptr);
    }
    DragArmed = true;
    SetTimer(hwnd, DragTimer, DragTimerMs, nullptr);
}

void OnPenMove(HWND hwnd, int x, int y)
{
    if (Panel.TrackButton(hwnd, x, y))
        return;
    RECT r = WindowRect(hwnd);
    PenPosition = PenPoint{SHORT(x + r.left), SHORT(y + r.top)};
}

void OnDragTimer(HWND hwnd)
{
    if (!DragArmed)
        return;
    SHORT dx = SHORT(PenPosition.x - DragAnchor.x);
    SHORT dy = SHORT(PenPosition.y - DragAnchor.y);
    if (!DragStepDue(dx, dy))
        return;
    if (LongPressArmed) {
        KillTimer(hwnd, LongPressTimer);
        SetTimer(hwnd, LongPressTimer, LongPressTimerMs, nullptr);
    }
    RECT r = WindowRect(hwnd);
    POINT to = BoundedDragPosition(r, dx, dy);
    SetWindowPos(hwnd, nullptr, to.x, to.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    Settings.Left = to.x;
    Settings.Top = to.y;
    DragAnchor = PenPosition;
}

static HMENU BuildDisplayMenu()
{
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, CommandCopy, u"&Copy");
    AppendMenu(menu, MF_STRING, CommandPaste, u"&Paste");
    return menu;
}

// The clipboard's text read as a number; false when there is no text to read.
static bool PastedNumber(DisplayNumber& pasted)
{
    std::u16string text;
    if (!GetClipboardText(text))
        return false;
    pasted.Parse(text);
    return true;
}

static std::u16string LineText(int line)
{
    return line == Exchange.SourceLine() ? Exchange.SourceText() : Exchange.TargetText();
}

static void PasteIntoLine(int line)
{
    // The pressed line becomes the source even when there is nothing to paste.
    Exchange.FromIndex = line;
    Panel.PrepareExchangerDisplay();
    DisplayNumber pasted;
    if (PastedNumber(pasted))
        Exchange.SetSource(pasted);
}

static void OpenPicker(HWND hwnd, int line)
{
    RECT r = WindowRect(hwnd);
    const SkinButton& area = Panel.skin->buttons[SymbolEntry0 + line];
    PickerAnchor = PickerAnchorFor(r, area);
    PickerOwner = hwnd;
    PickerLine = line;
    // One popup at a time: one still open from before goes first.
    if (PickerWindow != nullptr && IsWindow(PickerWindow))
        DestroyWindow(PickerWindow);
    PickerWindow = OpenCurrencyPicker(Instance, hwnd, Settings);
}

static void RegionLongPress(HWND hwnd)
{
    RegionPressPending = false;
    KillTimer(hwnd, LongPressTimer);
    ReleaseOwnCapture(hwnd);

    RECT r = WindowRect(hwnd);
    std::int32_t region = -1;
    if (!Panel.ReleaseRegion(PenPosition.x - r.left, PenPosition.y - r.top, region))
        return;
    if (region == 0 || region == 1) {
        HMENU menu = BuildDisplayMenu();
        UINT chosen = UINT(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_BOTTOMALIGN | TPM_RIGHTALIGN,
                                          PenPosition.x, PenPosition.y, 0, hwnd, nullptr));
        DestroyMenu(menu);
        if (chosen == CommandCopy)
            PutClipboardText(LineText(region));
        else if (chosen == CommandPaste)
            PasteIntoLine(region);
    } else if (region == 2 || region == 3) {
        OpenPicker(hwnd, region - 2);
    }
    Panel.Present(hwnd);
}

void OnLongPressTimer(HWND hwnd)
{
    if (RegionPressPending) {
        RegionLongPress(hwnd);
        return;
    }
    LongPressArmed = false;
    DragArmed = false;
    KillTimer(hwnd, LongPressTimer);
    KillTimer(hwnd, DragTimer);
    ReleaseOwnCapture(hwnd);

    HMENU menu = BuildDisplayMenu();
    TrackPopupMenu(menu, TPM_BOTTOMALIGN | TPM_RIGHTALIGN, PenPosition.x, PenPosition.y, 0, hwnd,
                   nullptr);
    DestroyMenu(menu);
}

void OnPenUp(HWND hwnd, int x, int y)
{
    ReleaseOwnCapture(hwnd);
    if (LongPressArmed) {
        LongPressArmed = false;
        KillTimer(hwnd, LongPressTimer);
    }
    if (DragArmed) {
        KillTimer(hwnd, DragTimer);
        DragArmed = false;
        return;
    }
    if (RegionPressPending) {
        RegionPressPending = false;
        KillTimer(hwnd, LongPressTimer);
        std::int32_t region = -1;
        if (Panel.ReleaseRegion(x, y, region)) {
            if (region == -1)
                return;
            Exchange.FromIndex = region % 2;
            Panel.PrepareExchangerDisplay();
            Panel.Present(hwnd);
        }
    }
    std::int32_t code = 0;
    if (Panel.ReleaseButton(hwnd, x, y, code))
        DispatchKey(code);
}

void OnCopyCommand()
{
    PutClipboardText(Engine.CurrentRegister().SignedText());
}

void OnPasteCommand(HWND hwnd)
{
    DisplayNumber pasted;
    if (!PastedNumber(pasted))
        return;
    Engine.LoadEntry(pasted);
    Panel.Present(hwnd);
}
