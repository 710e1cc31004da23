#pragma once
// Text is UTF-16 inside the layer; the host (its file system, fontconfig, the
// desktop's clipboard and keyboard, the automation's JSON) speaks UTF-8. These
// are the one place the two meet. Neither direction fails: what one side cannot
// carry becomes U+FFFD.

#include <cstddef>
#include <string>
#include <string_view>

namespace ce {

// Decodes one character from UTF-16 at i, advancing i (an unpaired surrogate
// comes out as U+FFFD).
char32_t NextChar(std::u16string_view text, std::size_t& i);

// UTF-8 of a UTF-16 text. A lone surrogate, which UTF-8 cannot carry, becomes
// U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// UTF-16 of a UTF-8 text. Each byte that does not start a well-formed sequence
// (never used in UTF-8, a sequence cut short, an overlong form, an encoded
// surrogate, past U+10FFFF) becomes one U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

} // namespace ce
