// The real Velmo on a headless device of the benchmark's own, watched one
// screen pixel at a time. Each figure is the time until the composed screen
// shows the change, so it includes up to one pixel round trip of slack.

#include "device/automation/automation.h"

#include "currency/app_settings.h"
#include "currency/exchanger.h"
#include "engine/calculator_engine.h"
#include "storage/settings_file.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Where the calculator opens, and a point inside its display.
constexpr int Left = 78, Top = 72;
constexpr int DisplayX = Left + 100, DisplayY = Top + 40;
constexpr std::uint32_t LcdClassic = 0xCEE7D6;

struct Rig {
    std::unique_ptr<automation::TestDevice> device;
    std::string program;
    pid_t velmo = -1;

    bool Open() {
        std::string error;
        device = automation::TestDevice::Start({}, &error);
        if (!device)
            return false;
        std::string dir = device->folder() + "/program";
        std::filesystem::create_directories(dir);
        program = dir + "/Velmo";
        std::filesystem::copy_file(VELMO_EXECUTABLE, program);
        // The classic scheme, and no launcher to wait for.
        AppSettings settings;
        settings.ShowIcon = 0;
        settings.ScreenColor = 0;
        CalculatorEngine engine(settings.TaxRate);
        Exchanger exchanger(settings);
        return SaveSettingsFile(settings, exchanger, false, engine,
                                automation::Widen(dir + "/calcSettings.dat"));
    }
    automation::Session& s() { return device->session(); }
    bool StartAndWait() {
        velmo = device->Spawn(program);
        return s().WaitPixel(DisplayX, DisplayY, LcdClassic, 5000ms);
    }
    void Kill() {
        if (velmo > 0) {
            ::kill(velmo, SIGKILL);
            ::waitpid(velmo, nullptr, 0);
            velmo = -1;
            s().WaitWindow(u"VELMO_CALCULATOR", u"Velmo", automation::WindowState::Gone, 5000ms);
        }
    }
    ~Rig() { Kill(); }
};

void ReportMedian(benchmark::State& state, std::vector<double>& seconds) {
    if (seconds.empty())
        return;
    std::sort(seconds.begin(), seconds.end());
    state.counters["median_ms"] = seconds[seconds.size() / 2] * 1e3;
}

// From starting the program, with the device already running, until its
// display shows on the composed screen.
void BM_StartToFirstFrame(benchmark::State& state) {
    Rig rig;
    if (!rig.Open()) {
        state.SkipWithError("no device");
        return;
    }
    std::vector<double> seconds;
    for (auto _ : state) {
        auto t0 = Clock::now();
        if (!rig.StartAndWait()) {
            state.SkipWithError("the calculator never showed");
            return;
        }
        double t = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(t);
        seconds.push_back(t);
        rig.Kill();
    }
    ReportMedian(state, seconds);
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// The first tap of EXC after a start, until the display leaves the
// calculator's colour. The exchanger is the only part that draws text, so
// this is the tap that would pay for the font system's start-up if the
// fonts were not loaded once the first frame is up.
void BM_FirstExchangerTap(benchmark::State& state) {
    Rig rig;
    if (!rig.Open()) {
        state.SkipWithError("no device");
        return;
    }
    const int excX = Left + 47 + 15, excY = Top + 68 + 5;
    // On the second line, which the exchanger paints in its source colours.
    const int lineX = DisplayX, lineY = Top + 50;
    std::vector<double> seconds;
    for (auto _ : state) {
        if (!rig.StartAndWait()) {
            state.SkipWithError("the calculator never showed");
            return;
        }
        // Nobody taps within the first tenth of a second.
        std::this_thread::sleep_for(100ms);
        auto t0 = Clock::now();
        rig.s().Tap(excX, excY);
        bool changed = false;
        while (!changed && Clock::now() - t0 < 5s) {
            auto pixel = rig.s().Pixel(lineX, lineY);
            changed = pixel && *pixel != LcdClassic;
        }
        if (!changed) {
            state.SkipWithError("the exchanger never showed");
            return;
        }
        double t = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(t);
        seconds.push_back(t);
        rig.Kill();
    }
    ReportMedian(state, seconds);
}
BENCHMARK(BM_FirstExchangerTap)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

struct Bmp {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

// The large glyph strip as the painter wrote it (24-bit, bottom-up).
bool LoadStrip(Bmp& bmp) {
    std::ifstream in(std::string(VELMO_ARTWORK_DIR) + "/148.bmp", std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || b[28] != 24)
        return false;
    auto u32 = [&](std::size_t at) {
        return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 |
               std::uint32_t(b[at + 2]) << 16 | std::uint32_t(b[at + 3]) << 24;
    };
    std::size_t offset = u32(10);
    bmp.width = int(u32(18));
    bmp.height = int(u32(22));
    std::size_t stride = (std::size_t(bmp.width) * 3 + 3) & ~std::size_t(3);
    if (b.size() < offset + stride * bmp.height)
        return false;
    bmp.pixels.resize(std::size_t(bmp.width) * bmp.height);
    for (int y = 0; y < bmp.height; ++y)
        for (int x = 0; x < bmp.width; ++x) {
            const unsigned char* p = &b[offset + stride * std::size_t(bmp.height - 1 - y) + x * 3];
            bmp.pixels[std::size_t(y) * bmp.width + x] =
                std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
        }
    return true;
}

// A tap on the 8 key until the last digit cell shows the 8 instead of the 0.
// CE/C puts the 0 back between iterations, outside the timing.
void BM_TapToChangedDisplay(benchmark::State& state) {
    Rig rig;
    Bmp strip;
    if (!rig.Open() || !LoadStrip(strip) || !rig.StartAndWait()) {
        state.SkipWithError("no device, artwork or calculator");
        return;
    }
    // A pixel where the digit 8 differs from the digit 0 (cells 11 pixels wide).
    int px = -1, py = -1;
    for (int y = 0; y < 17 && px < 0; ++y)
        for (int x = 0; x < 11 && px < 0; ++x)
            if (strip.At(8 * 11 + x, y) != strip.At(x, y)) {
                px = x;
                py = y;
            }
    if (px < 0) {
        state.SkipWithError("the strip's 8 and 0 look alike");
        return;
    }
    const int cellX = Left + 7 + 12 * 11 + px, cellY = Top + 36 + py;
    const std::uint32_t eight = strip.At(8 * 11 + px, py), zero = strip.At(px, py);
    const int keyX = Left + 47 + 15, keyY = Top + 121 + 10;    // 8
    const int clearX = Left + 10 + 15, clearY = Top + 97 + 10; // CE/C

    std::vector<double> seconds;
    for (auto _ : state) {
        auto t0 = Clock::now();
        rig.s().Tap(keyX, keyY);
        if (!rig.s().WaitPixel(cellX, cellY, eight, 5000ms)) {
            state.SkipWithError("the display did not change");
            return;
        }
        double t = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(t);
        seconds.push_back(t);
        rig.s().Tap(clearX, clearY);
        rig.s().Tap(clearX, clearY);
        rig.s().WaitPixel(cellX, cellY, zero, 5000ms);
    }
    ReportMedian(state, seconds);
}
BENCHMARK(BM_TapToChangedDisplay)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace
