// The dialog's keys: the tab order over the controls, Enter for the default
// push button, Esc for IDCANCEL, Ctrl+Tab from tab to tab of a tab control.

#include "platform/dialogs/dialog_internal.h"

#include "platform/dialogs/dialog_controls.h"
#include "platform/windowing/window_internal.h"

#include <algorithm>
#include <string_view>

namespace ce::detail {
namespace {

constexpr UINT EM_SETSEL = 0x00B1; // an edit reached by Tab selects its whole text

// The keys come one by one; Shift+Tab and Ctrl+Tab need to know.
bool shiftDown = false;
bool controlDown = false;

bool HoldsControls(WindowRecord& w) {
    return FindDialog(w.hwnd) != nullptr || (w.exStyle & WS_EX_CONTROLPARENT) != 0;
}

// The controls of a dialog in creation order, going into child dialogs (pages)
// wherever they sit: directly, or inside a control such as a tab control. A
// control's own pages come before it: the page's fields first, then the row
// of tabs that changes pages, so that a dialog opens on its page's first field.
void Collect(WindowRecord& w, std::vector<HWND>& out, int depth) {
    if (depth > 16)
        return;
    for (HWND h : std::vector<HWND>(w.children)) {
        WindowRecord* c = Find(h);
        if (c == nullptr)
            continue;
        if (HoldsControls(*c)) {
            if (c->style & WS_VISIBLE)
                Collect(*c, out, depth + 1);
            continue;
        }
        HWND control = c->hwnd;
        for (HWND inner : std::vector<HWND>(c->children))
            if (WindowRecord* page = Find(inner);
                page && HoldsControls(*page) && (page->style & WS_VISIBLE))
                Collect(*page, out, depth + 1);
        out.push_back(control);
    }
}

bool IsTabStop(HWND h) {
    return (GetWindowLong(h, GWL_STYLE) & WS_TABSTOP) && IsWindowVisible(h) && IsWindowEnabled(h);
}

std::vector<HWND> TabStops(HWND dialog) {
    std::vector<HWND> all = DialogControls(dialog), stops;
    std::copy_if(all.begin(), all.end(), std::back_inserter(stops), IsTabStop);
    return stops;
}

// The control that has the focus, or the one inside which it lies.
HWND ControlWithFocus(HWND dialog, HWND focus) {
    std::vector<HWND> controls = DialogControls(dialog);
    for (HWND h = focus; h != nullptr;
         h = (GetWindowLong(h, GWL_STYLE) & WS_CHILD) ? GetParent(h) : nullptr)
        if (std::find(controls.begin(), controls.end(), h) != controls.end())
            return h;
    return nullptr;
}

void MoveFocus(HWND dialog, HWND target) {
    if (target == nullptr)
        return;
    SetFocus(target);
    if (SendMessage(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessage(target, EM_SETSEL, 0, -1);
    if (DialogRecord* d = FindDialog(dialog))
        d->lastFocus = target;
}

void Command(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    if (control != nullptr && !IsWindowEnabled(control))
        return;
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                reinterpret_cast<LPARAM>(control));
}

// Enter: the push button that has the focus, else the default push button,
// else IDOK. The focused button is clicked itself, so that the page it sits
// on hears of it rather than the dialog around the page.
void PressDefault(HWND dialog, HWND focused) {
    if (focused != nullptr &&
        (SendMessage(focused, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
        SendMessage(focused, BM_CLICK, 0, 0);
        return;
    }
    LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
    Command(dialog, HIWORD(static_cast<DWORD_PTR>(def)) == DC_HASDEFID
                        ? LOWORD(static_cast<DWORD_PTR>(def))
                        : IDOK);
}

bool IsDialogKey(WPARAM key) {
    return key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE;
}

HWND TabControlOf(HWND dialog) {
    for (HWND h : DialogControls(dialog)) {
        WCHAR name[32] = {0};
        if (GetClassName(h, name, 32) > 0 && std::u16string_view(name) == WC_TABCONTROL)
            return h;
    }
    return nullptr;
}

// Ctrl+Tab (Ctrl+Shift+Tab backwards, both going round) chooses the next tab
// as a tap on it would, wherever the focus is in the dialog. False when the
// dialog has no tab control.
bool StepTabs(HWND dialog, bool back) {
    HWND tabs = TabControlOf(dialog);
    if (tabs == nullptr)
        return false;
    int count = static_cast<int>(SendMessage(tabs, TCM_GETITEMCOUNT, 0, 0));
    if (count <= 0)
        return true;
    int from = static_cast<int>(SendMessage(tabs, TCM_GETCURSEL, 0, 0));
    int to = from < 0 ? 0 : (from + (back ? count - 1 : 1)) % count;
    NMHDR changing{};
    changing.code = TCN_SELCHANGING;
    if (NotifyParent(tabs, changing) != 0 || !IsWindow(tabs))
        return true;
    SendMessage(tabs, TCM_SETCURSEL, static_cast<WPARAM>(to), 0);
    NMHDR change{};
    change.code = TCN_SELCHANGE;
    NotifyParent(tabs, change);
    return true;
}

} // namespace

std::vector<HWND> DialogControls(HWND dialog) {
    std::vector<HWND> out;
    if (WindowRecord* w = Find(dialog))
        Collect(*w, out, 0);
    return out;
}

HWND FirstTabStop(HWND dialog) {
    std::vector<HWND> stops = TabStops(dialog);
    if (!stops.empty())
        return stops.front();
    // A dialog being made is not shown yet: its first tab stop is the first
    // one that will show with it.
    for (HWND h : DialogControls(dialog))
        if ((GetWindowLong(h, GWL_STYLE) & (WS_TABSTOP | WS_VISIBLE | WS_DISABLED)) ==
            (WS_TABSTOP | WS_VISIBLE))
            return h;
    return nullptr;
}

} // namespace ce::detail

using namespace ce::detail;

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> stops = TabStops(dialog);
    if (stops.empty())
        return nullptr;
    auto it = std::find(stops.begin(), stops.end(), ControlWithFocus(dialog, control));
    if (it == stops.end())
        return previous ? stops.back() : stops.front();
    std::size_t i = static_cast<std::size_t>(it - stops.begin());
    return previous ? stops[(i + stops.size() - 1) % stops.size()] : stops[(i + 1) % stops.size()];
}

BOOL IsDialogMessage(HWND dialog, LPMSG msg) {
    if (msg == nullptr || FindDialog(dialog) == nullptr)
        return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd))
        return FALSE;
    if ((msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) && msg->wParam == VK_SHIFT)
        shiftDown = msg->message == WM_KEYDOWN;
    if ((msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) && msg->wParam == VK_CONTROL)
        controlDown = msg->message == WM_KEYDOWN;
    bool tabMessage = msg->message == WM_KEYDOWN || msg->message == WM_CHAR;
    if (controlDown && msg->wParam == VK_TAB && tabMessage) {
        if (msg->message == WM_CHAR && TabControlOf(dialog) != nullptr)
            return TRUE;
        if (msg->message == WM_KEYDOWN && StepTabs(dialog, shiftDown))
            return TRUE;
    }
    bool key = msg->message == WM_KEYDOWN && IsDialogKey(msg->wParam);
    bool character = msg->message == WM_CHAR &&
                     (msg->wParam == u'\t' || msg->wParam == u'\r' || msg->wParam == 0x1B);
    if (key || character) {
        LRESULT code =
            SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
        bool wanted = (code & DLGC_WANTALLKEYS) || (msg->wParam == VK_TAB && (code & DLGC_WANTTAB));
        if (!wanted) {
            if (key) {
                HWND focused = ControlWithFocus(dialog, GetFocus());
                if (msg->wParam == VK_TAB)
                    MoveFocus(dialog, GetNextDlgTabItem(dialog, focused, shiftDown));
                else if (msg->wParam == VK_RETURN)
                    PressDefault(dialog, focused);
                else
                    Command(dialog, IDCANCEL);
            }
            // The character of a key the dialog took is nobody's.
            return TRUE;
        }
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}
