// How fast the screen is composed and a window goes round its message loop:
// the whole 240 x 320 screen with the windows a session shows, one window's
// worth of change, a paint through the queue, and a posted message.

#include "device/core/testing/test_device.h"
#include "platform/gdi/gdi.h"
#include "platform/windowing/window.h"

#include <benchmark/benchmark.h>

namespace {

LRESULT CALLBACK FillProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A session's screen: a full-screen program, the calculator above it and the
// launcher's icon, all painted once.
struct Session {
    device::testing::TestDevice dev;
    HWND background = nullptr, calculator = nullptr, icon = nullptr;
    Session() {
        WNDCLASS wc{};
        wc.lpfnWndProc = FillProc;
        wc.lpszClassName = u"BenchFill";
        RegisterClass(&wc);
        background = CreateWindowEx(0, u"BenchFill", u"", WS_POPUP | WS_VISIBLE, 0, 26, 240, 268,
                                    nullptr, nullptr, nullptr, nullptr);
        calculator = CreateWindowEx(WS_EX_TOPMOST, u"BenchFill", u"Velmo", WS_POPUP | WS_VISIBLE,
                                    30, 60, 180, 200, nullptr, nullptr, nullptr, nullptr);
        icon = CreateWindowEx(WS_EX_TOPMOST | WS_EX_NOACTIVATE, u"BenchFill", u"",
                              WS_POPUP | WS_VISIBLE, 188, 298, 16, 16, nullptr, nullptr, nullptr,
                              nullptr);
        dev.Pump();
        dev.device().Compose();
    }
};

void BM_ComposeFullScreen(benchmark::State& state) {
    Session s;
    for (auto _ : state) {
        s.dev.device().DamageScreen({0, 0, 240, 320});
        RECT r = s.dev.device().Compose();
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations() * 240 * 320);
}
BENCHMARK(BM_ComposeFullScreen);

void BM_ComposeOneWindow(benchmark::State& state) {
    Session s;
    for (auto _ : state) {
        s.dev.device().Damage(s.calculator, {0, 0, 180, 200});
        RECT r = s.dev.device().Compose();
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_ComposeOneWindow);

void BM_PaintThroughTheQueue(benchmark::State& state) {
    Session s;
    for (auto _ : state) {
        InvalidateRect(s.calculator, nullptr, FALSE);
        s.dev.Pump();
        RECT r = s.dev.device().Compose();
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_PaintThroughTheQueue);

void BM_PostAndDispatch(benchmark::State& state) {
    Session s;
    MSG m;
    for (auto _ : state) {
        PostMessage(s.calculator, WM_USER + 1, 0, 0);
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&m);
    }
}
BENCHMARK(BM_PostAndDispatch);

void BM_StylusTapRouted(benchmark::State& state) {
    Session s;
    for (auto _ : state)
        s.dev.Tap(100, 150);
}
BENCHMARK(BM_StylusTapRouted);

} // namespace
