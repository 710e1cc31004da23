#pragma once
// Paths reach the layer as UTF-16 and this host's file system wants bytes. The
// handheld's paths are kept as they are ('/' separated host paths); only the
// encoding changes, UTF-16 to UTF-8 and back.

#include "platform/kernel/utf.h"

#include <string>
#include <string_view>

namespace ce {

// UTF-8 for the host's file calls. A lone surrogate, which no file name of the
// host can carry, becomes U+FFFD.
inline std::string PathToHost(std::u16string_view path) {
    return Utf16ToUtf8(path);
}

// UTF-16 of a host path (from the environment or the file system). Bytes that
// are not UTF-8 become U+FFFD.
inline std::u16string PathFromHost(std::string_view path) {
    return Utf8ToUtf16(path);
}

} // namespace ce
