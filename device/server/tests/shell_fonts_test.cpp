// The shell's fonts loading in the background: the bars are there at once,
// and their text once the faces have arrived and been adopted; the
// notification icons stay where they were when the text comes.
#include "device/server/shell.h"
#include "device/server/shell_text.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/eventfd.h>

#include <algorithm>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

using namespace device;

constexpr std::uint32_t IconRed = 0x00FF0000u;

struct Sink final : ConnectionSink {
    bool Deliver(const ce::Event&) override { return true; }
};

RECT IconRect(const Shell& shell) {
    for (const Shell::Part& p : shell.Parts())
        if (p.kind == ce::wire::ShellPartKind::NotifyIcon)
            return p.rect;
    return {0, 0, 0, 0};
}

// Pixels of the navigation bar's clock (its right end) that are neither the
// bar's blue nor the icon's red.
int ClockPixels(Device& d) {
    d.Compose();
    int n = 0;
    for (int y = 2; y < 22; ++y)
        for (int x = 180; x < 238; ++x) {
            const std::uint32_t p = d.ScreenPixel(x, y);
            n += p != d.ScreenPixel(236, 1) && p != IconRed;
        }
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

    Sink sink;
    const std::uint32_t program = d.Connect(&sink, 1);
    HWND owner = ce::MakeWindowHandle(program, 1);
    ce::TopLevelAttributes a;
    a.className = u"T";
    a.rect = {0, 0, 10, 10};
    d.CreateTopLevel(program, owner, a);
    ce::NotifyIconData icon;
    icon.hwnd = owner;
    icon.id = 1;
    icon.pixels.assign(16 * 16, 0xFF000000u | IconRed);
    ASSERT_TRUE(shell.NotifyIcon(program, ce::NotifyIconAction::Add, icon));
    const RECT before = IconRect(shell);
    ASSERT_GT(before.right, before.left);

    // Until they are adopted the fonts draw nothing, loaded or not.
    EXPECT_EQ(ClockPixels(d), 0);
    int adopted = 0;
    while (adopted < 3) { // the bars' bold and regular faces, the Start menu's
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
    const RECT after = IconRect(shell);
    EXPECT_EQ(after.left, before.left) << "the icon moved when the clock got its text";
    EXPECT_EQ(after.right, before.right);
    LoadShellFontsInBackground(-1); // later shells in this process find theirs at once
    ::close(ready);
}

// Every wake finds what woke it: a font that says it has arrived can be
// adopted at once, or its text would never be drawn (nothing wakes again).
TEST(ShellFonts, AFontThatSaysItHasArrivedIsThereToAdopt) {
    const int ready = ::eventfd(0, EFD_CLOEXEC);
    ASSERT_GE(ready, 0);
    LoadShellFontsInBackground(ready);
    std::vector<std::unique_ptr<ShellFont>> fonts;
    for (int i = 0; i < 40; ++i)
        fonts.push_back(std::make_unique<ShellFont>("Tahoma", 8 + i % 12, i % 2 == 0));
    LoadShellFontsInBackground(-1);
    int arrived = 0;
    while (arrived < static_cast<int>(fonts.size())) {
        pollfd p{ready, POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 10000), 1) << "the fonts never arrived";
        std::uint64_t n = 0;
        ASSERT_EQ(::read(ready, &n, sizeof n), static_cast<ssize_t>(sizeof n));
        arrived += static_cast<int>(n);
        ShellFont::AdoptLoaded();
        const auto adopted =
            std::count_if(fonts.begin(), fonts.end(), [](const auto& f) { return f->ok(); });
        ASSERT_GE(adopted, arrived) << "woken by fonts that are not there to adopt";
    }
    ::close(ready);
}

} // namespace
