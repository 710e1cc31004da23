/*
 * Reads shortcuts and starts the programs they name, detached from the device. RunStartup gets the
 * list from StartupPrograms, which sorts the files and passes each text to ParseShortcut, and then
 * hands each path to StartProgram. One that fails is reported on stderr and the rest still run.
 */
#include "device/server/startup.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    // In 17#"/apps/Velmo.exe" the digits end at i = 2, where '#' must stand. The rest loses its
    // pair of quotes and then its ".exe", which leaves /apps/Velmo.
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
    // A path that is nothing but ".exe" stays whole, so the result is never empty.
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
    for (const auto& e : fs::directory_iterator(fs::path(root) / "Windows" / "StartUp", ec))
        if (e.is_regular_file(ec))
            files.push_back(e.path());
    // The directory iterator promises no order, so the sort is what makes the start order follow
    // the file names.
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

bool StartProgram(const std::string& program, const std::string& socketPath) {
    if (::access(program.c_str(), X_OK) != 0)
        return false;
    // Everything the child needs is made here: the device has threads, so
    // between fork and exec the child may only call what is safe after it.
    const std::string device = "CE_DEVICE=" + socketPath;
    // The entries point into `environ` and `device`, which stay in place until the exec. An
    // inherited CE_DEVICE is dropped so that the program finds only this device's.
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "CE_DEVICE=", 10) != 0)
            env.push_back(*e);
    env.push_back(const_cast<char*>(device.c_str()));
    env.push_back(nullptr);
    char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        // The first child leads the new session and exits at once. The second is then no session
        // leader, so it cannot gain a controlling terminal, and it is not the device's child to
        // reap.
        if (::fork() != 0)
            ::_exit(0);
        int null = ::open("/dev/null", O_RDONLY);
        if (null >= 0)
            ::dup2(null, 0);
        ::execve(program.c_str(), argv, env.data());
        ::_exit(127);
    }
    // This wait is short, since it is for the first child only. The result tells that the first
    // fork worked; a failed execve shows only in the second child's exit status, 127.
    if (child > 0)
        ::waitpid(child, nullptr, 0);
    return child > 0;
}

void RunStartup(const std::string& root, const std::string& socketPath) {
    for (const std::string& program : StartupPrograms(root))
        if (!StartProgram(program, socketPath))
            std::fprintf(stderr, "ce-device: startup program %s cannot be run\n", program.c_str());
}

} // namespace device
