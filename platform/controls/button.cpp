// The button control: push buttons (the default one with a heavier border),
// check boxes and group boxes, in the handheld's look. A push button or check
// box shows itself pressed while the pen that went down on it stays inside,
// and says BN_CLICKED to its parent when the pen comes up inside.

#include "platform/controls/button.h"
#include "platform/controls/common_controls.h"
#include "platform/controls/control_states.h"
#include "platform/controls/system_classes.h"

#include "platform/dialogs/dialog.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/windowing/ui_style.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {

// Draws and runs the button window class from one ButtonState per window, kept in a table keyed by
// the window handle. ButtonProc takes each message: pen, key and focus messages change that state
// and invalidate the window, and the next WM_PAINT draws what the state then says. The kind is
// read from the low style bits each time, so one procedure serves push, check, radio, group and
// owner-drawn buttons. Pen, space bar and BM_CLICK all end in Click, which turns the check and
// then tells the parent. The state is dropped at WM_NCDESTROY.
constexpr int CheckBoxSize = 13;
constexpr int CheckTextGap = 4;
constexpr int GroupLabelLeft = 6;

// What a button must remember between messages. The pressed look and the pen's hold are kept
// apart, because the space bar and BM_SETSTATE also press the button with no pen down, and a pen
// that slid outside still tracks while the button looks released.
struct ButtonState {
    // Null until WM_SETFONT gives one; Paint then uses the standard control font.
    HFONT font = nullptr;
    // Stays within 0 to 2: BM_SETCHECK trims what it is given, and Click's cycle and BM_GETSTATE's
    // bits rely on that.
    UINT check = BST_UNCHECKED;
    bool pressed = false;  // the pressed look
    bool tracking = false; // the pen went down on it and is not up yet
    bool focused = false;
    HANDLE image = nullptr;
};

ce::detail::ControlStates<ButtonState>& States() {
    static ce::detail::ControlStates<ButtonState> states;
    return states;
}

ButtonState& StateOf(HWND hwnd) {
    return States().Of(hwnd);
}

// Read afresh at each call and not cached, so a BM_SETSTYLE takes effect from the next message on.
DWORD StyleOf(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
}
DWORD KindOf(HWND hwnd) {
    return StyleOf(hwnd) & BS_TYPEMASK;
}

bool IsCheckBox(DWORD kind) {
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE ||
           kind == BS_AUTO3STATE;
}
bool IsRadio(DWORD kind) {
    return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

std::u16string TextOf(HWND hwnd) {
    // The count passed to GetWindowText includes the terminator, hence length + 1; it lands on the
    // string's own closing null, so an empty caption works too.
    int length = GetWindowTextLength(hwnd);
    std::u16string text(static_cast<std::size_t>(length), u'\0');
    GetWindowText(hwnd, text.data(), length + 1);
    return text;
}

// The parent's brush and colours: WM_CTLCOLORBTN for push buttons,
// WM_CTLCOLORSTATIC for the others, as they sit on the parent's face.
HBRUSH Background(HWND hwnd, HDC dc, bool push) {
    // The defaults go into the DC before the parent is asked, so colours it sets while handling
    // the message win. A parent that returns no brush gets the window colour.
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessage(GetParent(hwnd), push ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC,
                    reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
    return brush != nullptr ? brush : GetSysColorBrush(COLOR_WINDOW);
}

void PaintPush(HWND hwnd, HDC dc, const RECT& client, const ButtonState& s, bool isDefault) {
    Background(hwnd, dc, true);
    // The border is what remains of this fill once the smaller face is laid over it. In a 60 by 20
    // client a default button's face runs from 2,2 to 58,18, a plain one's from 1,1 to 59,19.
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOWFRAME));
    int edge = isDefault ? 2 : 1;
    RECT face{client.left + edge, client.top + edge, client.right - edge, client.bottom - edge};
    FillRect(dc, &face, GetSysColorBrush(s.pressed ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    // Disabled is tested first, so a disabled button has grey text even while it looks pressed.
    COLORREF text = !IsWindowEnabled(hwnd) ? GetSysColor(COLOR_GRAYTEXT)
                    : s.pressed            ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                           : GetSysColor(COLOR_BTNTEXT);
    SetTextColor(dc, text);
    std::u16string label = TextOf(hwnd);
    DrawText(dc, label.c_str(), static_cast<int>(label.size()), &face,
             DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    // The focus ring is left out while pressed and sits one pixel inside the face.
    if (s.focused && !s.pressed) {
        RECT ring{face.left + 1, face.top + 1, face.right - 1, face.bottom - 1};
        DrawFocusRect(dc, &ring);
    }
}

void PaintCheckMark(HDC dc, const RECT& box) {
    // The offsets below count from the box's corner and suit the full 13 pixel box: the mark
    // covers columns 3 to 10 and rows 2 to 9.
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
    HGDIOBJ old = SelectObject(dc, pen);
    // Three rows thick: down from the left to the bottom, then up to the right.
    for (int dy = 0; dy < 3; ++dy) {
        POINT mark[3] = {{box.left + 3, box.top + 5 + dy},
                         {box.left + 5, box.top + 7 + dy},
                         {box.left + 10, box.top + 2 + dy}};
        Polyline(dc, mark, 3);
    }
    // The old pen goes back first, since a pen still selected into a DC must not be deleted.
    SelectObject(dc, old);
    DeleteObject(pen);
}

// Serves radio buttons as well as check boxes. In a client 100 wide and 20 high the box is 13
// square at 0,3 and the text starts at 17; with BS_LEFTTEXT the box starts at 87 and the text ends
// at 83.
void PaintCheckBox(HWND hwnd, HDC dc, const RECT& client, const ButtonState& s) {
    FillRect(dc, &client, Background(hwnd, dc, false));
    // A window lower than 13 pixels gets a box of its own height.
    int size = std::min<int>(CheckBoxSize, client.bottom - client.top);
    int top = (client.bottom - client.top - size) / 2;
    bool textLeft = (StyleOf(hwnd) & BS_LEFTTEXT) != 0;
    int left = textLeft ? client.right - size : 0;
    RECT box{left, top, left + size, top + size};
    FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOWFRAME));
    RECT inside{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
    FillRect(dc, &inside, GetSysColorBrush(s.pressed ? COLOR_BTNFACE : COLOR_WINDOW));
    if (s.check == BST_CHECKED)
        PaintCheckMark(dc, box);
    if (s.check == BST_INDETERMINATE) {
        // The third state shows as a grey block: 11 pixels of inside less 2 on each side leaves 7
        // by 7.
        RECT mid{inside.left + 2, inside.top + 2, inside.right - 2, inside.bottom - 2};
        FillRect(dc, &mid, GetSysColorBrush(COLOR_GRAYTEXT));
    }
    // This comes after Background, which sets the text colour itself and lets the parent change
    // it; only the disabled look overrides that.
    if (!IsWindowEnabled(hwnd))
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    RECT text = textLeft ? RECT{0, 0, box.left - CheckTextGap, client.bottom}
                         : RECT{box.right + CheckTextGap, 0, client.right, client.bottom};
    std::u16string label = TextOf(hwnd);
    DrawText(dc, label.c_str(), static_cast<int>(label.size()), &text,
             DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    if (s.focused) {
        RECT ring = text;
        // DT_CALCRECT only measures, shrinking the rectangle to the label, so the ring hugs the
        // text. It does not centre, so the ring is centred by hand: text 12 high in a client of 20
        // gives a ring from 3 to 17, one pixel clear above and below.
        DrawText(dc, label.c_str(), static_cast<int>(label.size()), &ring,
                 DT_SINGLELINE | DT_LEFT | DT_CALCRECT);
        int h = ring.bottom - ring.top;
        ring.top = (client.bottom - h) / 2 - 1;
        ring.bottom = ring.top + h + 2;
        ring.left -= 1;
        ring.right += 1;
        DrawFocusRect(dc, &ring);
    }
}

// A thin frame with the label over its top edge; the inside is the
// controls' it holds, so it is left as it is.
void PaintGroupBox(HWND hwnd, HDC dc, const RECT& client) {
    HBRUSH brush = Background(hwnd, dc, false);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    // The frame's top edge runs through the middle of the label's line: text 14 high puts it at 7.
    int half = static_cast<int>(tm.tmHeight) / 2;
    RECT frame{client.left, client.top + half, client.right, client.bottom};
    FrameRect(dc, &frame, GetSysColorBrush(COLOR_WINDOWFRAME));
    std::u16string label = TextOf(hwnd);
    // With no label the top edge stays unbroken.
    if (label.empty())
        return;
    RECT text{GroupLabelLeft, 0, client.right - GroupLabelLeft, static_cast<LONG>(tm.tmHeight)};
    DrawText(dc, label.c_str(), static_cast<int>(label.size()), &text,
             DT_SINGLELINE | DT_LEFT | DT_CALCRECT);
    // This patch of the parent's brush opens a gap in the frame for the label, two pixels wider at
    // each end. It stops one pixel short of the right so a long label cannot wipe out the frame's
    // right edge.
    RECT behind{text.left - 2, text.top, std::min<LONG>(text.right + 2, client.right - 1),
                text.bottom};
    FillRect(dc, &behind, brush);
    if (!IsWindowEnabled(hwnd))
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    DrawText(dc, label.c_str(), static_cast<int>(label.size()), &text, DT_SINGLELINE | DT_LEFT);
}

// An owner-drawn button leaves all of its look to its parent.
void PaintOwnerDrawn(HWND hwnd, HDC dc, const RECT& client, const ButtonState& s) {
    DRAWITEMSTRUCT item;
    item.CtlType = ODT_BUTTON;
    item.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = (s.pressed ? ODS_SELECTED : 0) | (s.focused ? ODS_FOCUS : 0) |
                     (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
    item.hwndItem = hwnd;
    item.hDC = dc;
    item.rcItem = client;
    // The structure lives on this stack frame; SendMessage returns only when the parent has drawn,
    // so the pointer holds for as long as it is needed.
    SendMessage(GetParent(hwnd), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
}

void Paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc == nullptr)
        return;
    const ButtonState& s = StateOf(hwnd);
    RECT client;
    GetClientRect(hwnd, &client);
    // This path leaves early and so needs its own EndPaint; the parent gets the DC without the
    // button's font or background mode chosen.
    if (KindOf(hwnd) == BS_OWNERDRAW) {
        PaintOwnerDrawn(hwnd, dc, client, s);
        EndPaint(hwnd, &ps);
        return;
    }
    // The DC's former font is put back before EndPaint, so the button's font does not stay
    // selected in it.
    HGDIOBJ oldFont = SelectObject(dc, s.font != nullptr ? s.font : ce::ui::ControlFont());
    SetBkMode(dc, TRANSPARENT);
    DWORD kind = KindOf(hwnd);
    if (kind == BS_GROUPBOX)
        PaintGroupBox(hwnd, dc, client);
    else if (IsCheckBox(kind) || IsRadio(kind))
        PaintCheckBox(hwnd, dc, client, s);
    else
        PaintPush(hwnd, dc, client, s, kind == BS_DEFPUSHBUTTON);
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

void SetPressed(HWND hwnd, bool pressed) {
    ButtonState& s = StateOf(hwnd);
    // Pen moves and key repeats call this again and again; only a real change costs a repaint.
    if (s.pressed == pressed)
        return;
    s.pressed = pressed;
    InvalidateRect(hwnd, nullptr, FALSE);
}

bool Inside(HWND hwnd, LPARAM lParam) {
    RECT client;
    GetClientRect(hwnd, &client);
    // The coordinates are read as signed: under capture a pen left of or above the button gives
    // negative ones. PtInRect counts the right and bottom edges as outside.
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    return PtInRect(&client, p) != FALSE;
}

// What a click does: an automatic box turns its check, then the parent hears.
void Click(HWND hwnd) {
    // A plain BS_CHECKBOX, BS_3STATE or BS_RADIOBUTTON keeps its check here; its parent sets it
    // with BM_SETCHECK when told. BS_AUTO3STATE goes 0, 1, 2 and back to 0.
    ButtonState& s = StateOf(hwnd);
    DWORD kind = KindOf(hwnd);
    if (kind == BS_AUTOCHECKBOX)
        s.check = s.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    if (kind == BS_AUTO3STATE)
        s.check = (s.check + 1) % 3;
    if (kind == BS_AUTORADIOBUTTON)
        s.check = BST_CHECKED;
    InvalidateRect(hwnd, nullptr, FALSE);
    // Sent last, after the check has turned, so the parent reads the new value. Its handler may
    // destroy this window and with it the state, so nothing after this may use s.
    SendMessage(GetParent(hwnd), WM_COMMAND,
                MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd)), BN_CLICKED),
                reinterpret_cast<LPARAM>(hwnd));
}

// Focus notices go only to parents that asked with BS_NOTIFY; BN_CLICKED does not pass through
// here and is sent regardless.
void Notify(HWND hwnd, UINT code) {
    if (StyleOf(hwnd) & BS_NOTIFY)
        SendMessage(GetParent(hwnd), WM_COMMAND,
                    MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd)), static_cast<WORD>(code)),
                    reinterpret_cast<LPARAM>(hwnd));
}

LRESULT DialogCode(HWND hwnd) {
    // The dialog manager uses the answer to tell default from plain push buttons and to treat a
    // group box as static text. Check boxes and owner-drawn buttons answer as plain buttons.
    DWORD kind = KindOf(hwnd);
    if (kind == BS_DEFPUSHBUTTON)
        return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    if (kind == BS_PUSHBUTTON)
        return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    if (kind == BS_GROUPBOX)
        return DLGC_STATIC;
    if (IsRadio(kind))
        return DLGC_BUTTON | DLGC_RADIOBUTTON;
    return DLGC_BUTTON;
}

} // namespace

LRESULT ce::detail::ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return 1; // the paint covers what it must, and a group box keeps its inside
    case WM_NCHITTEST:
        // A group box lies over the controls it holds: the pen goes to them.
        return KindOf(hwnd) == BS_GROUPBOX ? HTTRANSPARENT
                                           : DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_LBUTTONDOWN: {
        if (KindOf(hwnd) == BS_GROUPBOX)
            return 0;
        ButtonState& s = StateOf(hwnd);
        // Set before the focus moves, because WM_KILLFOCUS leaves the pressed look alone only
        // while the pen is tracked.
        s.tracking = true;
        // Capture brings the moves and the pen's release here even when they happen outside the
        // button.
        SetCapture(hwnd);
        SetFocus(hwnd);
        SetPressed(hwnd, true);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (StateOf(hwnd).tracking)
            SetPressed(hwnd, Inside(hwnd, lParam));
        return 0;
    case WM_LBUTTONUP: {
        ButtonState& s = StateOf(hwnd);
        if (!s.tracking)
            return 0;
        // Cleared before ReleaseCapture, whose WM_CAPTURECHANGED would otherwise look like another
        // window taking the stylus. The pressed look goes too before Click, so the parent's
        // handler runs with the button already up.
        s.tracking = false;
        bool inside = Inside(hwnd, lParam);
        SetPressed(hwnd, false);
        if (GetCapture() == hwnd)
            ReleaseCapture();
        if (inside)
            Click(hwnd);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // lParam names the window that gains the capture. When it is another one, or none, the
        // press ends without a click.
        if (ButtonState& s = StateOf(hwnd); s.tracking && reinterpret_cast<HWND>(lParam) != hwnd) {
            s.tracking = false;
            SetPressed(hwnd, false);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && KindOf(hwnd) != BS_GROUPBOX)
            SetPressed(hwnd, true);
        return 0;
    case WM_KEYUP:
        // Clicks only if the press still stands: losing the focus clears it, so a space released
        // afterwards does nothing. While the pen holds the button, the pen's release decides
        // instead.
        if (wParam == VK_SPACE && StateOf(hwnd).pressed && !StateOf(hwnd).tracking) {
            SetPressed(hwnd, false);
            Click(hwnd);
        }
        return 0;
    case WM_SETFOCUS:
        StateOf(hwnd).focused = true;
        InvalidateRect(hwnd, nullptr, FALSE);
        Notify(hwnd, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        StateOf(hwnd).focused = false;
        if (!StateOf(hwnd).tracking)
            SetPressed(hwnd, false);
        InvalidateRect(hwnd, nullptr, FALSE);
        Notify(hwnd, BN_KILLFOCUS);
        return 0;
    case BM_GETCHECK:
        return IsCheckBox(KindOf(hwnd)) || IsRadio(KindOf(hwnd)) ? StateOf(hwnd).check
                                                                 : BST_UNCHECKED;
    case BM_SETCHECK: {
        DWORD kind = KindOf(hwnd);
        if (!IsCheckBox(kind) && !IsRadio(kind))
            return 0;
        UINT check = static_cast<UINT>(wParam);
        // A two-state button has no third look, so BM_SETCHECK with 2 on a BS_AUTOCHECKBOX stores
        // BST_CHECKED. Values above 2 become checked on every kind.
        if (check == BST_INDETERMINATE && kind != BS_3STATE && kind != BS_AUTO3STATE)
            check = BST_CHECKED;
        if (check > BST_INDETERMINATE)
            check = BST_CHECKED;
        if (StateOf(hwnd).check != check) {
            StateOf(hwnd).check = check;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    }
    case BM_GETSTATE: {
        const ButtonState& s = StateOf(hwnd);
        // The check fills the two low bits and the flags lie above: checked, pushed and focused
        // gives 1 + 4 + 8 = 13.
        return s.check | (s.pressed ? BST_PUSHED : 0) | (s.focused ? BST_FOCUS : 0);
    }
    case BM_SETSTATE:
        SetPressed(hwnd, wParam != 0);
        return 0;
    case BM_SETSTYLE:
        // Only the four kind bits are replaced; BS_NOTIFY, BS_LEFTTEXT and the window styles
        // survive. Style 0x4003 with wParam 2 becomes 0x4002.
        SetWindowLong(hwnd, GWL_STYLE,
                      static_cast<LONG>((StyleOf(hwnd) & ~BS_TYPEMASK) | (wParam & BS_TYPEMASK)));
        if (lParam)
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case BM_CLICK:
        if (IsWindowEnabled(hwnd))
            Click(hwnd);
        return 0;
    case BM_SETIMAGE: {
        // The caller gets the former handle back; neither image is freed here.
        HANDLE old = std::exchange(StateOf(hwnd).image, reinterpret_cast<HANDLE>(lParam));
        return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE:
        return reinterpret_cast<LRESULT>(StateOf(hwnd).image);
    case WM_SETTEXT: {
        // The new caption is stored first, as the repaint fetches it again through GetWindowText.
        LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case WM_SETFONT:
        // The handle is kept as given and not deleted here, so the font must outlive its use by
        // the button. Null goes back to the standard font.
        StateOf(hwnd).font = reinterpret_cast<HFONT>(wParam);
        if (lParam)
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(StateOf(hwnd).font);
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETDLGCODE:
        return DialogCode(hwnd);
    case WM_NCDESTROY:
        // WM_NCDESTROY is the last message a window gets, so the state goes here and not at
        // WM_DESTROY, after which others can still arrive.
        States().Drop(hwnd);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}
