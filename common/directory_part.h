#pragma once
#include <string>
#include <string_view>

// The directory of a path, with its trailing '/': "/opt/velmo/Velmo" gives
// "/opt/velmo/". A path without a '/' gives its first character only, which
// is what the handheld's version did for a path that does not start at the
// root; callers always pass the module path, which does.
std::u16string DirectoryPart(std::u16string_view path);
