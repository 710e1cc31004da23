/*
 * Picks the settings folder by testing whether the program's own folder is writable, and appends
 * the fixed file name to the result.
 */
#include "storage/settings_location.h"

#include "platform/kernel/file.h"
#include "platform/kernel/host_path.h"
#include "platform/shell/shell_folder.h"

#include <unistd.h>

constexpr std::u16string_view InstalledProgramFolder = u"/Velmo";

std::u16string SettingsFolderFor(const std::u16string& programDirectory) {
    if (::access(ce::PathToHost(programDirectory).c_str(), W_OK) == 0)
        return programDirectory;
    WCHAR programFiles[MAX_PATH] = {0};
    // Without a Program Files path, the program's folder is returned even though it failed the
    // write test.
    if (!SHGetSpecialFolderPath(nullptr, programFiles, CSIDL_PROGRAM_FILES, TRUE))
        return programDirectory;
    std::u16string folder = std::u16string(programFiles) + std::u16string(InstalledProgramFolder);
    // The result is ignored because an existing folder also makes this call fail.
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder + u"/";
}

std::u16string SettingsFileFor(const std::u16string& programDirectory) {
    return SettingsFolderFor(programDirectory) + std::u16string(SettingsFileName);
}
