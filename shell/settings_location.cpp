/*
 * Keeps the chosen settings folder in function statics and asks SettingsFolderFor again only if it
 * is empty or ProgramDirectory has changed.
 */
#include "shell/settings_location.h"
#include "shell/velmo_app.h"

std::u16string SettingsFilePath()
{
    static std::u16string decidedFor;
    static std::u16string folder;
    if (folder.empty() || decidedFor != ProgramDirectory) {
        decidedFor = ProgramDirectory;
        folder = SettingsFolderFor(ProgramDirectory);
    }
    return folder + SettingsFileName;
}
