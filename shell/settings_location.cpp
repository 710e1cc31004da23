/*
 * Caches the settings file's path, working it out again when ProgramDirectory changes or the path
 * is empty.
 */
#include "shell/settings_location.h"
#include "shell/velmo_app.h"

std::u16string SettingsFilePath()
{
    static std::u16string decidedFor;
    static std::u16string file;
    if (file.empty() || decidedFor != ProgramDirectory) {
        decidedFor = ProgramDirectory;
        file = SettingsFileFor(ProgramDirectory);
    }
    return file;
}
