// A headless ce-device with one real program (the test peer, built on the ce
// layer) open on it, driven through automation.
#include "device/automation/automation.h"
#include "device/automation/testing/peers.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

struct Rig {
    std::unique_ptr<automation::TestDevice> device;
    pid_t peer = -1;

    bool Open() {
        std::string error;
        device = automation::TestDevice::Start({}, &error);
        if (!device)
            return false;
        peer = device->Spawn(CE_TEST_PEER_AT, {"A", "B", "20", "60", "100", "100", "102030"});
        return device->session().WaitWindow(peers::kPeerClass, u"A",
                                            automation::WindowState::Visible, 5000ms) &&
               WaitPixel(0x00102030u);
    }
    bool WaitPixel(std::uint32_t rgb) { return device->session().WaitPixel(70, 110, rgb, 5000ms); }
    ~Rig() {
        if (peer > 0) {
            ::kill(peer, SIGKILL);
            ::waitpid(peer, nullptr, 0);
        }
    }
};

// Stylus down injected by automation, until the composed screen shows the
// pixels the program painted in answer (the program flips its colour on every
// pen down). The wait polls one pixel, so the figure includes up to one
// BM_PixelRoundTrip of slack.
void BM_StylusToComposedPixels(benchmark::State& state) {
    Rig rig;
    if (!rig.Open()) {
        state.SkipWithError("no device or program");
        return;
    }
    automation::Session& s = rig.device->session();
    std::uint32_t expect = 0x00102030u;
    double polls = 0, pressSeconds = 0;
    for (auto _ : state) {
        expect ^= 0x00FFFFFFu;
        auto t0 = std::chrono::steady_clock::now();
        s.Press(70, 110);
        pressSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        for (;;) {
            ++polls;
            auto p = s.Pixel(70, 110);
            if (!p) {
                state.SkipWithError("device gone");
                return;
            }
            if (*p == expect)
                break;
        }
        auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        s.Release(70, 110);
    }
    state.counters["polls_per_tap"] = polls / static_cast<double>(state.iterations());
    state.counters["press_us"] = pressSeconds * 1e6 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StylusToComposedPixels)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(300);

void BM_ScreenshotRoundTrip(benchmark::State& state) {
    Rig rig;
    if (!rig.Open()) {
        state.SkipWithError("no device or program");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(rig.device->session().Screenshot());
}
BENCHMARK(BM_ScreenshotRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_PixelRoundTrip(benchmark::State& state) {
    Rig rig;
    if (!rig.Open()) {
        state.SkipWithError("no device or program");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(rig.device->session().Pixel(70, 110));
}
BENCHMARK(BM_PixelRoundTrip)->Unit(benchmark::kMicrosecond);

// Seconds the process (all its threads) has run on a CPU, and how often it
// was woken.
struct CpuUse {
    double seconds = 0;
    long wakeups = 0;
};
CpuUse Read(pid_t pid) {
    CpuUse u;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
        std::ifstream sched(task.path() / "schedstat");
        unsigned long long ns = 0;
        sched >> ns;
        u.seconds += static_cast<double>(ns) / 1e9;
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                u.wakeups += std::stol(line.substr(24));
        }
    }
    return u;
}

// Five seconds with a program open and nobody touching anything.
void BM_IdleDeviceCpu(benchmark::State& state) {
    Rig rig;
    if (!rig.Open()) {
        state.SkipWithError("no device or program");
        return;
    }
    const pid_t pid = rig.device->pid();
    CpuUse before{}, after{};
    for (auto _ : state) {
        before = Read(pid);
        std::this_thread::sleep_for(5s);
        after = Read(pid);
        state.SetIterationTime(5.0);
    }
    state.counters["device_cpu_ms"] = (after.seconds - before.seconds) * 1000.0;
    state.counters["device_cpu_percent"] = (after.seconds - before.seconds) / 5.0 * 100.0;
    state.counters["device_wakeups"] = static_cast<double>(after.wakeups - before.wakeups);
}
BENCHMARK(BM_IdleDeviceCpu)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
