/*
 * Gives the window tests one shared recording that their window procedure fills and consults.
 * SetUp clears it and registers the class before a test body runs. The procedure logs each
 * message, then offers it to the test's handler, and falls back to the default handling when the
 * handler declines.
 */
#include "platform/windowing/tests/window_test_support.h"

namespace window_tests {

Recording& Record() {
    static Recording recording;
    return recording;
}

LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Logged before the handler runs, so a message sent from inside it comes later in the list.
    Record().seen.push_back({hwnd, msg, wParam, lParam});
    LRESULT result = 0;
    if (Record().handler && Record().handler(hwnd, msg, wParam, lParam, result))
        return result;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void WindowTest::SetUp() {
    Record() = Recording{};
    WNDCLASS wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = RecordingClass;
    ASSERT_NE(RegisterClass(&wc), 0);
}

HWND WindowTest::MakeWindow(RECT r, DWORD style, DWORD exStyle, HWND owner) {
    HWND h = CreateWindowEx(exStyle, RecordingClass, u"", style, r.left, r.top, r.right - r.left,
                            r.bottom - r.top, owner, nullptr, nullptr, nullptr);
    EXPECT_NE(h, nullptr);
    return h;
}

HWND WindowTest::MakeChild(HWND parent, RECT r, int id, DWORD style) {
    HWND h = CreateWindowEx(
        0, RecordingClass, u"", style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
        reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
    EXPECT_NE(h, nullptr);
    return h;
}

} // namespace window_tests
