// The program's side of the notification area: the record is checked, its
// icon made into the 16 x 16 picture the device shows, and what a change
// leaves out is taken from what the icon already has.

#include "platform/shell/notify_icon.h"

#include "platform/gdi/gdi_objects.h"
#include "platform/kernel/error.h"
#include "platform/link/device_link.h"
#include "platform/link/messages.h"
#include "platform/windowing/window.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace {

struct IconState {
    UINT callback = 0;
    std::vector<std::uint32_t> pixels;
    std::u16string tip;
};

// What this program's icons are, by window and identifier.
std::map<std::pair<HWND, UINT>, IconState>& Icons() {
    static std::map<std::pair<HWND, UINT>, IconState> icons;
    return icons;
}

// The icon as 0xAARRGGBB pixels at the notification area's size, scaled by
// the nearest pixel; empty when the handle is no icon.
std::optional<std::vector<std::uint32_t>> PixelsOf(HICON icon) {
    auto found = ce::gdi::LookupAs<ce::gdi::Icon>(icon);
    if (!found || found->picture.width <= 0 || found->picture.height <= 0)
        return std::nullopt;
    const ce::gdi::MaskedPicture& p = found->picture;
    constexpr int size = ce::NotifyIconSize;
    std::vector<std::uint32_t> out(static_cast<std::size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const std::size_t from =
                static_cast<std::size_t>(y * p.height / size) * p.width + x * p.width / size;
            out[static_cast<std::size_t>(y) * size + x] =
                p.Opaque(from) ? 0xFF000000u | (p.pixels[from] & 0x00FFFFFFu) : 0u;
        }
    return out;
}

bool IsTopLevelWindow(HWND hwnd) {
    return IsWindow(hwnd) && !(GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD);
}

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

} // namespace

BOOL Shell_NotifyIcon(DWORD message, PNOTIFYICONDATA data) {
    if (data == nullptr || data->cbSize < offsetof(NOTIFYICONDATA, szTip) || message > NIM_DELETE)
        return Fail(ERROR_INVALID_PARAMETER);
    if (!IsTopLevelWindow(data->hWnd))
        return Fail(ERROR_INVALID_HANDLE);
    auto& icons = Icons();
    // Icons of windows that have gone went with them on the device.
    std::erase_if(icons, [](const auto& entry) { return !IsWindow(entry.first.first); });
    const auto key = std::make_pair(data->hWnd, data->uID);
    const auto known = icons.find(key);

    IconState state = message == NIM_ADD || known == icons.end() ? IconState{} : known->second;
    if (data->uFlags & NIF_MESSAGE)
        state.callback = data->uCallbackMessage;
    if (data->uFlags & NIF_ICON) {
        auto pixels = PixelsOf(data->hIcon);
        if (!pixels)
            return Fail(ERROR_INVALID_HANDLE);
        state.pixels = std::move(*pixels);
    }
    if ((data->uFlags & NIF_TIP) && data->cbSize >= sizeof(NOTIFYICONDATA)) {
        std::size_t n = 0;
        while (n < std::size(data->szTip) && data->szTip[n] != 0)
            ++n;
        state.tip.assign(data->szTip, n);
    }

    ce::NotifyIconData icon;
    icon.hwnd = data->hWnd;
    icon.id = data->uID;
    icon.callbackMessage = state.callback;
    icon.pixels = state.pixels;
    const auto action = message == NIM_ADD      ? ce::NotifyIconAction::Add
                        : message == NIM_MODIFY ? ce::NotifyIconAction::Modify
                                                : ce::NotifyIconAction::Delete;
    if (!ce::Link().NotifyIcon(action, icon)) {
        // The device refused: an icon added twice, or none to change or take away.
        if (action != ce::NotifyIconAction::Add)
            icons.erase(key);
        return Fail(ERROR_INVALID_PARAMETER);
    }
    if (action == ce::NotifyIconAction::Delete)
        icons.erase(key);
    else
        icons[key] = std::move(state);
    return TRUE;
}
