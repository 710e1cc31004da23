// Dialogs from templates: making the window and its controls, the dialog's
// standard procedure, and the modal loop.

#include "platform/dialogs/dialog_internal.h"

#include "platform/dialogs/dialog_controls.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/resources/dialog_template.h"
#include "platform/resources/resources.h"
#include "platform/windowing/ui_style.h"
#include "platform/windowing/window_internal.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

namespace ce::detail {
namespace {

// Room for DWL_MSGRESULT, DWL_DLGPROC and DWL_USER.
constexpr int DialogWindowExtra = 12;

// The modal loop's view of its dialog, which outlives the window.
struct ModalState {
    // Set by EndDialog and polled by the modal loop. Since DefDlgProc frees the DialogRecord on
    // WM_NCDESTROY, DialogBoxParam can read the result only from here.
    bool ended = false;
    INT_PTR result = 0;
};

struct Registry {
    std::vector<std::unique_ptr<DialogRecord>> records;
    std::vector<std::pair<HWND, ModalState*>> modal;
    DialogRecord* pending =
        nullptr; // the dialog being made, until its window has its first message
};

Registry& Dialogs() {
    static Registry registry;
    return registry;
}

// The record of a dialog, taking up the one being made when its window
// receives its first message.
DialogRecord* Attach(HWND hwnd) {
    if (DialogRecord* d = FindDialog(hwnd))
        return d;
    Registry& r = Dialogs();
    if (r.pending != nullptr && r.pending->hwnd == nullptr && Find(hwnd) != nullptr) {
        r.pending->hwnd = Find(hwnd)->hwnd;
        return std::exchange(r.pending, nullptr);
    }
    return nullptr;
}

void Release(HWND hwnd) {
    Registry& r = Dialogs();
    auto it = std::find_if(r.records.begin(), r.records.end(),
                           [&](const auto& d) { return d->hwnd == hwnd; });
    if (it == r.records.end())
        return;
    std::unique_ptr<DialogRecord> d = std::move(*it);
    r.records.erase(it);
    for (HICON icon : d->icons)
        DestroyIcon(icon);
    for (HBITMAP bitmap : d->bitmaps)
        DeleteObject(bitmap);
    if (d->font != nullptr)
        DeleteObject(d->font);
}

ModalState* ModalStateOf(HWND hwnd) {
    for (auto& [h, state] : Dialogs().modal)
        if (h == hwnd)
            return state;
    return nullptr;
}

HWND TopLevelWindowOf(HWND hwnd) {
    WindowRecord* w = Find(hwnd);
    WindowRecord* top = TopLevelOf(w);
    return top != nullptr ? top->hwnd : nullptr;
}

HFONT CreateTemplateFont(const DialogTemplate& t) {
    const char16_t* face = t.fontFace.empty() ? ui::FaceName : t.fontFace.c_str();
    int points = t.fontFace.empty() ? 8 : t.fontPoints;
    return CreateFont(FontHeightForPoints(points), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET,
                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                      DEFAULT_PITCH | FF_SWISS, face);
}

// A captioned popup shows its caption bar unless it spans the screen's width,
// where the shell's navigation bar carries its title instead.
void UpdateCaption(HWND hwnd) {
    WindowRecord* w = Find(hwnd);
    if (w == nullptr)
        return;
    bool captioned = (w->style & WS_CAPTION) == WS_CAPTION && !(w->style & WS_CHILD);
    int height = captioned && (w->rect.right - w->rect.left) < Link().ScreenSize().cx
                     ? ui::CaptionHeight
                     : 0;
    if (height == w->captionHeight)
        return;
    w->captionHeight = height;
    w->frameDirty = true;
    InvalidateRect(hwnd, nullptr, TRUE);
}

void PaintCaption(HWND hwnd) {
    WindowRecord* w = Find(hwnd);
    if (w == nullptr || w->captionHeight == 0)
        return;
    int border = BorderOf(*w);
    RECT bar{border, border, (w->rect.right - w->rect.left) - border, border + w->captionHeight};
    std::u16string title = w->title;
    w->framePaint = true;
    HDC dc = GetDC(hwnd);
    FillRect(dc, &bar, GetSysColorBrush(COLOR_ACTIVECAPTION));
    HFONT bold = ui::CreateUiFont(true);
    HGDIOBJ old = SelectObject(dc, bold);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
    RECT text{bar.left + 4, bar.top, bar.right - 4, bar.bottom};
    DrawText(dc, title.c_str(), static_cast<int>(title.size()), &text,
             DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, old);
    DeleteObject(bold);
    ReleaseDC(hwnd, dc);
    if ((w = Find(hwnd)) != nullptr)
        w->framePaint = false;
}

// Where a popup dialog goes: its template place counts from the owner's client
// area; DS_CENTER centres it in the room between the shell's bars.
POINT PopupPlace(const DialogTemplate& t, HWND ownerTop, POINT place, SIZE size) {
    if (t.style & DS_CENTER) {
        SIZE screen = Link().ScreenSize();
        int top = ui::NavigationBarHeight, bottom = screen.cy - ui::MenuBarHeight;
        int y = top + (bottom - top - size.cy) / 2;
        if (y < top)
            y = std::max(0, std::min<int>(top, screen.cy - size.cy));
        return {(screen.cx - size.cx) / 2, y};
    }
    if (!(t.style & DS_ABSALIGN) && ownerTop != nullptr) {
        POINT origin{0, 0};
        ClientToScreen(ownerTop, &origin);
        place.x += origin.x;
        place.y += origin.y;
    }
    return place;
}

void LoadPicture(DialogRecord& d, HWND control, const DialogControlTemplate& c,
                 HINSTANCE instance) {
    char16_t cls[16]{};
    if (c.textResource < 0 || GetClassName(control, cls, 16) == 0 ||
        std::u16string_view(cls) != u"STATIC")
        return;
    // A picture whose resource is missing leaves the control blank.
    if ((c.style & SS_TYPEMASK) == SS_ICON) {
        if (HICON icon = LoadIcon(instance, MAKEINTRESOURCE(c.textResource))) {
            d.icons.push_back(icon);
            SendMessage(control, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
        }
    } else if ((c.style & SS_TYPEMASK) == SS_BITMAP) {
        if (HBITMAP bitmap = LoadBitmap(instance, MAKEINTRESOURCE(c.textResource))) {
            d.bitmaps.push_back(bitmap);
            SendMessage(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
        }
    }
}

// Makes the dialog window and its controls, then WM_INITDIALOG. nullptr when
// anything of it cannot be made; the program's procedure hears nothing of a
// dialog that failed.
HWND MakeDialog(const DialogTemplate& t, HINSTANCE instance, HWND parent, DLGPROC proc,
                LPARAM param, ModalState* modal) {
    bool child = (t.style & WS_CHILD) != 0;
    HWND ownerTop = child ? nullptr : TopLevelWindowOf(parent);
    if (child && Find(parent) == nullptr)
        return nullptr;

    auto record = std::make_unique<DialogRecord>();
    DialogRecord* d = record.get();
    d->modal = modal != nullptr;
    d->base = BaseUnitsOfFont(t.fontFace, t.fontPoints);
    d->font = CreateTemplateFont(t);
    Registry& r = Dialogs();
    r.records.push_back(std::move(record));
    r.pending = d;

    DWORD style = t.style & ~WS_VISIBLE;
    if (style & DS_MODALFRAME)
        style |= WS_BORDER; // the handheld's modal frame is its thin border
    int border = (style & WS_BORDER) ? 1 : 0;
    bool captioned = !child && (style & WS_CAPTION) == WS_CAPTION;
    SIZE client{DialogUnitsToPixelsX(t.cx, d->base), DialogUnitsToPixelsY(t.cy, d->base)};
    SIZE size{client.cx + 2 * border, client.cy + 2 * border};
    if (captioned && size.cx < Link().ScreenSize().cx)
        size.cy += ui::CaptionHeight;
    POINT place{DialogUnitsToPixelsX(t.x, d->base), DialogUnitsToPixelsY(t.y, d->base)};
    if (!child) {
        place = PopupPlace(t, ownerTop, place, size);
    } else if (t.style & DS_CENTER) {
        RECT room{};
        GetClientRect(parent, &room);
        place = {(room.right - size.cx) / 2, (room.bottom - size.cy) / 2};
    }

    HWND owner = child ? parent : ownerTop;
    HWND hwnd = nullptr;
    if (t.className.empty()) {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefDlgProc;
        wc.cbWndExtra = DialogWindowExtra;
        wc.hInstance = instance;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
        hwnd =
            CreateWindowOfClass(DialogClassName, wc, t.exStyle, t.caption.c_str(), style, place.x,
                                place.y, size.cx, size.cy, owner, nullptr, instance, nullptr);
    } else {
        hwnd = CreateWindowEx(t.exStyle, t.className.c_str(), t.caption.c_str(), style, place.x,
                              place.y, size.cx, size.cy, owner, nullptr, instance, nullptr);
    }
    if (r.pending == d) {
        // A window of a class whose procedure never passed a message to
        // DefDlgProc: there is no dialog.
        r.pending = nullptr;
        if (hwnd != nullptr && d->hwnd == nullptr)
            d->hwnd = Find(hwnd)->hwnd;
    }
    if (hwnd == nullptr) {
        Release(d->hwnd);
        std::erase_if(r.records, [&](const auto& rec) { return rec.get() == d; });
        return nullptr;
    }
    hwnd = d->hwnd;
    if (modal != nullptr)
        r.modal.emplace_back(hwnd, modal);
    UpdateCaption(hwnd);

    auto fail = [&] {
        d->proc = nullptr;
        DestroyWindow(hwnd);
        return nullptr;
    };
    for (const DialogControlTemplate& c : t.controls) {
        RECT px = DialogRectToPixels(c.x, c.y, c.cx, c.cy, d->base);
        HWND control = CreateWindowEx(
            c.exStyle, c.className.c_str(), c.textResource >= 0 ? u"" : c.text.c_str(), c.style,
            px.left, px.top, px.right - px.left, px.bottom - px.top, hwnd,
            reinterpret_cast<HMENU>(static_cast<std::intptr_t>(c.id)), instance, nullptr);
        if (control == nullptr || FindDialog(hwnd) != d)
            return fail();
        SendMessage(control, WM_SETFONT, reinterpret_cast<WPARAM>(d->font), FALSE);
        LoadPicture(*d, control, c, instance);
    }

    // The procedure hears of its dialog once the dialog is whole.
    d->proc = proc;
    HWND first = FirstTabStop(hwnd);
    d->lastFocus = first;
    LRESULT focusFirst = SendMessage(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    if (FindDialog(hwnd) != d)
        return nullptr; // the procedure destroyed it
    bool shown = modal != nullptr ? !d->ended : (t.style & WS_VISIBLE) != 0;
    // A page made hidden keeps its first control for when it is shown. The
    // first control is looked for again: the procedure may have made pages
    // whose fields come first.
    if (focusFirst && shown) {
        HWND now = FirstTabStop(hwnd);
        if (now == nullptr && first != nullptr && IsWindow(first))
            now = first;
        if (now != nullptr)
            SetFocus(now);
    }
    if (shown) {
        ShowWindow(hwnd, SW_SHOW);
        if (!child && (t.style & DS_SETFOREGROUND))
            SetForegroundWindow(hwnd);
        UpdateWindow(hwnd);
    }
    return hwnd;
}

bool IsCtlColor(UINT msg) {
    return msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC;
}

// An edit control that is read-only or disabled: it asks for the static
// colours, and is drawn as a field that takes no typing.
bool IsPlainField(HWND control) {
    char16_t cls[8]{};
    if (control == nullptr || GetClassName(control, cls, 8) == 0 ||
        std::u16string_view(cls) != u"EDIT")
        return false;
    auto style = static_cast<DWORD>(GetWindowLong(control, GWL_STYLE));
    return (style & ES_READONLY) || (style & WS_DISABLED);
}

// The control the dialog gives the focus to when it gets it itself.
HWND FocusTarget(DialogRecord& d) {
    HWND f = d.lastFocus;
    if (f != nullptr && IsWindow(f) && IsChild(d.hwnd, f) && IsWindowVisible(f) &&
        IsWindowEnabled(f))
        return f;
    return FirstTabStop(d.hwnd);
}

int TemplateDefaultId(HWND dialog) {
    for (HWND c : DialogControls(dialog))
        if (SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)
            return GetDlgCtrlID(c);
    return 0;
}

void SetDefaultId(DialogRecord& d, int id) {
    int old = d.defaultId >= 0 ? d.defaultId : TemplateDefaultId(d.hwnd);
    d.defaultId = id;
    if (old == id)
        return;
    if (HWND b = GetDlgItem(d.hwnd, old);
        b != nullptr && (SendMessage(b, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
        SendMessage(b, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    if (HWND b = GetDlgItem(d.hwnd, id);
        b != nullptr && (SendMessage(b, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON))
        SendMessage(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

// What the dialog does with a message its procedure left alone.
LRESULT StandardHandling(DialogRecord& d, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_ERASEBKGND: {
        auto dc = reinterpret_cast<HDC>(wParam);
        if (dc == nullptr)
            return 0;
        auto brush = reinterpret_cast<HBRUSH>(
            SendMessage(hwnd, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hwnd)));
        if (brush == nullptr)
            brush = GetSysColorBrush(COLOR_WINDOW);
        RECT client;
        GetClientRect(hwnd, &client);
        FillRect(dc, &client, brush);
        return 1;
    }
    case WM_NCPAINT:
        PaintCaption(hwnd);
        return 0;
    case WM_WINDOWPOSCHANGED:
        UpdateCaption(hwnd);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_CLOSE:
        SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(hwnd, IDCANCEL)));
        return 0;
    case WM_SETFOCUS:
        if (HWND target = FocusTarget(d))
            SetFocus(target);
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            if (HWND f = GetFocus(); f != nullptr && IsChild(hwnd, f))
                d.lastFocus = f;
            return 0;
        }
        if (HWND f = GetFocus(); f != nullptr && IsChild(hwnd, f))
            return 0;
        if (HWND target = FocusTarget(d)) {
            SetFocus(target);
            return 0;
        }
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(d.font);
    case DM_GETDEFID: {
        int id = d.defaultId >= 0 ? d.defaultId : TemplateDefaultId(hwnd);
        return id != 0 ? MAKELONG(static_cast<WORD>(id), DC_HASDEFID) : 0;
    }
    case DM_SETDEFID:
        SetDefaultId(d, static_cast<int>(wParam));
        return TRUE;
    case WM_NEXTDLGCTL: {
        HWND target = lParam ? reinterpret_cast<HWND>(wParam)
                             : GetNextDlgTabItem(hwnd, GetFocus(), wParam != 0);
        if (target != nullptr)
            SetFocus(target);
        return 0;
    }
    default:
        if (IsCtlColor(msg)) {
            // Controls sit on the dialog's white, but a field that takes no
            // typing shows the grey face, so that it looks what it is.
            int face = msg == WM_CTLCOLORSTATIC && IsPlainField(reinterpret_cast<HWND>(lParam))
                           ? COLOR_BTNFACE
                           : COLOR_WINDOW;
            auto dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            SetBkColor(dc, GetSysColor(face));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(face));
        }
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// Messages whose result is the procedure's own value rather than DWL_MSGRESULT.
bool ReturnsProcedureValue(UINT msg) {
    return msg == WM_INITDIALOG || IsCtlColor(msg);
}

} // namespace

DialogRecord* FindDialog(HWND hwnd) {
    WindowRecord* w = Find(hwnd);
    if (w == nullptr)
        return nullptr;
    for (auto& d : Dialogs().records)
        if (d->hwnd == w->hwnd)
            return d.get();
    return nullptr;
}

HWND DialogOf(HWND hwnd) {
    for (WindowRecord* w = Find(hwnd); w != nullptr;
         w = (w->style & WS_CHILD) ? Find(w->parent) : nullptr)
        if (FindDialog(w->hwnd) != nullptr)
            return w->hwnd;
    return nullptr;
}

} // namespace ce::detail

using namespace ce;
using namespace ce::detail;

LRESULT DefDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    DialogRecord* d = Attach(hwnd);
    if (d == nullptr)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    hwnd = d->hwnd;
    if (msg == WM_NCDESTROY) {
        if (d->proc != nullptr)
            d->proc(hwnd, msg, wParam, lParam);
        Release(hwnd);
        std::erase_if(Dialogs().modal, [&](const auto& m) { return m.first == hwnd; });
        return 0;
    }
    if (d->proc != nullptr) {
        SetWindowLongPtr(hwnd, DWL_MSGRESULT, 0);
        BOOL handled = d->proc(hwnd, msg, wParam, lParam);
        if (FindDialog(hwnd) != d)
            return handled; // it destroyed its window
        // FALSE from WM_INITDIALOG: the procedure has put the focus itself.
        if (msg == WM_INITDIALOG)
            return handled;
        if (handled)
            return ReturnsProcedureValue(msg) ? handled : GetWindowLongPtr(hwnd, DWL_MSGRESULT);
    }
    if (msg == WM_INITDIALOG)
        return TRUE;
    return StandardHandling(*d, hwnd, msg, wParam, lParam);
}

INT_PTR DialogBoxParam(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param) {
    auto t = LoadDialogTemplate(ResourceId(name));
    if (!t)
        return -1;
    // A modal dialog is a window of its own, whatever its template says.
    if (t->style & WS_CHILD)
        t->style = (t->style & ~WS_CHILD) | WS_POPUP;
    HWND ownerTop = TopLevelWindowOf(owner);
    HWND focusBefore = GetFocus();
    ModalState state;
    HWND dialog = MakeDialog(*t, instance, ownerTop, proc, param, &state);
    if (dialog == nullptr)
        return state.ended ? state.result : -1;

    // The owner takes no stylus while its dialog is open; its timers and
    // posted messages still run in the loop below.
    bool ownerWasEnabled = ownerTop != nullptr && IsWindowEnabled(ownerTop);
    if (ownerWasEnabled)
        EnableWindow(ownerTop, FALSE);
    ce::RunModalLoop([&] { return state.ended || !IsWindow(dialog); },
                     [&](MSG& m) { return IsWindow(dialog) && IsDialogMessage(dialog, &m); });
    if (ownerWasEnabled && IsWindow(ownerTop))
        EnableWindow(ownerTop, TRUE);
    if (IsWindow(dialog))
        DestroyWindow(dialog);
    if (focusBefore != nullptr && IsWindow(focusBefore) && GetFocus() == nullptr)
        SetFocus(focusBefore);
    return state.ended ? state.result : 0;
}

HWND CreateDialogParam(HINSTANCE instance, LPCWSTR name, HWND parent, DLGPROC proc, LPARAM param) {
    auto t = LoadDialogTemplate(ResourceId(name));
    if (!t)
        return nullptr;
    return MakeDialog(*t, instance, parent, proc, param, nullptr);
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    DialogRecord* d = FindDialog(dialog);
    if (d == nullptr)
        return FALSE;
    d->ended = true;
    d->result = result;
    if (ModalState* state = ModalStateOf(d->hwnd)) {
        state->ended = true;
        state->result = result;
        // The loop looks again after its next message; this one makes sure
        // there is one.
        PostMessage(d->hwnd, WM_NULL, 0, 0);
    } else {
        ShowWindow(d->hwnd, SW_HIDE);
    }
    return TRUE;
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
    DialogRecord* d = FindDialog(dialog);
    if (d == nullptr || rect == nullptr)
        return FALSE;
    rect->left = DialogUnitsToPixelsX(rect->left, d->base);
    rect->right = DialogUnitsToPixelsX(rect->right, d->base);
    rect->top = DialogUnitsToPixelsY(rect->top, d->base);
    rect->bottom = DialogUnitsToPixelsY(rect->bottom, d->base);
    return TRUE;
}

// Measured once, at the first call, and kept. The low word is the width and the high word the
// height.
LONG GetDialogBaseUnits() {
    static const DialogBaseUnits system = BaseUnitsOfFont(u"", 0);
    return MAKELONG(static_cast<WORD>(system.x), static_cast<WORD>(system.y));
}
