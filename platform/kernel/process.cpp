#include "platform/kernel/process.h"

#include "platform/kernel/error.h"
#include "platform/kernel/host_path.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// The one module of a program: any non-null value will do, the layer's
// resource calls do not look at it.
HMODULE ProgramModule() {
    static int module = 0;
    return reinterpret_cast<HMODULE>(&module);
}

std::string ImagePath(LPCWSTR imageName) {
    std::string path = ce::PathToHost(imageName);
    constexpr std::string_view exe = ".exe";
    if (path.size() > exe.size()) {
        std::string tail = path.substr(path.size() - exe.size());
        for (char& c : tail)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (tail == exe)
            path.resize(path.size() - exe.size());
    }
    return path;
}

std::u16string& ModulePathOverride() {
    static std::u16string path;
    return path;
}

} // namespace

void ce::SetModulePathForTesting(std::u16string path) {
    ModulePathOverride() = std::move(path);
}

void Sleep(DWORD milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

HMODULE GetModuleHandle(LPCWSTR moduleName) {
    if (moduleName != nullptr) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return ProgramModule();
}

DWORD GetModuleFileName(HMODULE, LPWSTR buffer, DWORD size) {
    if (buffer == nullptr || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::u16string path = ModulePathOverride();
    if (path.empty()) {
        char host[PATH_MAX];
        ssize_t n = readlink("/proc/self/exe", host, sizeof host - 1);
        if (n < 0) {
            ce::SetLastErrorFromErrno();
            buffer[0] = 0;
            return 0;
        }
        path = ce::PathFromHost(std::string_view(host, static_cast<std::size_t>(n)));
    }
    if (path.size() + 1 > size) {
        path.copy(buffer, size - 1);
        buffer[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    path.copy(buffer, path.size());
    buffer[path.size()] = 0;
    return static_cast<DWORD>(path.size());
}

BOOL CreateProcess(LPCWSTR imageName, LPWSTR, void*, void*, BOOL, DWORD, LPVOID, LPCWSTR,
                   LPSTARTUPINFO, LPPROCESS_INFORMATION info) {
    if (imageName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string path = ImagePath(imageName);
    // posix_spawn reports a missing image only from the child; look first so
    // the caller learns it here, as the handheld tells it.
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || access(path.c_str(), X_OK) != 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    char* argv[] = {path.data(), nullptr};
    pid_t pid = 0;
    int error = posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ);
    if (error != 0) {
        errno = error;
        ce::SetLastErrorFromErrno();
        return FALSE;
    }
    // Nobody waits for a started program (its handles are never used), so a
    // quiet thread collects its exit; otherwise every program the launcher or
    // the calculator starts would stay behind as a zombie until the starter ends.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    if (info != nullptr) {
        *info = PROCESS_INFORMATION{};
        info->dwProcessId = static_cast<DWORD>(pid);
    }
    return TRUE;
}
