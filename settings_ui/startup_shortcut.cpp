/*
 * Builds the text of the startup shortcut, writes and deletes its file, and tells whether the file
 * on disk is the one this program would write. Writing and checking share one builder, so the
 * check is a byte-for-byte comparison with a freshly built text. The path itself comes from the
 * device's Startup folder and is kept in the settings.
 */
#include "settings_ui/startup_shortcut.h"

#include <optional>

#include "platform/kernel/utf.h"
#include "platform/link/device_link.h"
#include "platform/windows.h"
#include "storage/file_replace.h"

constexpr int ShortcutCount = 17;
constexpr std::u16string_view ShortcutTarget = u"Velmo.exe";
constexpr std::u16string_view ShortcutName = u"/Velmo.lnk";

// No separator is put before the executable's name, so programDir must end with its own: /Apps/
// gives 17#"/Apps/Velmo.exe".
std::string StartupShortcutBytes(std::u16string_view programDir) {
    std::u16string text;
    for (char c : std::to_string(ShortcutCount))
        text += static_cast<char16_t>(c);
    text += u"#\"";
    text += programDir;
    text += ShortcutTarget;
    text += u'"';
    return ce::Utf16ToUtf8(text);
}

bool WriteStartupShortcut(std::u16string_view path, std::u16string_view programDir) {
    const std::string bytes = StartupShortcutBytes(programDir);
    return ReplaceFileWhole(path, bytes.data(), bytes.size()) == ERROR_SUCCESS;
}

bool StartupShortcutRegistered(std::u16string_view path, std::u16string_view programDir) {
    const std::string expected = StartupShortcutBytes(programDir);
    const std::u16string name(path);
    HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // One byte more than this program's shortcut tells a longer file apart.
    std::string bytes(expected.size() + 1, '\0');
    DWORD read = 0;
    const BOOL ok = ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    // Cut to what was read, a shorter file stays shorter than expected and a longer one keeps its
    // extra byte, so neither compares equal.
    bytes.resize(read);
    return ok && bytes == expected;
}

void DeleteStartupShortcut(std::u16string_view path) {
    const std::u16string name(path);
    DeleteFileW(name.c_str());
}

void LocateStartupShortcut(AppSettings& settings) {
    // The special folders are under the root of the device that answers, not
    // under the environment's default.
    if (ce::HasDevice()) {
        ce::SetDeviceRootResolver(
            []() -> std::optional<std::u16string> { return ce::Link().DeviceRoot(); });
    }
    char16_t folder[MAX_PATH] = {};
    if (SHGetSpecialFolderPath(nullptr, folder, CSIDL_STARTUP, TRUE)) {
        std::u16string path(FieldText(folder));
        path += ShortcutName;
        SetField(settings.StartupShortcutPath, path);
    } else {
        // A failed lookup clears the path, so one from an earlier call does not linger.
        SetField(settings.StartupShortcutPath, u"");
    }
}
