#pragma once
// What the window tests share: a device in the process on a manual clock, and a
// window class whose procedure writes down every message it sees.

#include "device/core/testing/test_device.h"
#include "platform/windowing/window.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace window_tests {

struct Seen {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// The messages the recording class saw, and what it should do with one.
struct Recording {
    std::vector<Seen> seen;
    std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)> handler;

    std::vector<UINT> Messages(HWND only = nullptr) const {
        std::vector<UINT> out;
        for (const auto& s : seen)
            if (only == nullptr || s.hwnd == only)
                out.push_back(s.message);
        return out;
    }
    std::vector<Seen> Of(UINT message) const {
        std::vector<Seen> out;
        for (const auto& s : seen)
            if (s.message == message)
                out.push_back(s);
        return out;
    }
};

Recording& Record();
LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
inline constexpr const char16_t* RecordingClass = u"TestRecorder";

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override { Record() = Recording{}; }

    // A top-level popup of the recording class at a screen rectangle.
    HWND MakeWindow(RECT r, DWORD style = WS_POPUP | WS_VISIBLE, DWORD exStyle = 0,
                    HWND owner = nullptr);
    HWND MakeChild(HWND parent, RECT r, int id, DWORD style = WS_CHILD | WS_VISIBLE);

    device::testing::TestDevice dev;
};

} // namespace window_tests
