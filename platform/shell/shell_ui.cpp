// Full-screen dialogs, the ok button and menu bars: the program's side. The
// device draws the bars and hears the taps; the program tells it what the
// foreground window asked for.

#include "platform/shell/shell_ui.h"

#include "platform/kernel/error.h"
#include "platform/kernel/utf.h"
#include "platform/link/messages.h"
#include "platform/resources/resources.h"
#include "platform/windowing/window.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace {

constexpr char16_t MenuBarClass[] = u"menu_worker";
// The device's input panel, a window of its own above the menu bar.
constexpr char16_t InputPanelClass[] = u"DeviceInputPanel";

// Climbs from a child window to the first window without WS_CHILD, which may be the one given.
// Null in gives null out, and a child whose parent chain ends gives null too.
HWND TopLevelOf(HWND hwnd) {
    while (hwnd != nullptr && (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD))
        hwnd = GetParent(hwnd);
    return hwnd;
}

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// The menu bar's window only stands for the bar: when it goes, so does the bar.
LRESULT CALLBACK MenuBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_DESTROY:
        // A child window is destroyed along with its parent, so this one message covers both ways
        // the bar can go: its own destruction and that of the window that asked for it. The handle
        // is the same one SHCreateMenuBar gave the device as data.menuBar.
        ce::Link().RemoveMenuBar(hwnd);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// Registers the class on first use; later calls find it and leave it alone. It has to run before
// SHCreateMenuBar creates a window of that class.
void EnsureMenuBarClass() {
    WNDCLASS wc{};
    if (GetClassInfo(nullptr, MenuBarClass, &wc))
        return;
    wc.lpfnWndProc = MenuBarProc;
    wc.lpszClassName = MenuBarClass;
    RegisterClass(&wc);
}

void SkipBlanks(std::string_view& s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
}

// Reads decimal digits from the front of s. The loop stops once n passes max, so n cannot overflow
// however many digits follow: with max 65535, "700001" stops at 70000 and is refused. On failure s
// and out are left as they were.
bool TakeNumber(std::string_view& s, std::uint32_t& out, std::uint32_t max) {
    std::uint64_t n = 0;
    std::size_t i = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && n <= max)
        n = n * 10 + static_cast<std::uint64_t>(s[i++] - '0');
    if (i == 0 || n > max)
        return false;
    out = static_cast<std::uint32_t>(n);
    s.remove_prefix(i);
    return true;
}

// A quoted text with the string table's escapes (\" \\ \n \t \r).
bool TakeQuoted(std::string_view& s, std::u16string& out) {
    if (s.empty() || s.front() != '"')
        return false;
    std::string value;
    for (std::size_t i = 1; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            // Converted only once the closing quote is found, so a UTF-8 character of several
            // bytes is whole by then. Without a closing quote neither out nor s changes.
            out = ce::Utf8ToUtf16(value);
            s.remove_prefix(i + 1);
            return true;
        }
        if (c == '\\' && i + 1 < s.size()) {
            const char e = s[++i];
            c = e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
        }
        value += c;
    }
    return false;
}

// Takes the word only when a blank or the end of the line follows, so "BUTTONS" is not read as
// BUTTON. Otherwise s stays put for the next check.
bool TakeWord(std::string_view& s, std::string_view word) {
    if (!s.starts_with(word))
        return false;
    const std::string_view rest = s.substr(word.size());
    if (!rest.empty() && rest.front() != ' ' && rest.front() != '\t')
        return false;
    s.remove_prefix(word.size());
    return true;
}

// One BUTTON line, after its keyword.
bool ReadButton(std::string_view line, ce::MenuBarButton& button) {
    SkipBlanks(line);
    std::uint32_t command = 0;
    // WM_COMMAND carries the command in the low 16 bits of wParam, hence the limit.
    if (!TakeNumber(line, command, 0xFFFF))
        return false;
    SkipBlanks(line);
    button.command = command;
    if (!line.empty() && line.front() == '"') {
        if (!TakeQuoted(line, button.label))
            return false;
    } else {
        std::uint32_t id = 0;
        if (!TakeNumber(line, id, 0xFFFF))
            return false;
        LPCWSTR text = nullptr;
        // With a buffer length of 0, LoadString stores a pointer to the string itself instead of
        // copying it. The returned length, not a terminator, says where the text ends.
        const int length = LoadString(nullptr, id, reinterpret_cast<LPWSTR>(&text), 0);
        if (length <= 0 || text == nullptr)
            return false;
        button.label.assign(text, static_cast<std::size_t>(length));
    }
    SkipBlanks(line);
    // A word other than GRAYED is left in the line, and the return below then refuses it: 5 "Save"
    // GREY fails, while 5 "Save" GRAYED # note reads as a disabled button.
    button.enabled = !TakeWord(line, "GRAYED");
    SkipBlanks(line);
    return line.empty() || line.front() == '#';
}

// The bottom of the space between the bars, or the top of the input panel
// when that is up and counts.
LONG SpaceBottom(bool panelCounts) {
    LONG bottom = ce::Link().ScreenSize().cy - SH_MENU_BAR_HEIGHT;
    HWND panel = panelCounts ? FindWindow(InputPanelClass, nullptr) : nullptr;
    RECT r{};
    // The lower value wins, so the space never reaches into the menu bar. On a screen 320 high the
    // bottom is 294, or 214 when a visible panel starts at 214.
    if (panel != nullptr && IsWindowVisible(panel) && GetWindowRect(panel, &r))
        bottom = std::min(bottom, r.top);
    return bottom;
}

} // namespace

namespace ce {

std::optional<std::vector<MenuBarButton>> LoadMenuBarResource(int id) {
    const auto data = FindResourceData(ResourceKind::MenuBar, id);
    // A resource without bytes counts as missing, whereas one holding only comments gives an empty
    // list, a bar without buttons.
    if (data.empty())
        return std::nullopt;
    std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    std::vector<MenuBarButton> buttons;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // When no newline is left, end is npos and substr takes the whole rest, so the last line
        // needs no newline.
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        SkipBlanks(line);
        if (line.empty() || line.front() == '#')
            continue;
        MenuBarButton button;
        // One bad line refuses the whole resource. The count is compared before the button is
        // added, so exactly MaxMenuBarButtons are accepted and one more is not.
        if (!TakeWord(line, "BUTTON") || !ReadButton(line, button) ||
            buttons.size() == MaxMenuBarButtons || button.label.size() > MaxMenuBarLabel)
            return std::nullopt;
        buttons.push_back(std::move(button));
    }
    return buttons;
}

} // namespace ce

BOOL SHDoneButton(HWND hwnd, DWORD state) {
    if (!IsWindow(hwnd) || (state != SHDB_SHOW && state != SHDB_HIDE))
        return Fail(ERROR_INVALID_PARAMETER);
    ce::Link().DoneButton(hwnd, TopLevelOf(hwnd), state == SHDB_SHOW);
    return TRUE;
}

BOOL SHInitDialog(PSHINITDLGINFO info) {
    if (info == nullptr || !(info->dwMask & SHIDIM_FLAGS) || !IsWindow(info->hDlg))
        return Fail(ERROR_INVALID_PARAMETER);
    const HWND dialog = info->hDlg;
    const DWORD flags = info->dwFlags;
    // Comes before the sizing because SpaceBottom looks at whether the panel is visible.
    if (flags & SHIDIF_SIPDOWN)
        ce::Link().LowerInputPanel();
    if ((flags & (SHIDIF_SIZEDLG | SHIDIF_SIZEDLGFULLSCREEN)) &&
        !(GetWindowLong(dialog, GWL_STYLE) & WS_CHILD)) {
        // Full screen means down to the menu bar whatever the panel does; the
        // plain size leaves the panel, when it is up, its room.
        const LONG bottom = SpaceBottom(!(flags & SHIDIF_SIZEDLGFULLSCREEN));
        // The height is the bottom less the navigation bar: 294 - 26 = 268 without a panel on a
        // screen 320 high. If both size flags are set, full screen wins, as the panel is then not
        // counted.
        SetWindowPos(dialog, nullptr, 0, SH_NAVIGATION_BAR_HEIGHT, ce::Link().ScreenSize().cx,
                     bottom - SH_NAVIGATION_BAR_HEIGHT, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (flags & SHIDIF_DONEBUTTON)
        SHDoneButton(dialog, SHDB_SHOW);
    return TRUE;
}

BOOL SHCreateMenuBar(PSHMENUBARINFO info) {
    if (info == nullptr || info->cbSize != sizeof(SHMENUBARINFO) || !IsWindow(info->hwndParent))
        return Fail(ERROR_INVALID_PARAMETER);
    // Cleared before anything can fail further down, so the caller finds no old handle after a
    // FALSE. The resource is read before the window is made, which leaves no window behind when a
    // line does not read.
    info->hwndMB = nullptr;
    std::vector<ce::MenuBarButton> buttons;
    if (!(info->dwFlags & SHCMBF_EMPTYBAR)) {
        auto read = ce::LoadMenuBarResource(static_cast<int>(info->nToolBarId));
        if (!read)
            return Fail(ERROR_INVALID_PARAMETER);
        buttons = std::move(*read);
    }
    EnsureMenuBarClass();
    HWND bar = CreateWindowEx(0, MenuBarClass, u"", WS_CHILD, 0, 0, 0, 0, info->hwndParent, nullptr,
                              info->hInstRes, nullptr);
    // The last error is not set here; it stays as CreateWindowEx left it.
    if (bar == nullptr)
        return FALSE;
    ce::MenuBarData data;
    data.menuBar = bar;
    data.owner = info->hwndParent;
    data.topLevel = TopLevelOf(info->hwndParent);
    data.buttons = std::move(buttons);
    // Sent after the window exists, since the device is told of the bar by that window's handle.
    ce::Link().SetMenuBar(data);
    info->hwndMB = bar;
    return TRUE;
}
