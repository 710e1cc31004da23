// The device's window straight on an X server of the test's own (Xvfb): keys
// typed into it reach the foreground program as the handheld's keyboard
// would send them. Skipped where there is no Xvfb.
#include "common/testing/wait.h"
#include "device/automation/automation.h"
#include "device/automation/testing/peers.h"
#include "device/automation/testing/x_display.h"
#include "platform/link/device_socket.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(X11Window, KeysTypedIntoTheWindowReachTheForegroundProgram) {
    std::string why;
    auto x = xtest::XServer::Start(&why);
    if (!x)
        GTEST_SKIP() << why;
    const automation::DeviceStartOptions o = x->WindowedDevice();
    auto device = automation::TestDevice::Start(o, &why);
    ASSERT_TRUE(device) << why;
    const std::string peer = ce::wire::ExecutableDirectory() + "/ce-test-peer";
    pid_t p = device->Spawn(peer, {"A", "B", "20", "60", "100", "100", "102030"});
    automation::Session& s = device->session();
    ASSERT_TRUE(s.WaitWindow(peers::kPeerClass, u"A", automation::WindowState::Visible, 5000ms));
    std::optional<xtest::Place> w;
    velmo_testing::WaitUntil(
        [&] {
            w = x->FindWindow("ce-device");
            return w && x->Mapped(w->window);
        },
        5s, 1ms);
    ASSERT_TRUE(w && x->Mapped(w->window));

    // Digits, a shifted letter, the point, and keys that type no text of
    // their own on the desktop but do on the handheld.
    struct Stroke {
        unsigned long keysym;
        bool shift;
    } strokes[] = {{XK_7, false},         {XK_period, false}, {XK_5, false},      {XK_a, true},
                   {XK_BackSpace, false}, {XK_Return, false}, {XK_Shift_L, false}};
    for (const auto& k : strokes)
        x->Key(w->window, k.keysym, k.shift);
    EXPECT_TRUE(s.WaitWindow(peers::kStatusClass, u"A: typed 7.5A\b\r",
                             automation::WindowState::Hidden, 5000ms));
    ::kill(p, SIGKILL);
    ::waitpid(p, nullptr, 0);
}

} // namespace
