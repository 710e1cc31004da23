#pragma once
// The shell's pieces tested with the platform calls that drive them: a device
// in the process with the handheld's own shell (navigation bar, menu bar,
// input panel, notification area) on the test's clock.

#include "device/server/shell.h"
#include "platform/windowing/tests/window_test_support.h"
#include "platform/windows.h"

#include <optional>

namespace shell_tests {

class ShellTest : public window_tests::WindowTest {
protected:
    ShellTest()
        : shell(
              dev.device(), [] { return std::time_t{0}; }, [this] { return dev.clock().NowMs(); }) {
    }

    // What the device does after each batch of requests: the bars follow the
    // foreground window.
    void Settle() {
        dev.Pump();
        shell.Refresh();
        dev.Pump();
    }
    // Where the navigation bar shows this colour: the box around those pixels.
    std::optional<RECT> FindInBar(std::uint32_t rgb) {
        RECT box{240, 26, -1, -1};
        for (int y = 0; y < 26; ++y)
            for (int x = 0; x < 240; ++x)
                if (dev.ScreenPixel(x, y) == rgb) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        if (box.right < 0)
            return std::nullopt;
        return box;
    }
    std::vector<window_tests::Seen> Commands(HWND to) const {
        std::vector<window_tests::Seen> out;
        for (const auto& s : window_tests::Record().Of(WM_COMMAND))
            if (s.hwnd == to)
                out.push_back(s);
        return out;
    }

    device::Shell shell;
};

} // namespace shell_tests
