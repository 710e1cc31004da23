// The calculator in the device's desktop window, on X servers of the
// benchmark's own (Xvfb), side by side with the desktop calculators a person
// would otherwise pick (xcalc, galculator): one run, interleaved rounds,
// medians. A start is timed from the exec until the X server shows the
// program's pixels (for Velmo: the calculator's display colour in the device's
// window; for the others: their window holding more than one colour), so it
// includes up to one pixel read of slack. Without Xvfb everything is skipped.

#include "device/automation/automation.h"
#include "device/automation/testing/x_display.h"

#include "currency/app_settings.h"
#include "currency/exchanger.h"
#include "engine/calculator_engine.h"
#include "storage/settings_file.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Where the calculator opens, a point inside its display and its colour.
constexpr int Left = 78, Top = 72;
constexpr int DisplayX = Left + 100, DisplayY = Top + 40;
constexpr std::uint32_t LcdClassic = 0xCEE7D6;
constexpr int Rounds = 15;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A folder with the programs copied in, as an installed calculator would have
// them: Velmo finds the ce-device beside it and keeps its settings there.
struct Install {
    std::string folder, velmo;
    bool Make() {
        char tmpl[] = "/tmp/velmo-bench-XXXXXX";
        if (!::mkdtemp(tmpl))
            return false;
        folder = tmpl;
        const fs::path bin = fs::path(VELMO_EXECUTABLE).parent_path();
        std::error_code ec;
        for (const char* f : {"Velmo", "ce-device"})
            fs::copy_file(bin / f, fs::path(folder) / f, ec);
        // The device's window modules, whichever were built.
        for (const auto& entry : fs::directory_iterator(bin, ec))
            if (entry.path().extension() == ".so")
                fs::copy_file(entry.path(), fs::path(folder) / entry.path().filename(), ec);
        velmo = folder + "/Velmo";
        // The classic scheme, and no launcher.
        AppSettings settings;
        settings.ShowIcon = 0;
        settings.ScreenColor = 0;
        CalculatorEngine engine(settings.TaxRate);
        Exchanger exchanger(settings);
        return !ec && SaveSettingsFile(settings, exchanger, false, engine,
                                       automation::Widen(folder + "/calcSettings.dat"));
    }
    ~Install() {
        std::error_code ec;
        if (!folder.empty())
            fs::remove_all(folder, ec);
    }
};

using Environment = std::vector<std::pair<std::string, std::string>>;

// Starts a program with these variables (an empty value unsets one).
pid_t Launch(const std::vector<std::string>& argv, const Environment& env) {
    pid_t pid = ::fork();
    if (pid == 0) {
        for (const auto& [name, value] : env) {
            if (value.empty())
                ::unsetenv(name.c_str());
            else
                ::setenv(name.c_str(), value.c_str(), 1);
        }
        int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 1);
        ::dup2(null, 2);
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    return pid;
}

void End(pid_t& pid) {
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
}

// The device's window on this X server, once it shows the calculator's
// display: the time it did. Found once, then watched one pixel at a time.
std::optional<Clock::time_point> WaitCalculatorInWindow(xtest::XServer& x, Clock::duration limit) {
    std::optional<xtest::Place> w;
    for (auto end = Clock::now() + limit; Clock::now() < end;) {
        if (!w || w->width < 240) {
            w = x.FindWindow("ce-device");
            continue;
        }
        const int scale = w->width / 240;
        auto px = x.Grab(w->x + DisplayX * scale, w->y + DisplayY * scale, 1, 1);
        if (px && px->At(0, 0) == LcdClassic)
            return Clock::now();
    }
    return std::nullopt;
}

// A new top-level window of another program, once it holds more than one
// colour (it has drawn something on its background).
std::optional<Clock::time_point> WaitDrawnWindow(xtest::XServer& x, const std::set<unsigned long>& before,
                                                 Clock::duration limit) {
    for (auto end = Clock::now() + limit; Clock::now() < end;) {
        for (const auto& w : x.MappedTopLevels()) {
            if (before.contains(w.window))
                continue;
            auto image = x.Grab(w.x, w.y, w.width, w.height);
            if (!image || image->pixels.empty())
                continue;
            const std::uint32_t first = image->pixels.front();
            if (std::any_of(image->pixels.begin(), image->pixels.end(), [&](std::uint32_t p) { return p != first; }))
                return Clock::now();
        }
    }
    return std::nullopt;
}

std::set<unsigned long> Shown(xtest::XServer& x) {
    std::set<unsigned long> s;
    for (const auto& w : x.MappedTopLevels())
        s.insert(w.window);
    return s;
}

void WaitGoneFromX(xtest::XServer& x, const std::set<unsigned long>& before) {
    for (auto end = Clock::now() + 5s; Clock::now() < end;) {
        bool extra = false;
        for (const auto& w : x.MappedTopLevels())
            extra |= !before.contains(w.window);
        if (!extra)
            return;
        std::this_thread::sleep_for(1ms);
    }
}

// A device that a program started ends: asked through automation, then gone
// from its socket.
void QuitStartedDevice(const std::string& socket) {
    if (auto s = automation::Session::Connect(socket))
        s->Quit();
    for (auto end = Clock::now() + 5s; Clock::now() < end;) {
        if (!automation::Session::Connect(socket))
            return;
        std::this_thread::sleep_for(1ms);
    }
}

struct CpuUse {
    double seconds = 0;
    long wakeups = 0;
};
CpuUse Read(pid_t pid) {
    CpuUse u;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream sched(task.path() / "schedstat");
        unsigned long long ns = 0;
        sched >> ns;
        u.seconds += static_cast<double>(ns) / 1e9;
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                u.wakeups += std::stol(line.substr(24));
    }
    return u;
}

long StatusField(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    return -1;
}

std::unique_ptr<automation::TestDevice> DesktopDevice(xtest::XServer& x) {
    automation::DeviceStartOptions o;
    o.headless = false;
    o.environment = {{"DISPLAY", x.name()}};
    return automation::TestDevice::Start(o);
}

// Starts from the exec to the program's pixels on the X server, round by
// round: xcalc, galculator, Velmo with no device running (it starts one with
// a desktop window), Velmo on a running desktop device, and on a headless
// device running or not.
void BM_StartSideBySide(benchmark::State& state) {
    std::string why;
    auto x = xtest::XServer::Start(&why);   // the calculators that start their own window
    auto xWarm = xtest::XServer::Start(&why); // the running desktop device's window
    if (!x || !xWarm) {
        state.SkipWithError(why.c_str());
        return;
    }
    Install install;
    auto warmDesktop = install.Make() ? DesktopDevice(*xWarm) : nullptr;
    auto warmHeadless = automation::TestDevice::Start();
    if (!warmDesktop || !warmHeadless) {
        state.SkipWithError("no device");
        return;
    }
    for (auto end = Clock::now() + 5s; Clock::now() < end;)
        if (auto w = xWarm->FindWindow("ce-device"); w && xWarm->Mapped(w->window))
            break;
    const bool haveXcalc = xtest::OnPath("xcalc"), haveGalculator = xtest::OnPath("galculator");
    const std::string home = install.folder + "/home";
    fs::create_directories(home);
    const Environment desktop = {{"DISPLAY", x->name()}, {"HOME", home}, {"NO_AT_BRIDGE", "1"}};
    const Environment noDisplay = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}};
    std::map<std::string, std::vector<double>> ms;

    for (auto _ : state) {
        for (int round = 0; round < Rounds; ++round) {
            for (const char* other : {"xcalc", "galculator"}) {
                if ((other == std::string("xcalc") && !haveXcalc) || (other == std::string("galculator") && !haveGalculator))
                    continue;
                auto before = Shown(*x);
                auto t0 = Clock::now();
                pid_t p = Launch({other}, desktop);
                auto t1 = WaitDrawnWindow(*x, before, 10s);
                End(p);
                if (t1)
                    ms[other].push_back(Ms(*t1 - t0));
                WaitGoneFromX(*x, before);
            }
            {
                // No device: Velmo starts the one beside it, with a window.
                const std::string socket = install.folder + "/cold.socket";
                Environment env = desktop;
                env.push_back({"CE_DEVICE", socket});
                env.push_back({"CE_DEVICE_ROOT", install.folder + "/root"});
                auto before = Shown(*x);
                auto t0 = Clock::now();
                pid_t p = Launch({install.velmo}, env);
                // Where the time goes: the device's window mapped, then the
                // calculator in it.
                std::optional<Clock::time_point> mapped;
                while (!mapped && Clock::now() - t0 < 10s)
                    if (auto w = x->FindWindow("ce-device"); w && x->Mapped(w->window))
                        mapped = Clock::now();
                auto t1 = WaitCalculatorInWindow(*x, 10s);
                End(p);
                QuitStartedDevice(socket);
                if (t1 && mapped) {
                    ms["velmo_desktop_no_device"].push_back(Ms(*t1 - t0));
                    ms["velmo_desktop_no_device_window_mapped"].push_back(Ms(*mapped - t0));
                }
                WaitGoneFromX(*x, before);
            }
            {
                const std::string socket = install.folder + "/cold-headless.socket";
                Environment env = noDisplay;
                env.push_back({"CE_DEVICE", socket});
                env.push_back({"CE_DEVICE_ROOT", install.folder + "/root"});
                auto t0 = Clock::now();
                pid_t p = Launch({install.velmo}, env);
                std::unique_ptr<automation::Session> s;
                while (!s && Clock::now() - t0 < 10s)
                    s = automation::Session::Connect(socket);
                bool shown = s && s->WaitPixel(DisplayX, DisplayY, LcdClassic, 10000ms);
                auto t1 = Clock::now();
                End(p);
                s.reset();
                QuitStartedDevice(socket);
                if (shown)
                    ms["velmo_headless_no_device"].push_back(Ms(t1 - t0));
            }
            {
                Environment env = {{"CE_DEVICE", warmDesktop->socketPath()}, {"DISPLAY", xWarm->name()}};
                auto t0 = Clock::now();
                pid_t p = Launch({install.velmo}, env);
                auto t1 = WaitCalculatorInWindow(*xWarm, 10s);
                End(p);
                warmDesktop->session().WaitWindow(u"VELMO_CALCULATOR", u"Velmo", automation::WindowState::Gone, 5000ms);
                if (t1)
                    ms["velmo_desktop_device_running"].push_back(Ms(*t1 - t0));
            }
            {
                Environment env = noDisplay;
                env.push_back({"CE_DEVICE", warmHeadless->socketPath()});
                auto t0 = Clock::now();
                pid_t p = Launch({install.velmo}, env);
                bool shown = warmHeadless->session().WaitPixel(DisplayX, DisplayY, LcdClassic, 10000ms);
                auto t1 = Clock::now();
                End(p);
                warmHeadless->session().WaitWindow(u"VELMO_CALCULATOR", u"Velmo", automation::WindowState::Gone, 5000ms);
                if (shown)
                    ms["velmo_headless_device_running"].push_back(Ms(t1 - t0));
            }
        }
    }
    for (const auto& [name, values] : ms)
        state.counters[name + "_ms"] = Median(values);
    auto ratio = [&](const std::string& a, const std::string& b) {
        double d = Median(ms[b]);
        return d > 0 ? Median(ms[a]) / d : 0.0;
    };
    state.counters["desktop_no_device_per_xcalc"] = ratio("velmo_desktop_no_device", "xcalc");
    state.counters["desktop_no_device_per_galculator"] = ratio("velmo_desktop_no_device", "galculator");
    state.counters["desktop_running_per_headless_running"] =
        ratio("velmo_desktop_device_running", "velmo_headless_device_running");
}
BENCHMARK(BM_StartSideBySide)->Iterations(1)->Unit(benchmark::kMillisecond);

// A desktop device with the calculator on it, and the X server it shows on.
struct DesktopRig {
    std::unique_ptr<xtest::XServer> x;
    Install install;
    std::unique_ptr<automation::TestDevice> device;
    pid_t velmo = -1;
    std::string why = "no Xvfb";

    bool Open() {
        x = xtest::XServer::Start(&why);
        if (!x || !install.Make())
            return false;
        device = DesktopDevice(*x);
        if (!device) {
            why = "no device";
            return false;
        }
        velmo = Launch({install.velmo}, {{"CE_DEVICE", device->socketPath()}});
        if (!WaitCalculatorInWindow(*x, 10s)) {
            why = "the calculator never showed";
            return false;
        }
        return true;
    }
    automation::Session& s() { return device->session(); }
    ~DesktopRig() { End(velmo); }
};

// A tap on the 8 key until the X server shows the changed display pixel.
void BM_TapToChangedPixelsInTheWindow(benchmark::State& state) {
    DesktopRig rig;
    if (!rig.Open()) {
        state.SkipWithError(rig.why.c_str());
        return;
    }
    const int keyX = Left + 47 + 15, keyY = Top + 121 + 10;   // 8
    const int clearX = Left + 10 + 15, clearY = Top + 97 + 10; // CE/C
    // A pixel of the display that the 8 changes, found on the composed screen.
    auto before = rig.s().Screenshot();
    rig.s().Tap(keyX, keyY);
    std::optional<automation::Picture> after;
    int px = -1, py = -1;
    for (auto end = Clock::now() + 5s; Clock::now() < end && px < 0;) {
        after = rig.s().Screenshot();
        for (int y = Top + 30; y < Top + 60 && px < 0; ++y)
            for (int xx = Left + 5; xx < Left + 155 && px < 0; ++xx)
                if (after && before && after->At(xx, y) != before->At(xx, y)) {
                    px = xx;
                    py = y;
                }
    }
    if (px < 0) {
        state.SkipWithError("the display did not change");
        return;
    }
    const std::uint32_t eight = after->At(px, py), zero = before->At(px, py);
    auto w = rig.x->FindWindow("ce-device");
    const int scale = w->width / 240;
    auto shows = [&](std::uint32_t rgb) {
        auto p = rig.x->Grab(w->x + px * scale, w->y + py * scale, 1, 1);
        return p && p->At(0, 0) == rgb;
    };
    auto waitShows = [&](std::uint32_t rgb) {
        for (auto end = Clock::now() + 5s; Clock::now() < end;)
            if (shows(rgb))
                return true;
        return false;
    };
    rig.s().Tap(clearX, clearY);
    rig.s().Tap(clearX, clearY);
    waitShows(zero);
    std::vector<double> ms;
    for (auto _ : state) {
        auto t0 = Clock::now();
        rig.s().Tap(keyX, keyY);
        if (!waitShows(eight)) {
            state.SkipWithError("the window did not change");
            return;
        }
        auto t = Clock::now() - t0;
        state.SetIterationTime(std::chrono::duration<double>(t).count());
        ms.push_back(Ms(t));
        rig.s().Tap(clearX, clearY);
        rig.s().Tap(clearX, clearY);
        waitShows(zero);
    }
    state.counters["median_ms"] = Median(ms);
}
BENCHMARK(BM_TapToChangedPixelsInTheWindow)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

// One pixel read from the X server: the slack in every figure above that
// watches the window.
void BM_XPixelRoundTrip(benchmark::State& state) {
    std::string why;
    auto x = xtest::XServer::Start(&why);
    if (!x) {
        state.SkipWithError(why.c_str());
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(x->Grab(10, 10, 1, 1));
}
BENCHMARK(BM_XPixelRoundTrip)->Unit(benchmark::kMicrosecond);

// Ten seconds with the calculator shown and nobody touching anything, then
// ten more with the exchanger's arrow pulsing; and what the two programs keep
// resident.
void BM_IdleAndMemory(benchmark::State& state) {
    DesktopRig rig;
    if (!rig.Open()) {
        state.SkipWithError(rig.why.c_str());
        return;
    }
    const pid_t device = rig.device->pid(), velmo = rig.velmo;
    auto measure = [&](const std::string& name) {
        CpuUse d0 = Read(device), v0 = Read(velmo);
        std::this_thread::sleep_for(10s);
        CpuUse d1 = Read(device), v1 = Read(velmo);
        state.counters[name + "_device_cpu_percent"] = (d1.seconds - d0.seconds) / 10.0 * 100.0;
        state.counters[name + "_device_wakeups"] = static_cast<double>(d1.wakeups - d0.wakeups);
        state.counters[name + "_velmo_cpu_percent"] = (v1.seconds - v0.seconds) / 10.0 * 100.0;
        state.counters[name + "_velmo_wakeups"] = static_cast<double>(v1.wakeups - v0.wakeups);
        state.counters[name + "_both_cpu_percent"] =
            (d1.seconds - d0.seconds + v1.seconds - v0.seconds) / 10.0 * 100.0;
    };
    for (auto _ : state) {
        std::this_thread::sleep_for(500ms); // the start's last paints settle
        state.counters["shown_velmo_rss_kb"] = static_cast<double>(StatusField(velmo, "VmRSS"));
        state.counters["shown_device_rss_kb"] = static_cast<double>(StatusField(device, "VmRSS"));
        measure("shown");
        rig.s().Tap(Left + 47 + 15, Top + 68 + 5); // EXC
        std::this_thread::sleep_for(500ms);
        measure("pulsing");
        state.SetIterationTime(20.0);
    }
    state.counters["pulsing_velmo_rss_kb"] = static_cast<double>(StatusField(velmo, "VmRSS"));
    state.counters["pulsing_device_rss_kb"] = static_cast<double>(StatusField(device, "VmRSS"));
    state.counters["device_threads"] = static_cast<double>(StatusField(device, "Threads"));
    auto headless = automation::TestDevice::Start();
    if (headless)
        state.counters["headless_device_rss_kb"] = static_cast<double>(StatusField(headless->pid(), "VmRSS"));
}
BENCHMARK(BM_IdleAndMemory)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
