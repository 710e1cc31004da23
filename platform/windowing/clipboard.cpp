/*
 * Moves UTF-16 text between this program's LocalAlloc memory and the clipboard the device keeps.
 * Setting, reading and emptying work only between OpenClipboard and CloseClipboard, which
 * clipboardOpen tracks for this program; asking whether text is available needs no open. Empty
 * device text counts as no text, so emptying simply stores an empty string.
 */
#include "platform/windowing/clipboard.h"

#include "platform/kernel/error.h"
#include "platform/link/device_link.h"

#include <cstring>
#include <optional>
#include <string>

namespace {

bool clipboardOpen = false;
// The copy GetClipboardData handed out, released at close or empty.
HLOCAL readCopy = nullptr;

void DropReadCopy() {
    if (readCopy != nullptr) {
        LocalFree(readCopy);
        readCopy = nullptr;
    }
}

} // namespace

BOOL OpenClipboard(HWND) {
    if (clipboardOpen) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    clipboardOpen = true;
    return TRUE;
}

BOOL CloseClipboard() {
    if (!clipboardOpen) {
        return FALSE;
    }
    DropReadCopy();
    clipboardOpen = false;
    return TRUE;
}

BOOL EmptyClipboard() {
    if (!clipboardOpen) {
        return FALSE;
    }
    DropReadCopy();
    ce::Link().SetClipboardText(u"");
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    // A refused call leaves the memory with the caller; it is freed here only once the text has
    // gone to the device.
    if (!clipboardOpen || format != CF_UNICODETEXT || data == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const auto* text = static_cast<const char16_t*>(data);
    ce::Link().SetClipboardText(std::u16string(text));
    // The clipboard owns the memory; the device keeps its own copy of the text.
    LocalFree(data);
    return data;
}

HANDLE GetClipboardData(UINT format) {
    if (!clipboardOpen || format != CF_UNICODETEXT) {
        return nullptr;
    }
    std::optional<std::u16string> text = ce::Link().GetClipboardText();
    if (!text || text->empty()) {
        return nullptr;
    }
    DropReadCopy();
    // One unit more than the text for its terminating zero: "ab" takes 3 units, 6 bytes, and
    // c_str() supplies the zero that is copied.
    const std::size_t bytes = (text->size() + 1) * sizeof(char16_t);
    readCopy = LocalAlloc(LPTR, bytes);
    if (readCopy == nullptr) {
        return nullptr;
    }
    std::memcpy(readCopy, text->c_str(), bytes);
    return readCopy;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    if (format != CF_UNICODETEXT) {
        return FALSE;
    }
    std::optional<std::u16string> text = ce::Link().GetClipboardText();
    return text && !text->empty() ? TRUE : FALSE;
}
