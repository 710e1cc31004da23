#pragma once
// What every program of the project answers to --help and --version: the
// text on standard output and exit code 0, before anything else happens (no
// device is looked for or started).

#include <optional>
#include <string>
#include <string_view>

// The version of the whole project, the same for every program.
std::string_view ProjectVersion();

// The "--version" line: the program's name and the project's version.
void PrintVersion(std::string_view program);

// When the arguments ask for help or the version, prints it and ends the
// process with exit code 0; otherwise returns. help is the whole usage text.
void AnswerHelpOrVersion(int argc, char** argv, std::string_view program, std::string_view help);

// True when the arguments hold --version.
bool AsksForVersion(int argc, char** argv);

// The folder of the running program's executable, with its trailing '/', whole
// however deep it lies (the module path is asked for with room for the
// host's longest path); nothing when it cannot be had whole, since a cut path
// names some other folder.
std::optional<std::u16string> ProgramFolder();
