// A test program that paints the test scene, pixel by pixel, into three
// topmost windows, then says so in the title of a hidden status window.
#include "device/automation/testing/peers.h"
#include "platform/windows.h"

namespace {

int WindowIndex(HWND hwnd) {
    return static_cast<int>(GetWindowLong(hwnd, GWL_USERDATA));
}

LRESULT CALLBACK SceneProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        const int i = WindowIndex(hwnd);
        // The loops below count from the window's own corner, not the screen's. The second window
        // spans -20 to 80, so x runs 0 to 99 and its first 20 columns lie off the screen.
        const RECT& r = peers::kScene[static_cast<std::size_t>(i)].rect;
        for (int y = 0; y < r.bottom - r.top; ++y)
            for (int x = 0; x < r.right - r.left; ++x) {
                std::uint32_t c = peers::ScenePixel(i, x, y);
                // ScenePixel keeps red in the high byte while a COLORREF keeps it in the low one,
                // so the channels are taken apart and repacked: 0x00FF8000 becomes RGB(0xFF, 0x80,
                // 0x00).
                SetPixel(dc, x, y, RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF));
            }
        EndPaint(hwnd, &ps);
        return 0;
    }
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace

int main() {
    WNDCLASS wc{};
    wc.lpfnWndProc = SceneProc;
    wc.lpszClassName = u"CE_TEST_SCENE";
    RegisterClass(&wc);
    WNDCLASS sc{};
    sc.lpfnWndProc = DefWindowProc;
    sc.lpszClassName = peers::kStatusClass;
    RegisterClass(&sc);
    HWND status =
        CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, peers::kStatusClass, u"scene: painting",
                       WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    for (std::size_t i = 0; i < peers::kScene.size(); ++i) {
        const RECT& r = peers::kScene[i].rect;
        HWND h =
            CreateWindowEx(WS_EX_TOPMOST, u"CE_TEST_SCENE", u"scene", WS_POPUP, r.left, r.top,
                           r.right - r.left, r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
        // The index must be stored before the window is shown, because the paint handler picks its
        // rectangle and colours by it.
        SetWindowLong(h, GWL_USERDATA, static_cast<LONG>(i));
        ShowWindow(h, SW_SHOW);
        UpdateWindow(h);
    }
    // UpdateWindow has had each window painted within the loop, so a test that sees this title can
    // compare pixels.
    SetWindowText(status, u"scene: ready");
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    return 0;
}
