#pragma once
// A folder of a test's own, made fresh and removed with all it holds when the
// test is done, so that tests running side by side never meet in a folder.

#include <filesystem>
#include <string>
#include <string_view>

namespace velmo_testing {

class ScratchFolder {
public:
    // Made under `base` (the host's temporary folder unless given), its name
    // starting with `prefix` so that one left behind says whose it is.
    explicit ScratchFolder(std::string_view prefix = "velmo-test",
                           const std::filesystem::path& base = {});
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // False when no folder could be made (path() is then empty).
    bool made() const { return !path_.empty(); }
    const std::filesystem::path& path() const { return path_; }
    std::string string() const { return path_.string(); }
    std::filesystem::path operator/(std::string_view leaf) const { return path_ / leaf; }

private:
    std::filesystem::path path_;
};

// A base for tests that write thousands of files: the host's memory file
// system where it has one (flushing to it costs nothing), else the usual one.
std::filesystem::path MemoryBackedBase();

// Short enough for a socket's path inside it: the host's temporary folder may
// be named at any length, /tmp never is.
inline const std::filesystem::path SocketBase{"/tmp"};

} // namespace velmo_testing
