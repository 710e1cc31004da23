/*
 * Checks that Unicode text passes both ways between the clipboard calls and the test device, and
 * that the calls fail while the clipboard is closed. Each test creates its own device first and
 * pairs a successful open with a close.
 */
#include "platform/kernel/error.h"
#include "platform/windowing/clipboard.h"

#include "device/core/testing/test_device.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The extra character is the terminator: "-12.5" takes 6 * 2 = 12 bytes. The block is handed to
// SetClipboardData and not freed here.
HLOCAL Text(const std::u16string& text) {
    std::size_t bytes = (text.size() + 1) * sizeof(char16_t);
    HLOCAL memory = LocalAlloc(LPTR, bytes);
    std::memcpy(memory, text.c_str(), bytes);
    return memory;
}

TEST(Clipboard, TextGoesToTheDeviceAndComesBack) {
    device::testing::TestDevice dev;
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(nullptr)) << "opened twice";
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_NE(SetClipboardData(CF_UNICODETEXT, Text(u"-12.5")), nullptr);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(dev.device().ClipboardText(), std::u16string(u"-12.5"));

    // Now the other direction: text placed on the device directly must show up without any
    // SetClipboardData call.
    dev.device().SetClipboardText(u"250");
    ASSERT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    ASSERT_TRUE(OpenClipboard(nullptr));
    auto* text = static_cast<const char16_t*>(GetClipboardData(CF_UNICODETEXT));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text), u"250");
    EXPECT_TRUE(CloseClipboard());
}

TEST(Clipboard, NothingWithoutTextOrWhenClosed) {
    device::testing::TestDevice dev;
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr) << "read while closed";
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_FALSE(CloseClipboard());
    // Open but still empty: reading must give null here too, not only while closed.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);
    EXPECT_EQ(SetClipboardData(CF_TEXT, nullptr), nullptr);
    EXPECT_TRUE(CloseClipboard());
}

} // namespace
