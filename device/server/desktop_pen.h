#pragma once
// The mouse as the stylus, the same in every desktop window: the left button
// puts the pen down on the screen's picture (the bars around it are no part
// of the glass), the pointer moves it only while it is down (a stylus has no
// hover), and it comes up wherever the pointer has gone. Window points become
// screen pixels through the viewport's scaling.

#include "device/core/device.h"
#include "device/server/viewport.h"

namespace device {

class DesktopPen {
public:
    explicit DesktopPen(Device& device) : device_(device) {}

    // Each says whether the pen went down or came up, for a window that holds
    // the pointer while the pen is down.
    bool Press(const Viewport& view, int x, int y) {
        const POINT at = WindowToScreen(view, x, y);
        const SIZE screen = device_.ScreenSize();
        if (down_ || at.x < 0 || at.y < 0 || at.x >= screen.cx || at.y >= screen.cy)
            return false;
        down_ = true;
        device_.StylusDown(at.x, at.y);
        return true;
    }
    void Move(const Viewport& view, int x, int y) {
        if (!down_)
            return;
        const POINT at = WindowToScreen(view, x, y);
        device_.StylusMove(at.x, at.y);
    }
    bool Release(const Viewport& view, int x, int y) {
        if (!down_)
            return false;
        down_ = false;
        const POINT at = WindowToScreen(view, x, y);
        device_.StylusUp(at.x, at.y);
        return true;
    }

private:
    Device& device_;
    bool down_ = false;
};

} // namespace device
