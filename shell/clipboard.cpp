// The clipboard holds Unicode text only; both directions give up quietly when
// it cannot be opened.

#include "shell/velmo_app.h"

#include "platform/windowing/clipboard.h"

#include <cstring>

bool PutClipboardText(const std::u16string& text) {
    if (!OpenClipboard(nullptr))
        return false;
    std::size_t bytes = (text.size() + 1) * sizeof(char16_t);
    HLOCAL memory = LocalAlloc(LPTR, bytes);
    if (memory == nullptr) {
        CloseClipboard();
        return false;
    }
    std::memcpy(memory, text.c_str(), bytes);
    EmptyClipboard();
    // From here the clipboard owns the memory.
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
    return true;
}

bool GetClipboardText(std::u16string& text) {
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(nullptr))
        return false;
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (data == nullptr) {
        CloseClipboard();
        return false;
    }
    // A private copy: the clipboard's block goes when it is closed.
    text.assign(static_cast<const char16_t*>(data));
    CloseClipboard();
    return true;
}
