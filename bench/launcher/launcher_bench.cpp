// The real VelmoIcon beside a real Velmo on a headless device of the
// benchmark's own. The launcher is started beside a running calculator whose
// icon option is on, so it stays: the figures are its start until its icon
// shows on the composed screen, its resident memory, and what it does while
// it waits (processor time and wake-ups).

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
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A pixel of the icon window, on the emblem's dark body.
constexpr int IconX = 188 + 7, IconY = 298 + 12;

struct Rig {
    std::unique_ptr<automation::TestDevice> device;
    std::string dir;
    pid_t launcher = -1;

    bool Open() {
        std::string error;
        device = automation::TestDevice::Start({}, &error);
        if (!device)
            return false;
        dir = device->folder() + "/program";
        std::filesystem::create_directories(dir);
        std::filesystem::copy_file(VELMO_EXECUTABLE, dir + "/Velmo");
        std::filesystem::copy_file(VELMO_ICON_EXECUTABLE, dir + "/VelmoIcon");
        AppSettings settings;
        settings.ShowIcon = 1;
        CalculatorEngine engine(settings.TaxRate);
        Exchanger exchanger(settings);
        if (!SaveSettingsFile(settings, exchanger, false, engine,
                              automation::Widen(dir + "/calcSettings.dat")))
            return false;
        // The calculator starts a launcher and leaves it; started again it
        // finds that launcher and shows itself. Then the launcher goes, so
        // each round starts one beside a calculator that keeps it.
        device->Spawn(dir + "/Velmo");
        if (!s().WaitWindow(u"VELMO_RESIDENT", std::nullopt, automation::WindowState::Visible,
                            5000ms))
            return false;
        if (!s().WaitWindow(u"VELMO_CALCULATOR", u"Velmo", automation::WindowState::Gone, 5000ms))
            return false;
        device->Spawn(dir + "/Velmo");
        if (!s().WaitWindow(u"VELMO_CALCULATOR", u"Velmo", automation::WindowState::Visible,
                            5000ms))
            return false;
        for (const automation::WindowEntry& w : s().Windows())
            if (w.className == u"VELMO_RESIDENT")
                launcher = w.pid;
        Kill();
        return true;
    }
    automation::Session& s() { return device->session(); }
    std::uint32_t Pixel() { return s().Pixel(IconX, IconY).value_or(0); }
    void Kill() {
        if (launcher > 0) {
            ::kill(launcher, SIGKILL);
            ::waitpid(launcher, nullptr, WNOHANG);
            s().WaitWindow(u"VELMO_RESIDENT", std::nullopt, automation::WindowState::Gone, 5000ms);
            launcher = -1;
        }
    }
    ~Rig() { Kill(); }
};

void ReportMedian(benchmark::State& state, std::vector<double>& values, const char* name,
                  double scale) {
    if (values.empty())
        return;
    std::sort(values.begin(), values.end());
    state.counters[name] = values[values.size() / 2] * scale;
}

// One field of /proc/<pid>/status, in its own unit (kB for memory).
long StatusField(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    return -1;
}

// Processor time used so far, in clock ticks.
long CpuTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t close = all.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream rest(all.substr(close + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i)
        rest >> skip; // state .. cmajflt
    long utime = 0, stime = 0;
    rest >> utime >> stime;
    return utime + stime;
}

void BM_LauncherStartToIcon(benchmark::State& state) {
    Rig rig;
    if (!rig.Open()) {
        state.SkipWithError("no device or no calculator");
        return;
    }
    const std::uint32_t bar = rig.Pixel();
    std::vector<double> seconds;
    for (auto _ : state) {
        auto t0 = Clock::now();
        rig.launcher = rig.device->Spawn(rig.dir + "/VelmoIcon");
        while (rig.Pixel() == bar && Clock::now() - t0 < 5s) {
        }
        if (rig.Pixel() == bar) {
            state.SkipWithError("the icon never showed");
            return;
        }
        double t = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(t);
        seconds.push_back(t);
        rig.Kill();
    }
    ReportMedian(state, seconds, "median_ms", 1e3);
}
BENCHMARK(BM_LauncherStartToIcon)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Resident memory once the icon shows, and over two idle seconds the
// processor time and the wake-ups (voluntary context switches).
void BM_LauncherAtRest(benchmark::State& state) {
    Rig rig;
    if (!rig.Open()) {
        state.SkipWithError("no device or no calculator");
        return;
    }
    const std::uint32_t bar = rig.Pixel();
    std::vector<double> rss, ticks, wakeups;
    for (auto _ : state) {
        rig.launcher = rig.device->Spawn(rig.dir + "/VelmoIcon");
        auto t0 = Clock::now();
        while (rig.Pixel() == bar && Clock::now() - t0 < 5s) {
        }
        // Let the start settle (the handshake comes and goes), then watch.
        std::this_thread::sleep_for(200ms);
        rss.push_back(double(StatusField(rig.launcher, "VmRSS")));
        long cpu0 = CpuTicks(rig.launcher);
        long wake0 = StatusField(rig.launcher, "voluntary_ctxt_switches");
        std::this_thread::sleep_for(2s);
        ticks.push_back(double(CpuTicks(rig.launcher) - cpu0));
        wakeups.push_back(double(StatusField(rig.launcher, "voluntary_ctxt_switches") - wake0));
        state.SetIterationTime(2.0);
        rig.Kill();
    }
    ReportMedian(state, rss, "rss_kB", 1);
    ReportMedian(state, ticks, "cpu_ticks_2s", 1);
    ReportMedian(state, wakeups, "wakeups_2s", 1);
}
BENCHMARK(BM_LauncherAtRest)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

} // namespace
