/*
 * Converts between UTF-16 and UTF-8 one code point at a time. Each direction decodes a character,
 * substitutes U+FFFD if it is malformed, and passes the result to an append helper for the other
 * encoding. The helpers do no checking of their own, so the decoders must hand them only valid
 * code points.
 */
#include "platform/kernel/utf.h"

#include <cstdint>

namespace ce {

namespace {

constexpr char32_t Replacement = 0xFFFD;

// Expects a code point up to 0x10FFFF that is no surrogate. U+20AC takes the three-byte branch:
// E2, 82, AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

void AppendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        // U+1F600 leaves 0xF600 here; its top ten bits, 0x3D, give D83D and its low ten, 0x200,
        // give DE00.
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
}

} // namespace

// The caller must ensure i is less than text.size(). One unit is consumed, or two for a surrogate
// pair.
char32_t NextChar(std::u16string_view text, std::size_t& i) {
    char32_t c = text[i++];
    if (c >= 0xD800 && c < 0xDC00) {
        if (i < text.size() && text[i] >= 0xDC00 && text[i] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
        } else {
            // The unit after a lone high surrogate is not consumed, so the next call decodes it
            // normally.
            c = Replacement;
        }
    } else if (c >= 0xDC00 && c < 0xE000) {
        c = Replacement;
    }
    return c;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
        AppendUtf8(out, NextChar(text, i));
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // Enough for any input: no sequence yields more UTF-16 units than it has bytes.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<std::uint8_t>(text[i]);
        int extra = 0;
        char32_t c = 0;
        // Smallest code point that needs this sequence length; anything lower is an overlong form.
        char32_t minimum = 0;
        if (b0 < 0x80) {
            c = b0;
        } else if ((b0 & 0xE0) == 0xC0) {
            extra = 1;
            c = b0 & 0x1F;
            minimum = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            extra = 2;
            c = b0 & 0x0F;
            minimum = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            extra = 3;
            c = b0 & 0x07;
            minimum = 0x10000;
        } else {
            // Reached by stray continuation bytes (80 to BF) and by F8 to FF.
            AppendUtf16(out, Replacement);
            ++i;
            continue;
        }
        // The last continuation byte must lie inside the text, which keeps text[i + k] in bounds.
        // For E2 82, extra is 2 and 0 + 2 < 2 fails.
        bool valid = i + static_cast<std::size_t>(extra) < text.size();
        for (int k = 1; valid && k <= extra; ++k) {
            const auto b = static_cast<std::uint8_t>(text[i + k]);
            if ((b & 0xC0) != 0x80) {
                valid = false;
            } else {
                c = (c << 6) | (b & 0x3F);
            }
        }
        // C0 AF decodes to 0x2F, below 0x80, and F4 90 80 80 to 0x110000, so both are refused.
        if (valid && (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) {
            valid = false;
        }
        if (!valid) {
            AppendUtf16(out, Replacement);
            // Skips only the lead byte, so the bytes after it are examined afresh and a valid
            // character among them survives.
            ++i;
            continue;
        }
        AppendUtf16(out, c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

} // namespace ce
