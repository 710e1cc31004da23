// The single-line edit control: a white field with a caret, typed into from
// the keyboard or the input panel, placed and selected with the stylus, and
// scrolled sideways to keep the caret in view. Its window text is its text.

#include "platform/controls/edit.h"

#include "platform/controls/system_classes.h"
#include "platform/controls/text_control_state.h"
#include "platform/dialogs/dialog.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/kernel/error.h"
#include "platform/windowing/clipboard.h"
#include "platform/windowing/ui_style.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// No field holds more than this, whatever EM_LIMITTEXT asks: a paste of a
// huge clipboard must not make every keystroke measure megabytes of text.
constexpr std::size_t MaxLength = 32767;
constexpr int Margin = 2; // pixels between the client edge and the text

constexpr char16_t CopyChar = 3, BackspaceChar = 8, PasteChar = 22, CutChar = 24;

struct Edit {
    std::u16string text;
    std::size_t anchor = 0; // the fixed end of the selection
    std::size_t caret = 0;  // the moving end, where the caret stands
    std::size_t limit = MaxLength;
    int scroll = 0;          // pixels of text hidden at the left
    HFONT font = nullptr;    // given by WM_SETFONT, owned by the caller
    HFONT ownFont = nullptr; // the handheld's face, while none was given
    bool gone = false;       // the window is destroyed; a message to it may still be running
    bool focused = false;
    bool dragging = false;
    bool shift = false;
    bool modified = false;

    std::size_t SelStart() const { return std::min(anchor, caret); }
    std::size_t SelEnd() const { return std::max(anchor, caret); }
    bool HasSelection() const { return anchor != caret; }
};

using ce::detail::FontOf;

ce::detail::TextControlStates<Edit>& Edits() {
    static ce::detail::TextControlStates<Edit> edits;
    return edits;
}

DWORD StyleOf(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
}

void Notify(HWND hwnd, WORD code) {
    HWND parent = GetParent(hwnd);
    if (parent == nullptr)
        return;
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd)), code),
                reinterpret_cast<LPARAM>(hwnd));
}

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// A caret never stands between the two halves of one character.
bool InsidePair(std::u16string_view s, std::size_t i) {
    return i > 0 && i < s.size() && IsHighSurrogate(s[i - 1]) && IsLowSurrogate(s[i]);
}
std::size_t Previous(std::u16string_view s, std::size_t i) {
    if (i == 0)
        return 0;
    --i;
    return InsidePair(s, i) ? i - 1 : i;
}
std::size_t Next(std::u16string_view s, std::size_t i) {
    if (i >= s.size())
        return s.size();
    ++i;
    return InsidePair(s, i) ? i + 1 : i;
}
std::size_t Snap(std::u16string_view s, std::size_t i) {
    i = std::min(i, s.size());
    return InsidePair(s, i) ? i - 1 : i;
}
// The longest head of s of at most n units that does not cut a character.
std::u16string_view Head(std::u16string_view s, std::size_t n) {
    if (n >= s.size())
        return s;
    return s.substr(0, Snap(s, n));
}

// A memory context with the field's font, for measuring.
class Measure {
public:
    explicit Measure(HFONT font)
        : dc_(CreateCompatibleDC(nullptr)), old_(SelectObject(dc_, font)) {}
    ~Measure() {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
    }
    Measure(const Measure&) = delete;
    Measure& operator=(const Measure&) = delete;
    HDC dc() const { return dc_; }

private:
    HDC dc_;
    HGDIOBJ old_;
};

// Where each caret position of a text lies, from the text's left edge:
// x[i] is the left of character i, x[size] the right end.
std::vector<int> Offsets(HDC dc, std::u16string_view text) {
    std::vector<int> x(text.size() + 1, 0);
    if (text.empty())
        return x;
    std::vector<int> ends(text.size(), 0);
    GetTextExtentExPoint(dc, text.data(), static_cast<int>(text.size()), 0, nullptr, ends.data(),
                         nullptr);
    for (std::size_t i = 1; i <= text.size(); ++i)
        x[i] = InsidePair(text, i) ? x[i - 1] : ends[i - 1];
    return x;
}

int LineHeight(HDC dc) {
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    return tm.tmHeight;
}

// The field's text placed in its client area.
struct Layout {
    std::vector<int> x; // caret positions, from the text's left edge
    int origin = 0;     // client x of the text's left edge
    int top = 0;
    int lineHeight = 0;
    RECT format{}; // where text may be drawn
};

int RoomOf(const RECT& client) {
    return std::max<int>(0, client.right - 2 * Margin);
}

// Keeps the caret inside the field, scrolling as little as it can.
void KeepCaretInView(const Edit& e, const std::vector<int>& x, int room, int& scroll) {
    int total = x.back();
    if (total <= room) {
        scroll = 0;
        return;
    }
    int at = x[e.caret];
    if (at - scroll > room)
        scroll = at - room;
    if (at < scroll)
        scroll = at;
    scroll = std::clamp(scroll, 0, total - room);
}

Layout LayoutOf(HWND hwnd, Edit& e, HDC dc) {
    Layout l;
    RECT client{};
    GetClientRect(hwnd, &client);
    l.x = Offsets(dc, e.text);
    l.lineHeight = LineHeight(dc);
    l.top = std::max<int>(0, (client.bottom - l.lineHeight) / 2);
    int room = RoomOf(client);
    KeepCaretInView(e, l.x, room, e.scroll);
    int total = l.x.back();
    DWORD align = StyleOf(hwnd) & (ES_CENTER | ES_RIGHT);
    int slack = std::max(0, room - total);
    l.origin = Margin - e.scroll + (align == ES_RIGHT ? slack : align == ES_CENTER ? slack / 2 : 0);
    l.format = {Margin, 0, std::max<LONG>(Margin, client.right - Margin), client.bottom};
    return l;
}

Layout LayoutOf(HWND hwnd, Edit& e) {
    Measure m(FontOf(e));
    return LayoutOf(hwnd, e, m.dc());
}

// The caret position nearest to a client x.
std::size_t PositionAt(HWND hwnd, Edit& e, int x) {
    Layout l = LayoutOf(hwnd, e);
    std::size_t best = 0;
    int bestDistance = 0x7FFFFFFF;
    for (std::size_t i = 0; i < l.x.size(); ++i) {
        if (InsidePair(e.text, i))
            continue;
        int d = std::abs(l.origin + l.x[i] - x);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

void Refresh(HWND hwnd, Edit& e) {
    LayoutOf(hwnd, e); // scrolls the caret into view
    InvalidateRect(hwnd, nullptr, FALSE);
}

void MoveCaret(HWND hwnd, Edit& e, std::size_t to, bool extend) {
    e.caret = Snap(e.text, to);
    if (!extend)
        e.anchor = e.caret;
    Refresh(hwnd, e);
}

char16_t Cased(DWORD style, char16_t c) {
    if ((style & ES_UPPERCASE) && c >= u'a' && c <= u'z')
        return static_cast<char16_t>(c - 32);
    if ((style & ES_LOWERCASE) && c >= u'A' && c <= u'Z')
        return static_cast<char16_t>(c + 32);
    return c;
}

bool Printable(char16_t c) {
    return c >= 0x20 && c != 0x7F;
}

// Text from outside (the clipboard, EM_REPLACESEL) as one line may hold it:
// line ends and other control characters are dropped, and no more is taken
// than `most` characters.
std::u16string OneLine(const char16_t* text, std::size_t most, DWORD style) {
    std::u16string out;
    if (text == nullptr)
        return out;
    for (const char16_t* p = text; *p != 0 && out.size() <= most; ++p)
        if (Printable(*p))
            out.push_back(Cased(style, *p));
    return out;
}

// How many characters of `insert` still fit into a field without automatic
// scrolling, whose text may not grow wider than the field.
std::size_t FittingWidth(HWND hwnd, Edit& e, std::u16string_view insert) {
    RECT client{};
    GetClientRect(hwnd, &client);
    Measure m(FontOf(e));
    std::u16string kept = e.text.substr(0, e.SelStart()) + e.text.substr(e.SelEnd());
    int room = RoomOf(client) - Offsets(m.dc(), kept).back();
    std::vector<int> x = Offsets(m.dc(), insert);
    std::size_t n = 0;
    for (std::size_t i = 1; i <= insert.size(); ++i)
        if (!InsidePair(insert, i) && x[i] <= room)
            n = i;
    return n;
}

// Puts text in place of the selection as far as the limit (and, without
// automatic scrolling, the field's width) allows. Tells the parent and says
// whether the text changed.
bool ReplaceSelection(HWND hwnd, const std::shared_ptr<Edit>& edit, std::u16string_view insert) {
    Edit& e = *edit;
    std::size_t kept = e.text.size() - (e.SelEnd() - e.SelStart());
    std::size_t room = e.limit > kept ? e.limit - kept : 0;
    std::u16string_view fits = Head(insert, room);
    if (!(StyleOf(hwnd) & ES_AUTOHSCROLL))
        fits = Head(fits, FittingWidth(hwnd, e, fits));
    bool cut = fits.size() < insert.size();
    if (fits.empty() && !e.HasSelection()) {
        if (cut)
            Notify(hwnd, EN_MAXTEXT);
        return false;
    }
    std::size_t at = e.SelStart();
    e.text.replace(at, e.SelEnd() - at, fits);
    e.anchor = e.caret = at + fits.size();
    e.modified = true;
    Refresh(hwnd, e);
    Notify(hwnd, EN_UPDATE);
    if (IsWindow(hwnd))
        Notify(hwnd, EN_CHANGE);
    if (cut && IsWindow(hwnd))
        Notify(hwnd, EN_MAXTEXT);
    return true;
}

bool ReadOnly(HWND hwnd) {
    return (StyleOf(hwnd) & ES_READONLY) != 0;
}

void Copy(HWND hwnd, const Edit& e) {
    if (!e.HasSelection() || !OpenClipboard(hwnd))
        return;
    EmptyClipboard();
    std::u16string_view chosen =
        std::u16string_view(e.text).substr(e.SelStart(), e.SelEnd() - e.SelStart());
    HLOCAL memory = LocalAlloc(LPTR, (chosen.size() + 1) * sizeof(char16_t));
    if (memory != nullptr) {
        std::memcpy(memory, chosen.data(), chosen.size() * sizeof(char16_t));
        if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr)
            LocalFree(memory);
    }
    CloseClipboard();
}

void Paste(HWND hwnd, const std::shared_ptr<Edit>& e) {
    if (ReadOnly(hwnd) || !OpenClipboard(hwnd))
        return;
    std::u16string text = OneLine(static_cast<const char16_t*>(GetClipboardData(CF_UNICODETEXT)),
                                  e->limit, StyleOf(hwnd));
    CloseClipboard();
    if (!text.empty())
        ReplaceSelection(hwnd, e, text);
}

void Clear(HWND hwnd, const std::shared_ptr<Edit>& e) {
    if (!ReadOnly(hwnd) && e->HasSelection())
        ReplaceSelection(hwnd, e, u"");
}

// Deletes the selection, or else the character before (backspace) or after
// the caret.
void Erase(HWND hwnd, const std::shared_ptr<Edit>& e, bool before) {
    if (ReadOnly(hwnd))
        return;
    if (!e->HasSelection()) {
        if (before)
            e->anchor = Previous(e->text, e->caret);
        else
            e->anchor = Next(e->text, e->caret);
        if (e->anchor == e->caret)
            return;
    }
    ReplaceSelection(hwnd, e, u"");
}

void TypeChar(HWND hwnd, const std::shared_ptr<Edit>& e, char16_t c) {
    DWORD style = StyleOf(hwnd);
    switch (c) {
    case 0: // a replaced procedure swallowed the character
        return;
    case BackspaceChar:
        Erase(hwnd, e, true);
        return;
    case CopyChar:
        Copy(hwnd, *e);
        return;
    case PasteChar:
        Paste(hwnd, e);
        return;
    case CutChar:
        Copy(hwnd, *e);
        Clear(hwnd, e);
        return;
    default:
        break;
    }
    if (!Printable(c) || (style & ES_READONLY))
        return;
    if ((style & ES_NUMBER) && (c < u'0' || c > u'9'))
        return;
    char16_t typed = Cased(style, c);
    ReplaceSelection(hwnd, e, std::u16string_view(&typed, 1));
}

void KeyDown(HWND hwnd, const std::shared_ptr<Edit>& edit, UINT key) {
    Edit& e = *edit;
    bool extend = e.shift;
    switch (key) {
    case VK_SHIFT:
        e.shift = true;
        return;
    case VK_LEFT:
        if (e.HasSelection() && !extend)
            MoveCaret(hwnd, e, e.SelStart(), false);
        else
            MoveCaret(hwnd, e, Previous(e.text, e.caret), extend);
        return;
    case VK_RIGHT:
        if (e.HasSelection() && !extend)
            MoveCaret(hwnd, e, e.SelEnd(), false);
        else
            MoveCaret(hwnd, e, Next(e.text, e.caret), extend);
        return;
    case VK_HOME:
        MoveCaret(hwnd, e, 0, extend);
        return;
    case VK_END:
        MoveCaret(hwnd, e, e.text.size(), extend);
        return;
    case VK_DELETE:
        if (extend) {
            Copy(hwnd, e);
            Clear(hwnd, edit);
        } else {
            Erase(hwnd, edit, false);
        }
        return;
    default:
        return;
    }
}

void SelectWordAt(HWND hwnd, Edit& e, std::size_t at) {
    auto space = [&](std::size_t i) { return e.text[i] == u' '; };
    std::size_t start = at, end = at;
    while (start > 0 && !space(start - 1))
        --start;
    while (end < e.text.size() && !space(end))
        ++end;
    e.anchor = start;
    e.caret = end;
    Refresh(hwnd, e);
}

void PenDown(HWND hwnd, Edit& e, int x) {
    if (GetFocus() != hwnd)
        SetFocus(hwnd);
    if (!IsWindow(hwnd))
        return;
    e.anchor = e.caret = PositionAt(hwnd, e, x);
    e.dragging = true;
    SetCapture(hwnd);
    Refresh(hwnd, e);
}

void PenMove(HWND hwnd, Edit& e, int x) {
    if (!e.dragging)
        return;
    std::size_t at = PositionAt(hwnd, e, x);
    if (at != e.caret)
        MoveCaret(hwnd, e, at, true);
}

void PenUp(HWND hwnd, Edit& e) {
    if (!e.dragging)
        return;
    e.dragging = false;
    if (GetCapture() == hwnd)
        ReleaseCapture();
}

LRESULT SetText(HWND hwnd, const std::shared_ptr<Edit>& e, LPCWSTR text) {
    e->text = text != nullptr ? std::u16string(text) : std::u16string();
    e->anchor = e->caret = 0;
    e->scroll = 0;
    e->modified = false;
    Refresh(hwnd, *e);
    Notify(hwnd, EN_UPDATE);
    if (IsWindow(hwnd))
        Notify(hwnd, EN_CHANGE);
    return TRUE;
}

LRESULT GetText(const Edit& e, WPARAM size, LPWSTR buffer) {
    if (buffer == nullptr || size == 0)
        return 0;
    std::size_t n = std::min<std::size_t>(e.text.size(), size - 1);
    std::copy_n(e.text.data(), n, buffer);
    buffer[n] = 0;
    return static_cast<LRESULT>(n);
}

LRESULT GetSel(const Edit& e, WPARAM wParam, LPARAM lParam) {
    auto start = static_cast<DWORD>(e.SelStart()), end = static_cast<DWORD>(e.SelEnd());
    if (auto* p = reinterpret_cast<DWORD*>(wParam))
        *p = start;
    if (auto* p = reinterpret_cast<DWORD*>(lParam))
        *p = end;
    return static_cast<LRESULT>(
        static_cast<DWORD>(MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end))));
}

// EM_SETSEL: a start of -1 only drops the selection; an end of -1 (or past
// the text) means the end of the text.
void SetSel(HWND hwnd, Edit& e, WPARAM wParam, LPARAM lParam) {
    auto start = static_cast<std::intptr_t>(wParam);
    auto end = static_cast<std::intptr_t>(lParam);
    std::size_t n = e.text.size();
    if (start < 0) {
        e.anchor = e.caret;
    } else {
        e.anchor = Snap(e.text, static_cast<std::size_t>(start));
        e.caret = end < 0 ? n : Snap(e.text, static_cast<std::size_t>(end));
    }
    Refresh(hwnd, e);
}

LRESULT GetLine(const Edit& e, LPARAM lParam) {
    auto* buffer = reinterpret_cast<LPWSTR>(lParam);
    if (buffer == nullptr)
        return 0;
    WORD size = 0;
    std::memcpy(&size, buffer, sizeof size); // the caller writes the room into the first character
    std::size_t n = std::min<std::size_t>(e.text.size(), size);
    std::copy_n(e.text.data(), n, buffer);
    return static_cast<LRESULT>(n);
}

LRESULT PosFromChar(HWND hwnd, Edit& e, WPARAM index) {
    if (index > e.text.size())
        return -1;
    Layout l = LayoutOf(hwnd, e);
    return MAKELONG(static_cast<WORD>(static_cast<SHORT>(l.origin + l.x[index])),
                    static_cast<WORD>(l.top));
}

void Paint(HWND hwnd, Edit& e) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc == nullptr)
        return;
    DWORD style = StyleOf(hwnd);
    bool enabled = !(style & WS_DISABLED);
    bool plain = (style & ES_READONLY) || !enabled; // drawn like a static
    RECT client{};
    GetClientRect(hwnd, &client);

    // A field that takes no typing shows the grey face unless its parent
    // gives it other colours.
    SetTextColor(dc, GetSysColor(!enabled ? COLOR_GRAYTEXT
                                 : plain  ? COLOR_STATICTEXT
                                          : COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(plain ? COLOR_BTNFACE : COLOR_WINDOW));
    HBRUSH brush = nullptr;
    if (HWND parent = GetParent(hwnd))
        brush = reinterpret_cast<HBRUSH>(
            SendMessage(parent, plain ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                        reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
    if (brush == nullptr)
        brush = GetSysColorBrush(plain ? COLOR_BTNFACE : COLOR_WINDOW);
    FillRect(dc, &client, brush);

    HGDIOBJ oldFont = SelectObject(dc, FontOf(e));
    int oldMode = SetBkMode(dc, TRANSPARENT);
    Layout l = LayoutOf(hwnd, e, dc);
    COLORREF textColor = GetTextColor(dc);
    auto draw = [&](std::size_t from, std::size_t to) {
        if (to > from)
            ExtTextOut(dc, l.origin + l.x[from], l.top, ETO_CLIPPED, &l.format,
                       e.text.data() + from, static_cast<UINT>(to - from), nullptr);
    };
    bool showSelection = e.HasSelection() && (e.focused || (style & ES_NOHIDESEL));
    if (showSelection) {
        std::size_t s = e.SelStart(), t = e.SelEnd();
        draw(0, s);
        RECT marked{l.origin + l.x[s], l.top, l.origin + l.x[t], l.top + l.lineHeight};
        IntersectRect(&marked, &marked, &l.format);
        FillRect(dc, &marked, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        draw(s, t);
        SetTextColor(dc, textColor);
        draw(t, e.text.size());
    } else {
        draw(0, e.text.size());
    }
    // The caret does not blink: a field at rest costs nothing.
    if (e.focused && enabled) {
        int x = std::clamp<int>(l.origin + l.x[e.caret], 0, std::max<int>(0, client.right - 1));
        PatBlt(dc, x, l.top, 1, std::min<int>(l.lineHeight, client.bottom - l.top), DSTINVERT);
    }
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

void Create(HWND hwnd, const CREATESTRUCT* cs) {
    auto e = std::make_shared<Edit>();
    // A template may name its text by number; a field starts empty then.
    if (cs != nullptr && !IS_INTRESOURCE(cs->lpszName))
        e->text = cs->lpszName;
    Edits().Add(hwnd, std::move(e));
}

} // namespace

LRESULT ce::detail::EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        Create(hwnd, reinterpret_cast<const CREATESTRUCT*>(lParam));
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    if (msg == WM_NCDESTROY) {
        Edits().Remove(hwnd);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    // Held for the whole message: a parent told of a change may destroy the field.
    std::shared_ptr<Edit> e = Edits().Of(hwnd);
    switch (msg) {
    case WM_PAINT:
        Paint(hwnd, *e);
        return 0;
    case WM_ERASEBKGND:
        return 1; // the paint fills the whole field
    case WM_SIZE:
        Refresh(hwnd, *e);
        return 0;
    case WM_SETFOCUS:
        e->focused = true;
        InvalidateRect(hwnd, nullptr, FALSE);
        Notify(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        e->focused = false;
        e->shift = false;
        PenUp(hwnd, *e);
        InvalidateRect(hwnd, nullptr, FALSE);
        Notify(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_GETDLGCODE:
        // Arrows and characters are the field's; a dialog that moves the focus
        // onto it may select its text with EM_SETSEL.
        return DLGC_WANTARROWS | DLGC_HASSETSEL | DLGC_WANTCHARS;
    case WM_CHAR:
        TypeChar(hwnd, e, static_cast<char16_t>(wParam));
        return 0;
    case WM_KEYDOWN:
        KeyDown(hwnd, e, static_cast<UINT>(wParam));
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SHIFT)
            e->shift = false;
        return 0;
    case WM_LBUTTONDOWN:
        PenDown(hwnd, *e, GET_X_LPARAM(lParam));
        return 0;
    case WM_MOUSEMOVE:
        PenMove(hwnd, *e, GET_X_LPARAM(lParam));
        return 0;
    case WM_LBUTTONUP:
        PenUp(hwnd, *e);
        return 0;
    case WM_LBUTTONDBLCLK:
        SelectWordAt(hwnd, *e, PositionAt(hwnd, *e, GET_X_LPARAM(lParam)));
        return 0;
    case WM_CAPTURECHANGED:
        e->dragging = false;
        return 0;
    case WM_SETTEXT:
        return SetText(hwnd, e, reinterpret_cast<LPCWSTR>(lParam));
    case WM_GETTEXT:
        return GetText(*e, wParam, reinterpret_cast<LPWSTR>(lParam));
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(e->text.size());
    case WM_SETFONT:
        e->font = reinterpret_cast<HFONT>(wParam);
        Refresh(hwnd, *e);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(e->font);
    case WM_COPY:
        Copy(hwnd, *e);
        return 0;
    case WM_CUT:
        Copy(hwnd, *e);
        Clear(hwnd, e);
        return 0;
    case WM_PASTE:
        Paste(hwnd, e);
        return 0;
    case WM_CLEAR:
        Clear(hwnd, e);
        return 0;
    case EM_GETSEL:
        return GetSel(*e, wParam, lParam);
    case EM_SETSEL:
        SetSel(hwnd, *e, wParam, lParam);
        return 0;
    case EM_REPLACESEL:
        ReplaceSelection(hwnd, e,
                         OneLine(reinterpret_cast<LPCWSTR>(lParam), e->limit, StyleOf(hwnd)));
        return 0;
    case EM_LIMITTEXT:
        e->limit = wParam == 0 ? MaxLength : std::min<std::size_t>(wParam, MaxLength);
        return 0;
    case EM_GETLIMITTEXT:
        return static_cast<LRESULT>(e->limit);
    case EM_SETREADONLY: {
        DWORD style = StyleOf(hwnd);
        SetWindowLong(hwnd, GWL_STYLE,
                      static_cast<LONG>(wParam ? style | ES_READONLY : style & ~ES_READONLY));
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    }
    case EM_GETMODIFY:
        return e->modified ? TRUE : FALSE;
    case EM_SETMODIFY:
        e->modified = wParam != 0;
        return 0;
    case EM_GETLINECOUNT:
        return 1;
    case EM_LINELENGTH:
        return static_cast<LRESULT>(e->text.size());
    case EM_GETLINE:
        return GetLine(*e, lParam);
    case EM_GETRECT:
        if (auto* r = reinterpret_cast<RECT*>(lParam))
            *r = LayoutOf(hwnd, *e).format;
        return 0;
    case EM_SCROLLCARET:
        Refresh(hwnd, *e);
        return TRUE;
    case EM_POSFROMCHAR:
        return PosFromChar(hwnd, *e, wParam);
    case EM_CHARFROMPOS:
        return static_cast<LRESULT>(PositionAt(hwnd, *e, GET_X_LPARAM(lParam)));
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}
