// How long a keystroke in an edit takes to reach the screen: the character
// from the device, the field's change, its paint through the queue and the
// composition of the changed pixels. Each round types a digit and takes it
// back with backspace, so the field stays the same length; reported as the
// median of repeated runs.

#include "device/core/testing/test_device.h"
#include "platform/controls/edit.h"
#include "platform/gdi/gdi.h"
#include "platform/windowing/window.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A dialog's worth of screen with three fields, the focused one holding text.
struct Form {
    device::testing::TestDevice dev;
    HWND window = nullptr, field = nullptr;

    explicit Form(const char16_t* text, DWORD align) {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = u"BenchForm";
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
        RegisterClass(&wc);
        window = CreateWindowEx(0, u"BenchForm", u"Settings", WS_POPUP | WS_VISIBLE, 0, 26, 240,
                                268, nullptr, nullptr, nullptr, nullptr);
        for (int i = 0; i < 3; ++i) {
            HWND h = CreateWindowEx(0, u"EDIT", i == 1 ? text : u"0.0000",
                                    WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | align, 96,
                                    20 + 40 * i, 74, 20, window,
                                    reinterpret_cast<HMENU>(static_cast<std::intptr_t>(1008 + i)),
                                    nullptr, nullptr);
            if (i == 1)
                field = h;
        }
        dev.Pump();
        SetFocus(field);
        SendMessage(field, EM_SETSEL, static_cast<WPARAM>(-1), -1);
        dev.Pump();
        dev.device().Compose();
    }
};

void Keystrokes(benchmark::State& state, const char16_t* text, DWORD align) {
    Form f(text, align);
    bool typed = false;
    for (auto _ : state) {
        f.dev.device().Type(typed ? u"\b" : u"7");
        typed = !typed;
        f.dev.Pump();
        RECT r = f.dev.device().Compose();
        if (r.right <= r.left) {
            state.SkipWithError("the keystroke changed no pixel");
            break;
        }
    }
}

void BM_KeystrokeInShortField(benchmark::State& state) {
    Keystrokes(state, u"1.9558", ES_RIGHT);
}
void BM_KeystrokeInScrolledField(benchmark::State& state) {
    Keystrokes(state, u"Bosnia and Herzegovina, convertible mark", ES_CENTER);
}
BENCHMARK(BM_KeystrokeInShortField)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_KeystrokeInScrolledField)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace
