// Named mutexes: the device decides who was first.

#include "device/core/testing/test_device.h"
#include "platform/windows.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Mutex, TheFirstOfANameIsToldSoAndLaterOnesThatItExists) {
    device::testing::TestDevice dev;
    HANDLE first = CreateMutexW(nullptr, FALSE, u"Claim");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

    // Another program's claim on the same name.
    const std::uint32_t other = dev.device().Connect(nullptr, 999);
    EXPECT_FALSE(dev.device().OpenNamedObject(other, u"Claim"));

    HANDLE second = CreateMutexW(nullptr, FALSE, u"Claim");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_NE(second, first);

    // Closing this program's handles leaves the other program's claim.
    EXPECT_TRUE(CloseHandle(second));
    EXPECT_TRUE(CloseHandle(first));
    CloseHandle(CreateMutexW(nullptr, FALSE, u"Claim"));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // Once that program has gone, the name is free.
    dev.device().Disconnect(other);
    HANDLE again = CreateMutexW(nullptr, FALSE, u"Claim");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_TRUE(CloseHandle(again));
}

TEST(Mutex, NamesOutOfRangeAndUnnamedMutexes) {
    device::testing::TestDevice dev;
    struct Case {
        std::u16string name;
        bool made;
        DWORD error;
    };
    const Case cases[] = {
        {std::u16string(260, u'n'), true, ERROR_SUCCESS},
        {std::u16string(261, u'n'), false, ERROR_INVALID_NAME},
    };
    for (const Case& c : cases) {
        SetLastError(12345);
        HANDLE h = CreateMutexW(nullptr, FALSE, c.name.c_str());
        EXPECT_EQ(h != nullptr, c.made) << c.name.size();
        EXPECT_EQ(GetLastError(), c.error) << c.name.size();
        if (h)
            CloseHandle(h);
    }
    // Without a name a mutex is nobody else's: two are two.
    HANDLE a = CreateMutexW(nullptr, FALSE, nullptr);
    HANDLE b = CreateMutexW(nullptr, FALSE, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(a);
    CloseHandle(b);
}

} // namespace
