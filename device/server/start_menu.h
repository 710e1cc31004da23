#pragma once
// The Start menu's programs: the shortcuts of the device root's
// Windows/Start Menu/Programs, and of the folder installed with the device
// (<prefix>/share/ce-device/Start Menu/Programs), so that an installed program
// is there for every person without anything written into their root.

#include <string>
#include <vector>

namespace device {

struct StartShortcut {
    std::string name;    // the file's name without ".lnk"
    std::string program; // what it starts
};

// The shortcuts of these folders, by name; a name in an earlier folder hides
// the same name in a later one (a person's own shortcut before the installed
// one). A file that cannot be read or is not a shortcut is left out.
std::vector<StartShortcut> StartMenuShortcuts(const std::vector<std::string>& folders);

// The device root's folder of Start menu shortcuts.
std::string RootStartMenuFolder(const std::string& root);

// The installed folders that may hold Start menu shortcuts for a device whose
// program is at `executable`: beside its prefix, whether the device sits in
// <prefix>/bin or in a program folder <prefix>/lib/<name>. Only those there.
std::vector<std::string> InstalledStartMenuFolders(const std::string& executable);

} // namespace device
