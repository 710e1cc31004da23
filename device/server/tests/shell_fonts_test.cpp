// The shell's fonts loading in the background: the bars are there at once,
// and their text once the faces have arrived and been adopted.
#include "device/server/shell.h"
#include "device/server/shell_text.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

using namespace device;

// Pixels of the navigation bar's clock (its right end) that are not the
// bar's blue.
int ClockPixels(Device& d) {
    d.Compose();
    int n = 0;
    for (int y = 2; y < 22; ++y)
        for (int x = 180; x < 238; ++x) n += d.ScreenPixel(x, y) != d.ScreenPixel(236, 1);
    return n;
}

TEST(ShellFonts, BarsComeAtOnceAndTheirTextWhenTheFontsHaveLoaded) {
    const int ready = ::eventfd(0, EFD_CLOEXEC);
    ASSERT_GE(ready, 0);
    LoadShellFontsInBackground(ready);
    Device d;
    // 12:34 on the clock, whatever the time zone: the text only has to exist.
    Shell shell(d, [] { return std::time_t{45240}; });
    ASSERT_TRUE(d.FindWindow(std::u16string(kNavigationBarClass), std::nullopt));

    // Until they are adopted the fonts draw nothing, loaded or not.
    EXPECT_EQ(ClockPixels(d), 0);
    int adopted = 0;
    while (adopted < 2) {
        pollfd p{ready, POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 10000), 1) << "the fonts never arrived";
        std::uint64_t n = 0;
        ASSERT_EQ(::read(ready, &n, sizeof n), static_cast<ssize_t>(sizeof n));
        adopted += static_cast<int>(n);
        if (ShellFont::AdoptLoaded())
            shell.Repaint();
    }
    EXPECT_FALSE(ShellFont::AdoptLoaded()) << "nothing left to adopt";
    EXPECT_GT(ClockPixels(d), 10) << "the clock's digits";
    LoadShellFontsInBackground(-1); // later shells in this process find theirs at once
    ::close(ready);
}

} // namespace
