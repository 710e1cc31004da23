// How fast the calculator core answers a tap and formats a result, so that a
// later change cannot slow either down unseen.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/calculator_engine.h"
#include "engine/display_number.h"

namespace {

// A typical short session of twenty keys: an entry with a decimal point,
// three operators, a percentage, the memory and a tax cycle.
constexpr std::array<std::int32_t, 20> kSession = {
    '1', '2', '.', '5', '+', '7', '*', '3',       '=',       KeyMemoryAdd,
    '2', '0', '0', '-', '1', '5', '%', KeyTaxAdd, KeyTaxAdd, KeyMemoryRecall,
};

void BM_TwentyKeySession(benchmark::State& state) {
    const double rate = 7.7;
    CalculatorEngine engine(rate);
    for (auto _ : state) {
        engine.Reset();
        for (std::int32_t key : kSession) {
            benchmark::DoNotOptimize(engine.PressKey(key, engine.LastKey));
            engine.LastKey = key;
        }
        benchmark::DoNotOptimize(engine.CurrentRegister().Digits);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kSession.size()));
}
BENCHMARK(BM_TwentyKeySession);

// Values from below the zero threshold to far into the exponent form.
constexpr std::array<double, 8> kMagnitudes = {
    5e-12, 1.0 / 3.0, 9.9999999999996, -1234.5, 123456789012.345, 999999999999.5, 1e23, 1e300,
};

std::string Label(double x) {
    char text[32];
    std::snprintf(text, sizeof text, "%.13g", x);
    return text;
}

void BM_SetFromDouble(benchmark::State& state) {
    double x = kMagnitudes[static_cast<std::size_t>(state.range(0))];
    DisplayNumber n;
    for (auto _ : state) {
        benchmark::DoNotOptimize(x);
        n.SetFromDouble(x);
        benchmark::DoNotOptimize(n.Digits);
    }
    state.SetLabel(Label(x));
}
BENCHMARK(BM_SetFromDouble)->DenseRange(0, static_cast<int>(kMagnitudes.size()) - 1);

// The exchanger's form, with two decimals.
void BM_SetFromDoubleFixed(benchmark::State& state) {
    double x = kMagnitudes[static_cast<std::size_t>(state.range(0))];
    DisplayNumber n;
    for (auto _ : state) {
        benchmark::DoNotOptimize(x);
        n.SetFromDoubleFixed(x, 2);
        benchmark::DoNotOptimize(n.Digits);
    }
    state.SetLabel(Label(x));
}
BENCHMARK(BM_SetFromDoubleFixed)->DenseRange(0, static_cast<int>(kMagnitudes.size()) - 1);

} // namespace
