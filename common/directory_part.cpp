#include "common/directory_part.h"

std::u16string DirectoryPart(std::u16string_view path) {
    if (path.empty()) {
        return {};
    }
    // Scan back from the end, stopping at the first character; cut right after
    // where the scan stopped.
    std::size_t stop = path.size() - 1;
    while (stop > 0 && path[stop] != u'/') {
        --stop;
    }
    return std::u16string(path.substr(0, stop + 1));
}
