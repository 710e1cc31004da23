/*
 * Shows a system error code in a message box, in the system's own words when it has them.
 */
#include "storage/settings_file.h"

#include <string>

#include "platform/kernel/error.h"
#include "platform/windowing/message_box.h"

void ShowSystemError(DWORD code) {
    // Zero asks for the calling thread's last error, read here before another API call can replace
    // it.
    if (code == 0) {
        code = GetLastError();
    }
    LPWSTR text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    if (length == 0 || text == nullptr) {
        // An error the system has no words for still gets a box, with its number.
        const std::string number = std::to_string(code);
        const std::u16string fallback =
            u"System error " + std::u16string(number.begin(), number.end()) + u".";
        MessageBox(nullptr, fallback.c_str(), u"Error", MB_OK | MB_ICONINFORMATION);
        return;
    }
    MessageBox(nullptr, text, u"Error", MB_OK | MB_ICONINFORMATION);
    // FormatMessageW allocated this text itself, so LocalFree has to release it.
    LocalFree(text);
}
