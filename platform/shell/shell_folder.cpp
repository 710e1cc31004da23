/*
 * Turns a folder identifier into a full path by joining the device's root with an entry of a fixed
 * table, and creates the folder on the host when asked. The root is worked out anew on each call:
 * an installed resolver is asked first, and the environment is read when there is none or its
 * answer is missing or empty. The resolver is shared by the whole process and guarded by a mutex.
 * Paths stay UTF-16 until MakeFolders needs them in the host's form.
 */
#include "platform/shell/shell_folder.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/kernel/error.h"
#include "platform/kernel/host_path.h"

namespace {

struct SpecialFolder {
    int id;
    std::u16string_view relative;
};

// The paths have no leading or trailing '/', because SHGetSpecialFolderPath puts the separator
// after the root itself.
constexpr std::array specialFolders{
    SpecialFolder{CSIDL_PROGRAMS, u"Windows/Start Menu/Programs"},
    SpecialFolder{CSIDL_PERSONAL, u"My Documents"},
    SpecialFolder{CSIDL_STARTUP, u"Windows/StartUp"},
    SpecialFolder{CSIDL_STARTMENU, u"Windows/Start Menu"},
    SpecialFolder{CSIDL_DESKTOPDIRECTORY, u"Windows/Desktop"},
    SpecialFolder{CSIDL_FONTS, u"Windows/Fonts"},
    SpecialFolder{CSIDL_WINDOWS, u"Windows"},
    SpecialFolder{CSIDL_PROGRAM_FILES, u"Program Files"},
};

std::mutex resolverLock;
ce::DeviceRootResolver resolver;

std::string EnvironmentRoot() {
    const char* root = std::getenv("CE_DEVICE_ROOT");
    if (root != nullptr && *root != '\0') {
        return root;
    }
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && *data != '\0') {
        return std::string(data) + "/ce-device";
    }
    std::string home;
    if (const char* h = std::getenv("HOME"); h != nullptr && *h != '\0') {
        home = h;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        home = pw->pw_dir;
    }
    return home + "/.local/share/ce-device";
}

std::u16string WithoutTrailingSlashes(std::u16string path) {
    // A lone "/" is kept, so the root folder does not turn into an empty path; "/root//" becomes
    // "/root".
    while (path.size() > 1 && path.back() == u'/') {
        path.pop_back();
    }
    return path;
}

// mkdir -p: every missing folder down to path; false with the last error set.
bool MakeFolders(const std::string& path) {
    // Starting at 1 skips the empty prefix before a leading '/': "/a/b" gives "/a" and then
    // "/a/b".
    for (std::size_t i = 1; i <= path.size(); ++i) {
        if (i != path.size() && path[i] != '/') {
            continue;
        }
        const std::string prefix = path.substr(0, i);
        if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
            ce::SetLastErrorFromErrno();
            return false;
        }
    }
    // EEXIST is also what mkdir reports for a plain file of that name, so the final path must
    // still prove to be a folder.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    return true;
}

} // namespace

BOOL SHGetSpecialFolderPath(HWND /*owner*/, LPWSTR path, int folder, BOOL create) {
    if (path == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const SpecialFolder* found = nullptr;
    for (const auto& f : specialFolders) {
        if (f.id == folder) {
            found = &f;
        }
    }
    if (found == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string root = ce::DeviceRoot();
    std::u16string full = root == u"/" ? u"/" : root + u"/";
    full += found->relative;
    // The terminating zero needs a place too, so at most 259 characters fit.
    if (full.size() >= MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return FALSE;
    }
    if (create && !MakeFolders(ce::PathToHost(full))) {
        return FALSE;
    }
    full.copy(path, full.size());
    path[full.size()] = 0;
    return TRUE;
}

namespace ce {

DeviceRootResolver SetDeviceRootResolver(DeviceRootResolver newResolver) {
    std::lock_guard guard(resolverLock);
    return std::exchange(resolver, std::move(newResolver));
}

std::u16string DeviceRoot() {
    DeviceRootResolver current;
    {
        std::lock_guard guard(resolverLock);
        // The resolver is called on a copy after the lock is released; one that called
        // SetDeviceRootResolver itself would otherwise block on the mutex.
        current = resolver;
    }
    if (current) {
        if (auto answer = current(); answer && !answer->empty()) {
            return WithoutTrailingSlashes(std::move(*answer));
        }
    }
    return WithoutTrailingSlashes(PathFromHost(EnvironmentRoot()));
}

} // namespace ce
