/*
 * Scans the arguments for a few fixed options, answers them on standard output and ends the
 * process there, and cuts the program's folder out of its module path. Help is looked for first,
 * so when both options are given only the help text is printed.
 */
#include "common/program_info.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/directory_part.h"
#include "platform/windows.h"

#ifndef VELMO_VERSION
#error "VELMO_VERSION is given by the build"
#endif

namespace {

bool Holds(int argc, char** argv, std::string_view a, std::string_view b = {}) {
    for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
        std::string_view arg = argv[i];
        // What follows "--" is not an option: in "prog -- --help" the scan stops here and nothing
        // is answered.
        if (arg == "--")
            return false;
        if (arg == a || (!b.empty() && arg == b))
            return true;
    }
    return false;
}

void Finish() {
    // The program has started nothing that needs an orderly end.
    std::fflush(stdout);
    // _Exit need not flush open streams, hence the fflush before it, which also lets ferror see a
    // late write error.
    std::_Exit(std::ferror(stdout) ? 1 : 0);
}

} // namespace

std::string_view ProjectVersion() {
    return VELMO_VERSION;
}

void PrintVersion(std::string_view program) {
    std::printf("%.*s %s\n", int(program.size()), program.data(), VELMO_VERSION);
}

bool AsksForVersion(int argc, char** argv) {
    return Holds(argc, argv, "--version");
}

void AnswerHelpOrVersion(int argc, char** argv, std::string_view program, std::string_view help) {
    if (Holds(argc, argv, "--help", "-h")) {
        std::fwrite(help.data(), 1, help.size(), stdout);
        Finish();
    }
    if (AsksForVersion(argc, argv)) {
        PrintVersion(program);
        Finish();
    }
}

std::optional<std::u16string> ProgramFolder() {
    // A host path of PATH_MAX bytes has at most as many UTF-16 units.
    std::vector<WCHAR> path(PATH_MAX + 1, 0);
    const DWORD size = static_cast<DWORD>(path.size());
    const DWORD length = GetModuleFileName(nullptr, path.data(), size);
    if (length == 0 || length >= size)
        return std::nullopt;
    return DirectoryPart(std::u16string_view(path.data(), length));
}
