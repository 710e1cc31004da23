/*
 * Gathers the shortcut files of several folders into one list of names and programs, sorted
 * without regard to case, and works out which folders to look in. StartMenuShortcuts reads each
 * file and leaves the meaning of its text to ParseShortcut; the two folder functions build paths,
 * and of these only InstalledStartMenuFolders looks at the disk. Nothing is kept between calls.
 */
#include "device/server/start_menu.h"

#include "device/server/startup.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace device {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kLargestShortcut = 4096;

bool IsLnk(const fs::path& p) {
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".lnk";
}

bool NameBefore(const StartShortcut& a, const StartShortcut& b) {
    return std::lexicographical_compare(
        a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
        [](unsigned char x, unsigned char y) { return std::tolower(x) < std::tolower(y); });
}

} // namespace

// Each folder's finds wait in `here` until the folder is done, so a name is checked against
// earlier folders only. A folder that cannot be opened sets `ec`, gives an empty iterator and adds
// nothing.
std::vector<StartShortcut> StartMenuShortcuts(const std::vector<std::string>& folders) {
    std::vector<StartShortcut> found;
    for (const std::string& folder : folders) {
        std::error_code ec;
        std::vector<StartShortcut> here;
        for (const auto& e : fs::directory_iterator(folder, ec)) {
            if (!e.is_regular_file(ec) || !IsLnk(e.path()))
                continue;
            StartShortcut s{e.path().stem().string(), {}};
            if (std::any_of(found.begin(), found.end(),
                            [&](const StartShortcut& f) { return f.name == s.name; }))
                continue;
            std::ifstream in(e.path(), std::ios::binary);
            // One byte of room beyond the limit tells the sizes apart: a file of 4096 bytes is
            // taken, a longer one fills 4097 and is refused without reading the rest.
            std::string text(kLargestShortcut + 1, '\0');
            const bool opened = in.is_open();
            in.read(text.data(), static_cast<std::streamsize>(text.size()));
            text.resize(static_cast<std::size_t>(in.gcount()));
            std::optional<std::string> program;
            if (opened && !in.bad() && text.size() <= kLargestShortcut)
                program = ParseShortcut(text);
            if (!program) {
                std::fprintf(stderr, "ce-device: %s is not a shortcut\n", e.path().c_str());
                continue;
            }
            s.program = *program;
            here.push_back(std::move(s));
        }
        found.insert(found.end(), here.begin(), here.end());
    }
    // Names that differ only in case compare as equal here, and the stable sort leaves them in
    // folder order.
    std::stable_sort(found.begin(), found.end(), NameBefore);
    return found;
}

std::string RootStartMenuFolder(const std::string& root) {
    return (fs::path(root) / "Windows" / "Start Menu" / "Programs").string();
}

std::vector<std::string> InstalledStartMenuFolders(const std::string& executable) {
    const fs::path dir = fs::path(executable).parent_path();
    std::vector<std::string> folders;
    // For /usr/bin/x the first prefix gives /usr/share; for /usr/lib/name/x the second does.
    for (const fs::path& prefix : {dir / "..", dir / ".." / ".."}) {
        const fs::path folder =
            (prefix / "share" / "ce-device" / "Start Menu" / "Programs").lexically_normal();
        std::error_code ec;
        if (fs::is_directory(folder, ec) &&
            std::find(folders.begin(), folders.end(), folder.string()) == folders.end())
            folders.push_back(folder.string());
    }
    return folders;
}

} // namespace device
