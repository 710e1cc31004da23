#include "platform/kernel/utf.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf, Utf16AndUtf8RoundTrip) {
    const std::u16string texts[] = {u"", u"/tmp/calcSettings.dat", u"/K\u00e4se/\u20ac/\U0001F600",
                                    u"/a b/\u00a0/\uFFFD"};
    for (const auto& text : texts) {
        EXPECT_EQ(ce::Utf8ToUtf16(ce::Utf16ToUtf8(text)), text);
    }
    // Two, three and four bytes; the last from a surrogate pair.
    EXPECT_EQ(ce::Utf16ToUtf8(u"/\u00e4\u20ac\U0001F600"), "/\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(ce::Utf8ToUtf16("\xF0\x9F\x98\x80"), u"\U0001F600");
}

TEST(Utf, WhatCannotBeCarriedBecomesTheReplacementCharacter) {
    // A lone surrogate has no UTF-8 form.
    EXPECT_EQ(ce::Utf16ToUtf8(std::u16string(u"a") + u'\xD800' + u"b"), "a\xEF\xBF\xBD"
                                                                        "b");
    EXPECT_EQ(ce::Utf16ToUtf8(std::u16string(1, u'\xDC00')), "\xEF\xBF\xBD");
    struct Case {
        const char* bytes;
        std::u16string text;
    } cases[] = {
        {"a\xFF"
         "b",
         u"a\uFFFD"
         "b"},                                             // never in UTF-8
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                     // overlong '/'
        {"\xE2\x82", u"\uFFFD\uFFFD"},                     // cut short
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},           // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // past U+10FFFF
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ce::Utf8ToUtf16(c.bytes), c.text) << c.bytes;
    }
}

} // namespace
