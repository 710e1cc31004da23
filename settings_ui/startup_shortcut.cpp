/*
 * Keeps the shortcut file whose presence makes the program start with the device.
 * LocateStartupShortcut works out the path and stores it in the settings; the other functions take
 * that path from their caller and write, probe or delete the file. No separate flag is held, so
 * the file itself is the state.
 */
#include "settings_ui/startup_shortcut.h"

#include <optional>

#include "platform/link/device_link.h"
#include "platform/windows.h"

constexpr int ShortcutCount = 17;
constexpr std::u16string_view ShortcutTarget = u"Velmo.exe";
constexpr std::u16string_view ShortcutName = u"/Velmo.lnk";

std::string StartupShortcutBytes(std::u16string_view programDir)
{
    std::u16string text;
    for (char c : std::to_string(ShortcutCount))
        text += static_cast<char16_t>(c);
    text += u"#\"";
    text += programDir;
    text += ShortcutTarget;
    text += u'"';
    std::string bytes;
    for (char16_t unit : text)
        bytes += static_cast<char>(unit & 0xFF);
    return bytes;
}

bool WriteStartupShortcut(std::u16string_view path, std::u16string_view programDir)
{
    // A string_view need not end in a zero, which the file call needs, hence the copy.
    const std::u16string name(path);
    // CREATE_ALWAYS empties an existing file, so no tail of a longer old shortcut remains.
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const std::string bytes = StartupShortcutBytes(programDir);
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    // WriteFile can succeed with fewer bytes than asked, so the count is checked too.
    return ok && written == bytes.size();
}

bool StartupShortcutPresent(std::u16string_view path)
{
    const std::u16string name(path);
    HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
}

void DeleteStartupShortcut(std::u16string_view path)
{
    const std::u16string name(path);
    // The result is dropped: with no shortcut there, the wanted state is already reached.
    DeleteFileW(name.c_str());
}

void LocateStartupShortcut(AppSettings& settings)
{
    // The special folders are under the root of the device that answers, not
    // under the environment's default.
    if (ce::HasDevice()) {
        // Must be installed before the folder is asked for below. The resolver queries the link
        // each time it is called, so it holds no copy of the root.
        ce::SetDeviceRootResolver([]() -> std::optional<std::u16string> { return ce::Link().DeviceRoot(); });
    }
    char16_t folder[MAX_PATH] = {};
    if (SHGetSpecialFolderPath(nullptr, folder, CSIDL_STARTUP, TRUE)) {
        std::u16string path(FieldText(folder));
        path += ShortcutName;
        SetField(settings.StartupShortcutPath, path);
    } else {
        SetField(settings.StartupShortcutPath, u"");
    }
}
