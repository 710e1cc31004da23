/*
 * Turns the shortcut files of the device's Startup folder into running programs. File texts are
 * parsed to program paths, the paths are gathered in file-name order, and those that may be
 * executed are started one after another through a double fork, so that they don't remain children
 * of the device. Nothing is kept between calls: the folder is read anew each time. An unusable
 * shortcut or program is passed over and the rest still run.
 */
#include "device/server/startup.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace device {

std::optional<std::string> ParseShortcut(std::string_view s) {
    // Tolerate a line end, which an editor may have added.
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    // The number must be there but its value is not used. For 17#"/apps/Velmo.exe" the scan stops
    // at i = 2 on the '#', the quotes come off, and /apps/Velmo is returned.
    std::size_t i = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        ++i;
    if (i == 0 || i >= s.size() || s[i] != '#')
        return std::nullopt;
    std::string_view path = s.substr(i + 1);
    if (!path.empty() && path.front() == '"') {
        if (path.size() < 2 || path.back() != '"')
            return std::nullopt;
        path = path.substr(1, path.size() - 2);
    }
    if (path.empty() || path.find('\0') != std::string_view::npos ||
        path.find('"') != std::string_view::npos)
        return std::nullopt;
    std::string p(path);
    // More than four characters are required, so a path that is only ".exe" stays whole and the
    // result is never empty.
    if (p.size() > 4) {
        std::string ext = p.substr(p.size() - 4);
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (ext == ".exe")
            p.resize(p.size() - 4);
    }
    return p;
}

std::vector<std::string> StartupPrograms(const std::string& root) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code ec;
    // With the error code a missing folder gives an empty range instead of an exception, and so no
    // programs.
    for (const auto& e : fs::directory_iterator(fs::path(root) / "Windows" / "StartUp", ec))
        if (e.is_regular_file(ec))
            files.push_back(e.path());
    // Directory iteration has no defined order; sorting makes the start order repeatable.
    std::sort(files.begin(), files.end());
    std::vector<std::string> programs;
    for (const fs::path& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (text.size() > 4096)
            continue;
        if (auto p = ParseShortcut(text))
            programs.push_back(*p);
        else
            std::fprintf(stderr, "ce-device: %s is not a shortcut\n", f.c_str());
    }
    return programs;
}

void RunStartup(const std::string& root, const std::string& socketPath) {
    for (const std::string& program : StartupPrograms(root)) {
        if (::access(program.c_str(), X_OK) != 0) {
            std::fprintf(stderr, "ce-device: startup program %s cannot be run\n", program.c_str());
            continue;
        }
        // The first child makes a new session, forks again and exits at once. The program runs in
        // the grandchild, which the system adopts.
        pid_t child = ::fork();
        if (child == 0) {
            ::setsid();
            if (::fork() != 0)
                ::_exit(0);
            ::setenv("CE_DEVICE", socketPath.c_str(), 1);
            int null = ::open("/dev/null", O_RDONLY);
            if (null >= 0)
                ::dup2(null, 0);
            ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Only the short-lived first child is waited for, so it leaves no zombie and the device is
        // not held up while the program runs.
        if (child > 0)
            ::waitpid(child, nullptr, 0);
    }
}

} // namespace device
