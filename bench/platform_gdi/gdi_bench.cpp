// The drawing the calculator does on every key: copying its whole back buffer
// to the window, and drawing a line of text in the display font.

#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"

#include <benchmark/benchmark.h>

namespace {

// A memory context on a bitmap of its own.
struct Surface {
    Surface(int w, int h)
        : dc(CreateCompatibleDC(nullptr)), bitmap(CreateCompatibleBitmap(dc, w, h)) {
        old = SelectObject(dc, bitmap);
        RECT all{0, 0, w, h};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~Surface() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

void BM_FullWindowBitBlt(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    Surface back(w, h), window(w, h);
    for (auto _ : state) {
        BitBlt(window.dc, 0, 0, w, h, back.dc, 0, 0, SRCCOPY);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(w) * h * 4);
}
BENCHMARK(BM_FullWindowBitBlt)->Args({160, 220})->Args({240, 320});

// The exchanger's amount: a font made, a right-aligned line drawn and the font
// deleted again, as the display does it on each paint.
void BM_DrawTextLine(benchmark::State& state) {
    Surface display(160, 60);
    SetBkMode(display.dc, TRANSPARENT);
    const int weight = int(state.range(0));
    for (auto _ : state) {
        HFONT font = CreateFont(-12, 0, 0, 0, weight, 0, 0, 0, 0, 0, 0, 0, 0, u"Tahoma");
        HGDIOBJ old = SelectObject(display.dc, font);
        RECT area{44, 21, 152, 39};
        DrawText(display.dc, u"-1234567.8901", -1, &area, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
        SelectObject(display.dc, old);
        DeleteObject(font);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawTextLine)->Arg(400)->Arg(700);

// A longer line of dialog text in an opaque cell, the font kept selected.
void BM_DrawTextSentence(benchmark::State& state) {
    Surface page(240, 40);
    HFONT font = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Tahoma");
    HGDIOBJ old = SelectObject(page.dc, font);
    for (auto _ : state) {
        RECT r{0, 0, 240, 40};
        DrawText(page.dc, u"Exit and close Velmo? The &currency table is kept.", -1, &r,
                 DT_LEFT | DT_SINGLELINE);
        benchmark::ClobberMemory();
    }
    SelectObject(page.dc, old);
    DeleteObject(font);
}
BENCHMARK(BM_DrawTextSentence);

} // namespace
