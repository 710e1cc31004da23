/*
 * Keeps the settings file's path between calls and decides it again only when the program's folder
 * has changed.
 */
#include "app/settings_location.h"
#include "app/velmo_state.h"

std::u16string SettingsFilePath() {
    static std::u16string decidedFor;
    static std::u16string file;
    if (file.empty() || decidedFor != App.ProgramDirectory) {
        decidedFor = App.ProgramDirectory;
        file = SettingsFileFor(App.ProgramDirectory);
    }
    return file;
}
