#pragma once
// Where calcSettings.dat lives. On the handheld it lies in the program's
// folder; an installed program's folder is not the user's to write, so then
// the file goes to the folder the handheld would have installed the program
// in, Program Files/Velmo under the device's root, with the same name and
// format. The calculator and the tools that edit its file use this one rule.

#include <string>
#include <string_view>

constexpr std::u16string_view SettingsFileName = u"calcSettings.dat";

// The folder for the settings file, with its trailing '/': programDirectory
// (which ends in '/') when it can be written, else the device's
// Program Files/Velmo, made when missing.
std::u16string SettingsFolderFor(const std::u16string& programDirectory);

// The settings file of the program in programDirectory: SettingsFolderFor's
// folder and SettingsFileName. Everything that reads or writes the file takes
// its path from here, so they all meet at one file.
std::u16string SettingsFileFor(const std::u16string& programDirectory);
