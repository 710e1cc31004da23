// The message box on the device's screen: a top-level window of class "Dialog"
// titled with the caption, owned by the caller's window, with the text, the
// icon and stylus-sized buttons, run in a modal loop of its own.

#include "platform/windowing/message_box_ui.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/windowing/message_box.h"
#include "platform/windowing/ui_style.h"
#include "platform/windowing/window_internal.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr const char16_t* BoxClass = u"Dialog";
// Widths are those of the whole window, with its border of one pixel on each side. Three buttons
// take 3 * 68 - 8 = 196 pixels, or 214 with margins and border, so the longest row fits.
constexpr int BoxMaxWidth = 228;
constexpr int BoxMinWidth = 150;
constexpr int CaptionHeight = 20;
constexpr int Margin = 8;
constexpr int IconSize = 24;
constexpr int ButtonWidth = 60;
constexpr int ButtonHeight = 24;
constexpr int ButtonGap = 8;

struct Button {
    int id;
    const char16_t* label;
    RECT rect{}; // client coordinates
};

// State of one open box. It lives on the stack of ShowOnScreen; BoxProc writes the answer into
// result, and a value other than 0 there ends the modal loop.
struct Box {
    HWND window = nullptr;
    std::u16string text;
    std::u16string caption;
    UINT type = 0;
    std::vector<Button> buttons;
    RECT textRect{};
    RECT iconRect{};
    int pressed = -1; // the button under a pen that went down on it
    int held = -1;    // the button the pen went down on
    int result = 0;
};

// These point at locals of ShowOnScreen calls still running, so each call must take its entry out
// before it returns.
std::vector<Box*> openBoxes; // nested boxes, innermost last

// Gives null until ShowOnScreen has stored the new window's handle, so a message that arrives
// during creation gets the default handling.
Box* BoxOf(HWND hwnd) {
    for (Box* b : openBoxes)
        if (b->window == hwnd)
            return b;
    return nullptr;
}

// The order is the order on the screen, and the MB_DEFBUTTONn index counts along it.
std::vector<Button> ButtonsFor(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
    case MB_YESNO:
        return {{IDYES, u"Yes"}, {IDNO, u"No"}};
    case MB_YESNOCANCEL:
        return {{IDYES, u"Yes"}, {IDNO, u"No"}, {IDCANCEL, u"Cancel"}};
    case MB_RETRYCANCEL:
        return {{IDRETRY, u"Retry"}, {IDCANCEL, u"Cancel"}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, u"Abort"}, {IDRETRY, u"Retry"}, {IDIGNORE, u"Ignore"}};
    default:
        return {{IDOK, u"OK"}};
    }
}

// What closing the box without a button means: its cancelling button, or the
// only one it has.
int CloseResult(const Box& b) {
    for (const Button& button : b.buttons)
        if (button.id == IDCANCEL)
            return IDCANCEL;
    if (b.buttons.size() == 1)
        return b.buttons[0].id;
    // Reached only with several buttons and no Cancel: Yes/No closes as No, while
    // Abort/Retry/Ignore has no No either and closes as its last button, Ignore.
    for (const Button& button : b.buttons)
        if (button.id == IDNO)
            return IDNO;
    return b.buttons.back().id;
}

// Right and bottom edges are outside, as usual for a RECT; a point in the gap between buttons
// gives -1.
int ButtonAt(const Box& b, int x, int y) {
    for (std::size_t i = 0; i < b.buttons.size(); ++i) {
        const RECT& r = b.buttons[i].rect;
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return static_cast<int>(i);
    }
    return -1;
}

// Draws the disc as one span per pixel row, measured at the row's middle. For a width of 24 the
// radius is 12: the top row has dy = -11.5 and half = 3, so it is 6 pixels wide, while the rows
// beside the centre have half = 12 and fill the width. Only the width of r is read, so r must be
// square.
void FillDisc(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    int size = r.right - r.left;
    double radius = size / 2.0;
    for (int y = 0; y < size; ++y) {
        double dy = y + 0.5 - radius;
        int half =
            static_cast<int>(std::floor(std::sqrt(std::max(0.0, radius * radius - dy * dy)) + 0.5));
        RECT span{r.left + static_cast<int>(radius) - half, r.top + y,
                  r.left + static_cast<int>(radius) + half, r.top + y + 1};
        FillRect(dc, &span, brush);
    }
    DeleteObject(brush);
}

void PaintIcon(HDC dc, const Box& b) {
    UINT icon = b.type & MB_ICONMASK;
    if (icon == 0)
        return;
    // These defaults serve MB_ICONASTERISK and icon values not tested for below; the question mark
    // keeps the blue disc too.
    COLORREF disc = RGB(0, 0, 192);
    const char16_t* mark = u"i";
    if (icon == MB_ICONHAND) {
        disc = RGB(208, 0, 0);
        mark = u"X";
    } else if (icon == MB_ICONQUESTION) {
        mark = u"?";
    } else if (icon == MB_ICONEXCLAMATION) {
        disc = RGB(224, 176, 0);
        mark = u"!";
    }
    FillDisc(dc, b.iconRect, disc);
    HFONT font = CreateFont(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS,
                            ce::ui::FaceName);
    HGDIOBJ old = SelectObject(dc, font);
    SetTextColor(dc, RGB(255, 255, 255));
    RECT r = b.iconRect;
    DrawText(dc, mark, 1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    // The font is taken out of the dc before it is deleted.
    SelectObject(dc, old);
    DeleteObject(font);
}

void PaintBox(HWND hwnd, Box& b) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    SetBkMode(dc, TRANSPARENT);

    RECT bar{0, 0, client.right, CaptionHeight};
    FillRect(dc, &bar, GetSysColorBrush(COLOR_ACTIVECAPTION));
    HFONT bold = ce::ui::CreateUiFont(true);
    HGDIOBJ oldFont = SelectObject(dc, bold);
    SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
    RECT captionText{Margin / 2, 0, client.right - Margin / 2, CaptionHeight};
    DrawText(dc, b.caption.c_str(), static_cast<int>(b.caption.size()), &captionText,
             DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
    HFONT normal = ce::ui::CreateUiFont(false);
    // Selecting the normal font releases the bold one for deletion; oldFont is kept until the end,
    // when it releases the normal font in the same way.
    SelectObject(dc, normal);
    DeleteObject(bold);

    PaintIcon(dc, b);
    SelectObject(dc, normal);
    // PaintIcon leaves the text colour white, so it has to be set after the icon is drawn.
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    RECT text = b.textRect;
    DrawText(dc, b.text.c_str(), static_cast<int>(b.text.size()), &text,
             DT_WORDBREAK | DT_NOPREFIX | DT_LEFT);

    for (std::size_t i = 0; i < b.buttons.size(); ++i) {
        const Button& button = b.buttons[i];
        bool down = static_cast<int>(i) == b.pressed;
        RECT r = button.rect;
        // Filling the whole button dark and then the inner part, one pixel smaller on each side,
        // leaves a frame.
        FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOWTEXT));
        RECT inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        FillRect(dc, &inner, GetSysColorBrush(down ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
        SetTextColor(dc, GetSysColor(down ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT));
        DrawText(dc, button.label, -1, &inner,
                 DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    }
    SelectObject(dc, oldFont);
    DeleteObject(normal);
    EndPaint(hwnd, &ps);
}

// Invalidates just the button that comes up and the one that goes down. The early return keeps pen
// moves that change nothing from causing repaints.
void SetPressed(Box& b, int index) {
    if (index == b.pressed)
        return;
    if (b.pressed >= 0)
        InvalidateRect(b.window, &b.buttons[static_cast<std::size_t>(b.pressed)].rect, FALSE);
    b.pressed = index;
    if (b.pressed >= 0)
        InvalidateRect(b.window, &b.buttons[static_cast<std::size_t>(b.pressed)].rect, FALSE);
}

// Only records the answer in result and leaves the window standing; the loop in ShowOnScreen
// notices it and does the closing.
LRESULT CALLBACK BoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Box* b = BoxOf(hwnd);
    if (b == nullptr)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    switch (msg) {
    case WM_PAINT:
        PaintBox(hwnd, *b);
        return 0;
    // Claims the background as erased, since PaintBox fills the whole client area itself; erasing
    // first would only add flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
        b->held = ButtonAt(*b, x, y);
        if (b->held >= 0) {
            // With the capture, moves and the release still arrive here when the pen slides off
            // the box, so the button cannot stay stuck down.
            SetCapture(hwnd);
            SetPressed(*b, b->held);
        }
        return 0;
    case WM_MOUSEMOVE:
        // Sliding off the held button shows it up and sliding back shows it down again; other
        // buttons passed on the way do not light up.
        if (b->held >= 0)
            SetPressed(*b, ButtonAt(*b, x, y) == b->held ? b->held : -1);
        return 0;
    case WM_LBUTTONUP: {
        // A choice needs the pen to go down and come up on the same button. The held index is
        // copied first because the state is reset before the test.
        int held = b->held;
        b->held = -1;
        SetPressed(*b, -1);
        if (GetCapture() == hwnd)
            ReleaseCapture();
        if (held >= 0 && ButtonAt(*b, x, y) == held)
            b->result = b->buttons[static_cast<std::size_t>(held)].id;
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_RETURN) {
            UINT def = (b->type & MB_DEFMASK) >> 8;
            b->result = b->buttons[std::min<std::size_t>(def, b->buttons.size() - 1)].id;
        } else if (wParam == VK_ESCAPE) {
            b->result = CloseResult(*b);
        }
        return 0;
    case WM_COMMAND:
        // Accepts only identifiers this box has a button for; any other command leaves it open.
        for (const Button& button : b->buttons)
            if (button.id == LOWORD(wParam))
                b->result = button.id;
        return 0;
    case WM_CLOSE:
        // Not passed on to DefWindowProc, which would destroy the window while the modal loop
        // still runs on it.
        b->result = CloseResult(*b);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// Measures with the font and wrapping flags PaintBox draws the body with; if the two differ, the
// text no longer fits textRect. DT_CALCRECT draws nothing and sets r to the size needed.
SIZE TextSize(const std::u16string& text, int width) {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = ce::ui::CreateUiFont(false);
    HGDIOBJ old = SelectObject(dc, font);
    RECT r{0, 0, width, 0};
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r,
             DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return {r.right - r.left, r.bottom - r.top};
}

// Climbs from a control to the window that holds it, since disabling that window keeps the pen
// from all its children. The depth limit ends the climb even if the parent links form a loop.
HWND TopLevelWindowOf(HWND hwnd) {
    for (int depth = 0;
         hwnd != nullptr && (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD) && depth < 64; ++depth)
        hwnd = GetParent(hwnd);
    return hwnd;
}

int ShowOnScreen(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type) {
    Box box;
    // The views need not end in a null character, but the calls below take c_str(), so the box
    // keeps its own copies.
    box.text = std::u16string(text);
    box.caption = std::u16string(caption);
    box.type = type;
    box.buttons = ButtonsFor(type);

    // Layout: the text wraps to fit the screen; the icon sits left of it; the
    // buttons share a row under it.
    bool icon = (type & MB_ICONMASK) != 0;
    // With an icon the text starts at 8 + 24 + 8 = 40 and wraps at 228 - 2 - 40 - 8 = 178 pixels;
    // without one it starts at 8 and wraps at 210.
    int textLeft = Margin + (icon ? IconSize + Margin : 0);
    int buttonsWidth = static_cast<int>(box.buttons.size()) * (ButtonWidth + ButtonGap) - ButtonGap;
    SIZE textSize = TextSize(box.text, BoxMaxWidth - 2 - textLeft - Margin);
    int width =
        std::clamp(std::max<int>(textLeft + textSize.cx + Margin, buttonsWidth + 2 * Margin) + 2,
                   BoxMinWidth, BoxMaxWidth);
    int clientWidth = width - 2;
    int bodyTop = CaptionHeight + Margin;
    int bodyHeight = std::max<int>(textSize.cy, icon ? IconSize : 0);
    box.iconRect = {Margin, bodyTop, Margin + IconSize, bodyTop + IconSize};
    // Text shorter than the icon is centred beside it: a height of 14 against 24 starts 5 pixels
    // lower.
    box.textRect = {textLeft, bodyTop + (bodyHeight - textSize.cy) / 2, clientWidth - Margin,
                    bodyTop + bodyHeight};
    int buttonsTop = bodyTop + bodyHeight + Margin + 2;
    int x = (clientWidth - buttonsWidth) / 2;
    for (Button& button : box.buttons) {
        button.rect = {x, buttonsTop, x + ButtonWidth, buttonsTop + ButtonHeight};
        x += ButtonWidth + ButtonGap;
    }
    // The last 2 pixels are the border. One short line beside an icon gives bodyTop 28, buttonsTop
    // 28 + 24 + 8 + 2 = 62 and height 62 + 24 + 8 + 2 = 96.
    int height = buttonsTop + ButtonHeight + Margin + 2;

    SIZE screen = ce::Link().ScreenSize();
    int left = (screen.cx - width) / 2;
    // Centred below the navigation bar; a box too tall for that moves up.
    int top = (screen.cy - height) / 2;
    // On a screen 320 high, a box of 290 moves from 15 down to 26, one of 300 goes to 20 and ends
    // at the screen's edge, and one taller than 320 starts at 0.
    if (top < 26)
        top = std::max(0, std::min<int>(26, screen.cy - height));

    HWND ownerTop = TopLevelWindowOf(owner);
    WNDCLASS wc{};
    wc.lpfnWndProc = BoxProc;
    // A box nobody owns would otherwise open beneath any topmost window (the
    // calculator floats above everything) and wait there unseen.
    DWORD exStyle =
        (type & (MB_TOPMOST | MB_SYSTEMMODAL)) || ownerTop == nullptr ? WS_EX_TOPMOST : 0;
    openBoxes.push_back(&box);
    box.window = ce::detail::CreateWindowOfClass(BoxClass, wc, exStyle, box.caption.c_str(),
                                                 WS_POPUP | WS_BORDER, left, top, width, height,
                                                 ownerTop, nullptr, nullptr, nullptr);
    if (box.window == nullptr) {
        // Without this the list would keep a pointer to a local that is about to disappear.
        openBoxes.pop_back();
        return 0;
    }
    // The owner takes no stylus while its question is open.
    bool ownerWasEnabled =
        ownerTop != nullptr && ce::detail::Find(ownerTop) != nullptr && IsWindowEnabled(ownerTop);
    // An owner that was already disabled, for instance by an outer box, is left alone here and
    // below, so closing this box does not enable it too early.
    if (ownerWasEnabled)
        EnableWindow(ownerTop, FALSE);
    ShowWindow(box.window, SW_SHOW);
    UpdateWindow(box.window);
    HWND focusBefore = GetFocus();
    SetFocus(box.window);

    // The second condition ends the loop when something other than a button destroys the window.
    ce::RunModalLoop([&] { return box.result != 0 || !IsWindow(box.window); });
    // A loop that ended with no answer counts as closing the box, so 0 is left to mean that the
    // window could not be created.
    if (box.result == 0)
        box.result = CloseResult(box);

    // The owner is enabled before the box is destroyed, so that it can take the activation back.
    // Handlers run during the loop may have destroyed it, hence the IsWindow test.
    if (ownerWasEnabled && IsWindow(ownerTop))
        EnableWindow(ownerTop, TRUE);
    // Taken out before DestroyWindow, so messages sent during destruction find no Box and get the
    // default handling.
    std::erase(openBoxes, &box);
    if (IsWindow(box.window))
        DestroyWindow(box.window);
    // The answer goes back to where the question came from: the control that
    // had the focus has it again.
    if (focusBefore != nullptr && IsWindow(focusBefore) && IsWindowVisible(focusBefore) &&
        IsWindowEnabled(focusBefore) && (GetFocus() == nullptr || GetFocus() == box.window))
        SetFocus(focusBefore);
    return box.result;
}

} // namespace

namespace ce::detail {

MessageBoxPresenter OnScreenMessageBoxPresenter() {
    return ShowOnScreen;
}

} // namespace ce::detail

namespace ce {

RECT MessageBoxButtonRect(HWND box, int index) {
    Box* b = BoxOf(box);
    if (b == nullptr || index < 0 || index >= static_cast<int>(b->buttons.size()))
        return {0, 0, 0, 0};
    RECT r = b->buttons[static_cast<std::size_t>(index)].rect;
    POINT p{r.left, r.top};
    // Only the corner is converted to screen coordinates; the size is then added back from the
    // client rectangle.
    ClientToScreen(box, &p);
    return {p.x, p.y, p.x + (r.right - r.left), p.y + (r.bottom - r.top)};
}

} // namespace ce
