// The static control: a text (left, centred or right, wrapped at words), an
// icon or a bitmap, or a plain filled or framed rectangle. Its parent chooses
// the brush and colours with WM_CTLCOLORSTATIC.

#include "platform/controls/static.h"
#include "platform/controls/control_states.h"
#include "platform/controls/system_classes.h"

#include "platform/dialogs/dialog.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/text.h"
#include "platform/resources/resources.h"
#include "platform/windowing/ui_style.h"

#include <string>

namespace {

// SetPicture sets one of icon and bitmap and clears the other, so at most one is present. The
// control only holds these handles and does not delete them; they must stay valid while it shows
// them.
struct StaticState {
    HFONT font = nullptr; // WM_SETFONT's; none: the handheld's Tahoma 8
    HICON icon = nullptr;
    HBITMAP bitmap = nullptr;
};

ce::detail::ControlStates<StaticState>& States() {
    static ce::detail::ControlStates<StaticState> states;
    return states;
}

StaticState& StateOf(HWND hwnd) {
    return States().Of(hwnd);
}

DWORD StyleOf(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
}

// A picture that is missing or cannot be looked up measures 0 by 0. An icon is considered first,
// and a failed icon lookup does not fall back to the bitmap.
SIZE PictureSize(const StaticState& s) {
    if (s.icon != nullptr) {
        if (auto icon = ce::gdi::LookupAs<ce::gdi::Icon>(s.icon))
            return {icon->picture.width, icon->picture.height};
    } else if (s.bitmap != nullptr) {
        BITMAP info{};
        if (GetObject(s.bitmap, sizeof info, &info))
            return {info.bmWidth, info.bmHeight};
    }
    return {0, 0};
}

// At the top-left corner, or in the middle with SS_CENTERIMAGE.
POINT PicturePlace(DWORD style, const RECT& client, SIZE picture) {
    if (!(style & SS_CENTERIMAGE))
        return {0, 0};
    // A picture larger than the control gets a negative place and loses the same amount on both
    // sides: 32 wide in a client of 20 starts at -6.
    return {(client.right - picture.cx) / 2, (client.bottom - picture.cy) / 2};
}

void PaintPicture(HDC dc, DWORD style, const RECT& client, const StaticState& s) {
    SIZE size = PictureSize(s);
    POINT at = PicturePlace(style, client, size);
    if (s.icon != nullptr) {
        DrawIcon(dc, at.x, at.y, s.icon);
    } else if (s.bitmap != nullptr) {
        HDC source = CreateCompatibleDC(dc);
        // The bitmap is selected out again before the memory context is deleted, so that it is
        // free for its owner to use or delete.
        HGDIOBJ old = SelectObject(source, s.bitmap);
        BitBlt(dc, at.x, at.y, size.cx, size.cy, source, 0, 0, SRCCOPY);
        SelectObject(source, old);
        DeleteDC(source);
    }
}

void PaintText(HWND hwnd, HDC dc, DWORD style, const RECT& client, const StaticState& s) {
    int length = GetWindowTextLength(hwnd);
    // The string has room for its own terminator after the last character, which is where
    // GetWindowText writes its closing null; hence length + 1 as the buffer size.
    std::u16string text(static_cast<std::size_t>(length), u'\0');
    GetWindowText(hwnd, text.data(), length + 1);
    UINT format = DT_EXPANDTABS;
    switch (style & SS_TYPEMASK) {
    case SS_CENTER:
        format |= DT_CENTER | DT_WORDBREAK;
        break;
    case SS_RIGHT:
        format |= DT_RIGHT | DT_WORDBREAK;
        break;
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP:
        format |= DT_LEFT | DT_SINGLELINE;
        break;
    // SS_LEFT comes here, as does any kind the painting has no case for: text at the left, wrapped
    // at words.
    default:
        format |= DT_LEFT | DT_WORDBREAK;
        break;
    }
    // A centred image style on a text centres its one line up and down.
    if (style & SS_CENTERIMAGE)
        format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    if (style & SS_NOPREFIX)
        format |= DT_NOPREFIX;
    HGDIOBJ old = SelectObject(dc, s.font != nullptr ? s.font : ce::ui::ControlFont());
    // Set after the parent has answered WM_CTLCOLORSTATIC, so a disabled control is grey whatever
    // text colour the parent chose.
    if (!IsWindowEnabled(hwnd))
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    SetBkMode(dc, TRANSPARENT);
    RECT r = client;
    DrawText(dc, text.c_str(), length, &r, format);
    SelectObject(dc, old);
}

// Sets the default colours, lets the parent change them, fills the whole client area and then
// draws the content that the style's kind calls for.
void Paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc == nullptr)
        return;
    const StaticState& s = StateOf(hwnd);
    DWORD style = StyleOf(hwnd);
    RECT client;
    GetClientRect(hwnd, &client);
    // These defaults have to be in place before the message goes out, because the parent sets its
    // own colours on the same device context.
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    auto brush = reinterpret_cast<HBRUSH>(SendMessage(GetParent(hwnd), WM_CTLCOLORSTATIC,
                                                      reinterpret_cast<WPARAM>(dc),
                                                      reinterpret_cast<LPARAM>(hwnd)));
    // A parent that gives no brush gets the window colour as background.
    if (brush == nullptr)
        brush = GetSysColorBrush(COLOR_WINDOW);
    // The kind is looked at twice: here the filled rectangles replace the parent's brush, and
    // after the fill the other kinds draw on top of it.
    switch (style & SS_TYPEMASK) {
    case SS_BLACKRECT:
        brush = GetSysColorBrush(COLOR_WINDOWFRAME);
        break;
    case SS_GRAYRECT:
        brush = GetSysColorBrush(COLOR_BTNSHADOW);
        break;
    case SS_WHITERECT:
        brush = GetSysColorBrush(COLOR_BTNHIGHLIGHT);
        break;
    default:
        break;
    }
    FillRect(dc, &client, brush);
    switch (style & SS_TYPEMASK) {
    case SS_ICON:
    case SS_BITMAP:
        PaintPicture(dc, style, client, s);
        break;
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT:
        break;
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME: {
        // Only the outline takes this colour; the inside keeps the fill from the parent's brush.
        int colour = (style & SS_TYPEMASK) == SS_BLACKFRAME  ? COLOR_WINDOWFRAME
                     : (style & SS_TYPEMASK) == SS_GRAYFRAME ? COLOR_BTNSHADOW
                                                             : COLOR_BTNHIGHLIGHT;
        FrameRect(dc, &client, GetSysColorBrush(colour));
        break;
    }
    default:
        PaintText(hwnd, dc, style, client, s);
        break;
    }
    EndPaint(hwnd, &ps);
}

// STM_SETIMAGE and STM_SETICON: the new picture, the old one handed back.
LRESULT SetPicture(HWND hwnd, UINT type, HANDLE picture) {
    StaticState& s = StateOf(hwnd);
    HANDLE old = s.icon != nullptr ? static_cast<HANDLE>(s.icon) : static_cast<HANDLE>(s.bitmap);
    // The picture goes into the slot for its type and the other slot is emptied. A type that is
    // neither icon nor bitmap empties both.
    s.icon = type == IMAGE_ICON ? static_cast<HICON>(picture) : nullptr;
    s.bitmap = type == IMAGE_BITMAP ? static_cast<HBITMAP>(picture) : nullptr;
    InvalidateRect(hwnd, nullptr, TRUE);
    // From here on the old picture is the caller's to delete; null means there was none.
    return reinterpret_cast<LRESULT>(old);
}

} // namespace

LRESULT ce::detail::StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return 1; // the paint fills with the parent's brush
    case WM_SETTEXT: {
        // The default procedure stores the text first, since the repaint reads it back with
        // GetWindowText.
        LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case WM_SETFONT:
        StateOf(hwnd).font = reinterpret_cast<HFONT>(wParam);
        // For WM_SETFONT, lParam says whether to redraw at once; without it the new font shows at
        // the next paint.
        if (lParam)
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(StateOf(hwnd).font);
    case STM_SETICON:
        return SetPicture(hwnd, IMAGE_ICON, reinterpret_cast<HANDLE>(wParam));
    case STM_SETIMAGE:
        return SetPicture(hwnd, static_cast<UINT>(wParam), reinterpret_cast<HANDLE>(lParam));
    case STM_GETICON:
        return reinterpret_cast<LRESULT>(StateOf(hwnd).icon);
    case STM_GETIMAGE:
        return wParam == IMAGE_ICON ? reinterpret_cast<LRESULT>(StateOf(hwnd).icon)
                                    : reinterpret_cast<LRESULT>(StateOf(hwnd).bitmap);
    case WM_LBUTTONDOWN:
        // The click is reported when the button goes down, and only by a control with SS_NOTIFY.
        if (StyleOf(hwnd) & SS_NOTIFY)
            SendMessage(GetParent(hwnd), WM_COMMAND,
                        MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd)), STN_CLICKED),
                        reinterpret_cast<LPARAM>(hwnd));
        return 0;
    case WM_ENABLE:
        // PaintText greys the text of a disabled control, so a change of state needs a repaint.
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_NCDESTROY:
        // WM_NCDESTROY is the last message a window gets, so its record is dropped here and
        // nothing after it can need the font or picture.
        States().Drop(hwnd);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}
