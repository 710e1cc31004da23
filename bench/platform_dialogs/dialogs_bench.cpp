// How fast a dialog appears: a template of fifteen controls read, laid out,
// made, painted and composed onto the screen, then gone again; and how fast a
// key typed into one of its fields reaches the screen.

#include "device/core/testing/test_device.h"
#include "platform/dialogs/dialog.h"

#include <benchmark/benchmark.h>

namespace {

BOOL PlainProc(HWND, UINT msg, WPARAM, LPARAM) {
    return msg == WM_INITDIALOG ? TRUE : FALSE;
}

struct Desk {
    device::testing::TestDevice dev;
    HWND owner = nullptr;
    Desk() {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = u"BenchOwner";
        RegisterClass(&wc);
        owner = CreateWindowEx(0, u"BenchOwner", u"", WS_POPUP | WS_VISIBLE, 0, 26, 240, 268,
                               nullptr, nullptr, nullptr, nullptr);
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

// A character and a backspace, each from the device's keyboard to composed
// pixels: the field never grows, so every round costs the same.
void BM_KeystrokeInAnEdit(benchmark::State& state) {
    Desk desk;
    HWND dialog = CreateDialogParam(nullptr, MAKEINTRESOURCE(901), desk.owner, PlainProc, 0);
    ShowWindow(dialog, SW_SHOW);
    desk.dev.Pump();
    HWND field = GetDlgItem(dialog, 1075);
    SetFocus(field);
    desk.dev.device().Type(u"7");
    desk.dev.Pump();
    if (GetWindowTextLength(field) != 1)
        state.SkipWithError("the field does not take what is typed");
    desk.dev.device().Type(u"\b");
    desk.dev.Pump();
    desk.dev.device().Compose();
    for (auto _ : state) {
        desk.dev.device().Type(u"7");
        desk.dev.Pump();
        RECT typed = desk.dev.device().Compose();
        desk.dev.device().Type(u"\b");
        desk.dev.Pump();
        RECT erased = desk.dev.device().Compose();
        benchmark::DoNotOptimize(typed);
        benchmark::DoNotOptimize(erased);
    }
    state.SetItemsProcessed(state.iterations() * 2);
    state.counters["keystroke_us"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 2,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_KeystrokeInAnEdit)->Unit(benchmark::kMicrosecond);

} // namespace
