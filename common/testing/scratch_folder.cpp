#include "common/testing/scratch_folder.h"

#include <cstdlib>
#include <system_error>

namespace velmo_testing {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder(std::string_view prefix, const fs::path& base) {
    std::error_code failed;
    const fs::path under = base.empty() ? fs::temp_directory_path(failed) : base;
    if (failed)
        return;
    std::string pattern = (under / (std::string(prefix) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) != nullptr)
        path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    if (path_.empty())
        return;
    // A test may have taken its own rights away (to see a write refused); the
    // folders get them back so that what is in them can go.
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (auto it = fs::recursive_directory_iterator(path_, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(path_, ignored);
}

fs::path MemoryBackedBase() {
    std::error_code ignored;
    if (fs::is_directory("/dev/shm", ignored))
        return "/dev/shm";
    return fs::temp_directory_path(ignored);
}

} // namespace velmo_testing
