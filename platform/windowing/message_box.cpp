/*
 * Answers a message box request through a presenter or, when none is in force, by writing one line
 * to standard error and returning the default button. MessageBoxW copies the presenter under
 * presenterLock and calls the copy unlocked; SetMessageBoxPresenter swaps it under the same lock.
 * Both reach it through CurrentPresenter, which first compares the link's change count, so a
 * presenter installed earlier lasts only until the device next changes.
 */
#include "platform/windowing/message_box.h"

#include <array>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>

#include "platform/kernel/host_path.h"
#include "platform/windowing/window_internal.h"

namespace {

std::mutex presenterLock;
ce::MessageBoxPresenter presenter;
// The device change the presenter was chosen after: each new device brings
// its own (the screen's, or none when there is no screen: boxes go to stderr).
unsigned presenterChange = 0;

// The presenter in force; presenterLock held.
ce::MessageBoxPresenter& CurrentPresenter() {
    const ce::LinkChange change = ce::LastLinkChange();
    if (change.count != presenterChange) {
        presenter =
            change.device ? ce::detail::OnScreenMessageBoxPresenter() : ce::MessageBoxPresenter{};
        presenterChange = change.count;
    }
    return presenter;
}

// Button identifiers from left to right; slots from count on hold 0 and are not buttons.
struct Buttons {
    std::array<int, 3> ids;
    int count;
};

Buttons ButtonsOf(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{IDOK, IDCANCEL, 0}, 2};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, IDRETRY, IDIGNORE}, 3};
    case MB_YESNOCANCEL:
        return {{IDYES, IDNO, IDCANCEL}, 3};
    case MB_YESNO:
        return {{IDYES, IDNO, 0}, 2};
    case MB_RETRYCANCEL:
        return {{IDRETRY, IDCANCEL, 0}, 2};
    default:
        return {{IDOK, 0, 0}, 1};
    }
}

const char* ButtonName(int id) {
    switch (id) {
    case IDOK:
        return "OK";
    case IDCANCEL:
        return "Cancel";
    case IDABORT:
        return "Abort";
    case IDRETRY:
        return "Retry";
    case IDIGNORE:
        return "Ignore";
    case IDYES:
        return "Yes";
    case IDNO:
        return "No";
    default:
        return "?";
    }
}

const char* IconName(UINT type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        return "error";
    case MB_ICONQUESTION:
        return "question";
    case MB_ICONEXCLAMATION:
        return "warning";
    case MB_ICONASTERISK:
        return "information";
    default:
        return "message";
    }
}

} // namespace

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    const std::u16string_view body = text != nullptr ? text : u"";
    const std::u16string_view title = caption != nullptr ? caption : u"";
    ce::MessageBoxPresenter current;
    {
        // The lock covers only the copy. A presenter may run a modal loop in which the same thread
        // opens another box, and this mutex cannot be locked twice.
        std::lock_guard guard(presenterLock);
        current = CurrentPresenter();
    }
    if (current) {
        return current(owner, body, title, type);
    }
    const Buttons buttons = ButtonsOf(type);
    const int chosen = ce::DefaultMessageBoxButton(type);
    std::string line = "[";
    line += IconName(type);
    line += "] ";
    line += ce::PathToHost(title);
    line += ": ";
    line += ce::PathToHost(body);
    line += " (";
    for (int i = 0; i < buttons.count; ++i) {
        line += i == 0 ? "" : "/";
        line += ButtonName(buttons.ids[static_cast<std::size_t>(i)]);
    }
    line += ") -> ";
    line += ButtonName(chosen);
    line += "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    return chosen;
}

namespace ce {

MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter newPresenter) {
    std::lock_guard guard(presenterLock);
    // CurrentPresenter records the latest device change before the swap; otherwise the next box
    // would see a new count and overwrite the presenter just installed.
    return std::exchange(CurrentPresenter(), std::move(newPresenter));
}

int DefaultMessageBoxButton(UINT type) {
    const Buttons buttons = ButtonsOf(type);
    // The default button bits shifted down give an index from 0: MB_YESNO with MB_DEFBUTTON2 gives
    // 1, IDNO. With MB_DEFBUTTON3 it gives 2, past the two buttons, so index 0, IDYES, is used.
    const int index = static_cast<int>((type & MB_DEFMASK) >> 8);
    return buttons.ids[static_cast<std::size_t>(index < buttons.count ? index : 0)];
}

} // namespace ce
