// How fast a dialog appears: a template of fifteen controls read, laid out,
// made, painted and composed onto the screen, then gone again.

#include "device/core/testing/test_device.h"
#include "platform/dialogs/dialog.h"

#include <benchmark/benchmark.h>

namespace {

BOOL PlainProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG ? TRUE : FALSE; }

struct Desk {
    device::testing::TestDevice dev;
    HWND owner = nullptr;
    Desk() {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = u"BenchOwner";
        RegisterClass(&wc);
        owner = CreateWindowEx(0, u"BenchOwner", u"", WS_POPUP | WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr,
                               nullptr, nullptr);
        dev.Pump();
        dev.device().Compose();
    }
};

void BM_OpenAndPaintFifteenControls(benchmark::State& state) {
    Desk desk;
    for (auto _ : state) {
        HWND dialog = CreateDialogParam(nullptr, MAKEINTRESOURCE(901), desk.owner, PlainProc, 0);
        ShowWindow(dialog, SW_SHOW);
        desk.dev.Pump();
        RECT r = desk.dev.device().Compose();
        benchmark::DoNotOptimize(r);
        state.PauseTiming();
        DestroyWindow(dialog);
        desk.dev.Pump();
        desk.dev.device().Compose();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenAndPaintFifteenControls)->Unit(benchmark::kMicrosecond);

void BM_RepaintFifteenControls(benchmark::State& state) {
    Desk desk;
    HWND dialog = CreateDialogParam(nullptr, MAKEINTRESOURCE(901), desk.owner, PlainProc, 0);
    ShowWindow(dialog, SW_SHOW);
    desk.dev.Pump();
    for (auto _ : state) {
        InvalidateRect(dialog, nullptr, TRUE);
        desk.dev.Pump();
        RECT r = desk.dev.device().Compose();
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_RepaintFifteenControls)->Unit(benchmark::kMicrosecond);

} // namespace
