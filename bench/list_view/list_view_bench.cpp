// The currency list at the table's limit of 100 rows, as the picker and the
// currency list page use it: filling it (an item and three more cells a row),
// sorting it by country through the data values, and painting every row on
// show, owner-drawn by the list holder.

#include "currency/app_settings.h"
#include "device/core/testing/test_device.h"
#include "display/list_view_holder.h"
#include "platform/windows.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Rows = MaxCurrencies;

// Declared ahead because the ListSession constructor registers it, while its body needs the
// complete ListSession.
LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The device is the first member, so it exists before any window is made and is destroyed after
// the other members. List items hold raw pointers into records, so that vector must not be resized
// once Fill has run.
struct ListSession {
    device::testing::TestDevice dev;
    std::vector<CurrencyRecord> records;
    ListViewHolder holder{nullptr, 4};
    HWND parent = nullptr;
    HFONT font = nullptr;

    ListSession() {
        // Countries in reverse order, every third one in the euro zone.
        records.resize(Rows);
        for (int i = 0; i < Rows; ++i) {
            // The two letters are the base-26 digits of Rows - i, so names fall as i grows: with
            // 100 rows, i = 0 gives 100 = 3 * 26 + 22, "Country Dw", and i = 99 gives "Country
            // Ab".
            std::u16string n = std::u16string(u"Country ") + char16_t(u'A' + (Rows - i) / 26 % 26) +
                               char16_t(u'a' + (Rows - i) % 26);
            SetField(records[std::size_t(i)].Country, n);
            SetField(records[std::size_t(i)].Currency, u"Currency");
            SetField(records[std::size_t(i)].Symbol, u"SYM");
            records[std::size_t(i)].Rate = 1.5 + i;
            records[std::size_t(i)].IsEC = i % 3 == 0;
        }
        WNDCLASS wc{};
        wc.lpfnWndProc = ParentProc;
        wc.lpszClassName = u"BenchListParent";
        RegisterClass(&wc);
        parent = CreateWindowEx(0, u"BenchListParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320,
                                nullptr, nullptr, nullptr, this);
        // This must come before NewList, since ParentProc finds the holder that draws the rows
        // through this value. Messages sent while the parent is being created still see null and
        // get default handling.
        SetWindowLongPtr(parent, GWL_USERDATA, reinterpret_cast<LONG_PTR>(this));
        font = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Tahoma");
        NewList();
    }
    ~ListSession() { DeleteObject(font); }

    // Destroys the list the holder already has, if any, so a further call starts again with an
    // empty list and the same four columns.
    void NewList() {
        if (holder.window != nullptr)
            DestroyWindow(holder.window);
        holder.window =
            CreateWindowEx(0, WC_LISTVIEW, u"",
                           WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_NOCOLUMNHEADER |
                               LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS,
                           0, 0, 240, 320, parent, reinterpret_cast<HMENU>(1072), nullptr, nullptr);
        SendMessage(holder.window, WM_SETFONT, WPARAM(font), 0);
        // The last two columns have no width: their cells are stored but take no room on show.
        const int widths[] = {85, 65, 0, 0};
        for (int c = 0; c < 4; ++c) {
            LVCOLUMN column;
            column.mask = LVCF_WIDTH | LVCF_SUBITEM;
            column.cx = widths[c];
            column.iSubItem = c;
            SendMessage(holder.window, LVM_INSERTCOLUMN, WPARAM(c), LPARAM(&column));
        }
    }
    // Expects an empty list, because row i is inserted at index i and its other cells are then set
    // by that same index.
    void Fill() {
        for (int i = 0; i < Rows; ++i) {
            CurrencyRecord& r = records[std::size_t(i)];
            LVITEM item;
            item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
            item.iItem = i;
            item.pszText = r.Country;
            // The sort callbacks receive this value, not a row index, and read the record through
            // it.
            item.lParam = LPARAM(&r);
            SendMessage(holder.window, LVM_INSERTITEM, 0, LPARAM(&item));
            holder.SetItemText(i, 1, r.Currency);
            holder.SetItemText(i, 2, r.Symbol);
            holder.SetItemText(i, 3, u"1.5000");
        }
    }
};

LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* session = reinterpret_cast<ListSession*>(GetWindowLongPtr(hwnd, GWL_USERDATA));
    // Every message is offered to the holder, which gets msg to tell whether lParam really is a
    // DRAWITEMSTRUCT.
    if (session != nullptr &&
        session->holder.HandleDrawItem(msg, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)))
        return TRUE;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Ignores case, and leaves the sort's own third argument unused.
int CALLBACK ByCountry(LPARAM a, LPARAM b, LPARAM) {
    return lstrcmpiW(reinterpret_cast<const CurrencyRecord*>(a)->Country,
                     reinterpret_cast<const CurrencyRecord*>(b)->Country);
}

void BM_ListViewFill100(benchmark::State& state) {
    ListSession s;
    for (auto _ : state) {
        // Clearing the previous round's rows is inside the timed part; the first round finds none.
        SendMessage(s.holder.window, LVM_DELETEALLITEMS, 0, 0);
        s.Fill();
        benchmark::DoNotOptimize(SendMessage(s.holder.window, LVM_GETITEMCOUNT, 0, 0));
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_ListViewFill100)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_ListViewSort100(benchmark::State& state) {
    ListSession s;
    s.Fill();
    for (auto _ : state) {
        state.PauseTiming();
        // Back to the reverse order, so every run sorts the same work.
        auto reverse = [](LPARAM a, LPARAM b, LPARAM) { return -ByCountry(a, b, 0); };
        // The unary plus turns the captureless lambda into a plain function pointer, which can
        // then be cast to LPARAM.
        SendMessage(s.holder.window, LVM_SORTITEMS, 0, LPARAM(+reverse));
        state.ResumeTiming();
        SendMessage(s.holder.window, LVM_SORTITEMS, 0, LPARAM(&ByCountry));
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_ListViewSort100)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_ListViewFullPaint100(benchmark::State& state) {
    ListSession s;
    s.Fill();
    // One focused and selected row makes the paint cover that state too.
    ListView_SetItemState(s.holder.window, 5, LVIS_FOCUSED | LVIS_SELECTED,
                          LVIS_FOCUSED | LVIS_SELECTED);
    // Handles the messages left from setup, so the first timed round does not pay for them.
    s.dev.Pump();
    for (auto _ : state) {
        InvalidateRect(s.holder.window, nullptr, TRUE);
        // Sends WM_PAINT directly instead of leaving it to the queue. Nothing is composed here, so
        // the figure covers painting alone.
        UpdateWindow(s.holder.window);
    }
    // Counts only the rows that fit fully in the window, to set the paint time against.
    state.counters["rows_on_show"] =
        double(SendMessage(s.holder.window, LVM_GETCOUNTPERPAGE, 0, 0));
}
BENCHMARK(BM_ListViewFullPaint100)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace
