// The calculator in the device's desktop window, on X servers of the
// benchmark's own (Xvfb), side by side with the desktop calculators a person
// would otherwise pick (xcalc, galculator): one run, interleaved rounds,
// medians. A start is timed from the exec until the X server shows the
// program's pixels (for Velmo: the calculator's display colour in the device's
// window; for the others: their window holding more than one colour), so it
// includes up to one pixel read of slack. Without Xvfb everything is skipped.
//
// VELMO_BENCH_BASELINE=DIR measures a second build beside this one in the
// same rounds (DIR holds its Velmo, ce-device and window modules, a copy of
// another build's bin folder): its figures carry the prefix "baseline_".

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
#include <functional>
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

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A folder with the programs copied in, as an installed calculator would have
// them: Velmo finds the ce-device beside it and keeps its settings there.
struct Install {
    std::string folder, velmo, device, home;
    bool Make(const fs::path& bin = fs::path(VELMO_EXECUTABLE).parent_path()) {
        char tmpl[] = "/tmp/velmo-bench-XXXXXX";
        if (!::mkdtemp(tmpl))
            return false;
        folder = tmpl;
        std::error_code ec;
        for (const char* f : {"Velmo", "ce-device"})
            fs::copy_file(bin / f, fs::path(folder) / f, ec);
        // The device's window modules, whichever were built.
        for (const auto& entry : fs::directory_iterator(bin, ec))
            if (entry.path().extension() == ".so")
                fs::copy_file(entry.path(), fs::path(folder) / entry.path().filename(), ec);
        velmo = folder + "/Velmo";
        device = folder + "/ce-device";
        // A home of its own: the faces' cache file starts missing, as on a
        // first start, and is there for every later one.
        home = folder + "/home";
        fs::create_directories(home, ec);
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

// The build measured, and the one to compare it with when asked for.
struct Build {
    std::string prefix; // of its figures
    fs::path bin;
};
std::vector<Build> Builds() {
    std::vector<Build> builds{{"", fs::path(VELMO_EXECUTABLE).parent_path()}};
    if (const char* base = std::getenv("VELMO_BENCH_BASELINE"); base && *base)
        builds.push_back({"baseline_", base});
    return builds;
}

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
std::optional<Clock::time_point>
WaitDrawnWindow(xtest::XServer& x, const std::set<unsigned long>& before, Clock::duration limit) {
    for (auto end = Clock::now() + limit; Clock::now() < end;) {
        for (const auto& w : x.MappedTopLevels()) {
            if (before.contains(w.window))
                continue;
            auto image = x.Grab(w.x, w.y, w.width, w.height);
            if (!image || image->pixels.empty())
                continue;
            const std::uint32_t first = image->pixels.front();
            if (std::any_of(image->pixels.begin(), image->pixels.end(),
                            [&](std::uint32_t p) { return p != first; }))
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

std::unique_ptr<automation::TestDevice> StartDevice(const Install& install, xtest::XServer* x) {
    automation::DeviceStartOptions o;
    o.executable = install.device;
    o.environment = {{"HOME", install.home}};
    if (x) {
        o.headless = false;
        o.environment.push_back({"DISPLAY", x->name()});
    }
    return automation::TestDevice::Start(o);
}

// Starts from the exec to the program's pixels on the X server, round by
// round: xcalc, galculator, Velmo with no device running (it starts one with
// a desktop window), Velmo on a running desktop device, and on a headless
// device running or not; each Velmo figure for every build, interleaved.
struct StartRig {
    Build build;
    Install install;
    std::unique_ptr<xtest::XServer> xWarm; // the running desktop device's window
    std::unique_ptr<automation::TestDevice> warmDesktop, warmHeadless;
};

void StartVelmoRound(StartRig& rig, xtest::XServer& x, const Environment& desktop,
                     const Environment& noDisplay, std::map<std::string, std::vector<double>>& ms) {
    const std::string& p = rig.build.prefix;
    Install& install = rig.install;
    {
        // No device: Velmo starts the one beside it, with a window.
        const std::string socket = install.folder + "/cold.socket";
        Environment env = desktop;
        env.push_back({"HOME", install.home});
        env.push_back({"CE_DEVICE", socket});
        env.push_back({"CE_DEVICE_ROOT", install.folder + "/root"});
        auto before = Shown(x);
        auto t0 = Clock::now();
        pid_t pid = Launch({install.velmo}, env);
        // Where the time goes: the device's window mapped, then the
        // calculator in it.
        std::optional<Clock::time_point> mapped;
        while (!mapped && Clock::now() - t0 < 10s)
            if (auto w = x.FindWindow("ce-device"); w && x.Mapped(w->window))
                mapped = Clock::now();
        auto t1 = WaitCalculatorInWindow(x, 10s);
        End(pid);
        QuitStartedDevice(socket);
        if (t1 && mapped) {
            ms[p + "velmo_desktop_no_device"].push_back(Ms(*t1 - t0));
            ms[p + "velmo_desktop_no_device_window_mapped"].push_back(Ms(*mapped - t0));
        }
        WaitGoneFromX(x, before);
    }
    {
        const std::string socket = install.folder + "/cold-headless.socket";
        Environment env = noDisplay;
        env.push_back({"HOME", install.home});
        env.push_back({"CE_DEVICE", socket});
        env.push_back({"CE_DEVICE_ROOT", install.folder + "/root"});
        auto t0 = Clock::now();
        pid_t pid = Launch({install.velmo}, env);
        std::unique_ptr<automation::Session> s;
        while (!s && Clock::now() - t0 < 10s)
            s = automation::Session::Connect(socket);
        bool shown = s && s->WaitPixel(DisplayX, DisplayY, LcdClassic, 10000ms);
        auto t1 = Clock::now();
        End(pid);
        s.reset();
        QuitStartedDevice(socket);
        if (shown)
            ms[p + "velmo_headless_no_device"].push_back(Ms(t1 - t0));
    }
    {
        Environment env = {{"CE_DEVICE", rig.warmDesktop->socketPath()},
                           {"DISPLAY", rig.xWarm->name()},
                           {"HOME", install.home}};
        auto t0 = Clock::now();
        pid_t pid = Launch({install.velmo}, env);
        auto t1 = WaitCalculatorInWindow(*rig.xWarm, 10s);
        End(pid);
        rig.warmDesktop->session().WaitWindow(u"VELMO_CALCULATOR", u"Velmo",
                                              automation::WindowState::Gone, 5000ms);
        if (t1)
            ms[p + "velmo_desktop_device_running"].push_back(Ms(*t1 - t0));
    }
    {
        Environment env = noDisplay;
        env.push_back({"HOME", install.home});
        env.push_back({"CE_DEVICE", rig.warmHeadless->socketPath()});
        auto t0 = Clock::now();
        pid_t pid = Launch({install.velmo}, env);
        bool shown = rig.warmHeadless->session().WaitPixel(DisplayX, DisplayY, LcdClassic, 10000ms);
        auto t1 = Clock::now();
        End(pid);
        rig.warmHeadless->session().WaitWindow(u"VELMO_CALCULATOR", u"Velmo",
                                               automation::WindowState::Gone, 5000ms);
        if (shown)
            ms[p + "velmo_headless_device_running"].push_back(Ms(t1 - t0));
    }
}

void BM_StartSideBySide(benchmark::State& state) {
    std::string why;
    auto x = xtest::XServer::Start(&why); // the calculators that start their own window
    if (!x) {
        state.SkipWithError(why.c_str());
        return;
    }
    std::vector<std::unique_ptr<StartRig>> rigs;
    for (const Build& build : Builds()) {
        auto rig = std::make_unique<StartRig>();
        rig->build = build;
        rig->xWarm = xtest::XServer::Start(&why);
        if (!rig->xWarm || !rig->install.Make(build.bin)) {
            state.SkipWithError(rig->xWarm ? "cannot copy the programs" : why.c_str());
            return;
        }
        rig->warmDesktop = StartDevice(rig->install, rig->xWarm.get());
        rig->warmHeadless = StartDevice(rig->install, nullptr);
        if (!rig->warmDesktop || !rig->warmHeadless) {
            state.SkipWithError("no device");
            return;
        }
        for (auto end = Clock::now() + 5s; Clock::now() < end;)
            if (auto w = rig->xWarm->FindWindow("ce-device"); w && rig->xWarm->Mapped(w->window))
                break;
        rigs.push_back(std::move(rig));
    }
    const bool haveXcalc = xtest::OnPath("xcalc"), haveGalculator = xtest::OnPath("galculator");
    const std::string home = rigs.front()->install.folder + "/others-home";
    fs::create_directories(home);
    const Environment others = {{"DISPLAY", x->name()}, {"HOME", home}, {"NO_AT_BRIDGE", "1"}};
    const Environment desktop = {{"DISPLAY", x->name()}, {"NO_AT_BRIDGE", "1"}};
    const Environment noDisplay = {
        {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}};
    std::map<std::string, std::vector<double>> ms;

    for (auto _ : state) {
        for (int round = 0; round < Rounds; ++round) {
            for (const char* other : {"xcalc", "galculator"}) {
                if ((other == std::string("xcalc") && !haveXcalc) ||
                    (other == std::string("galculator") && !haveGalculator))
                    continue;
                auto before = Shown(*x);
                auto t0 = Clock::now();
                pid_t p = Launch({other}, others);
                auto t1 = WaitDrawnWindow(*x, before, 10s);
                End(p);
                if (t1)
                    ms[other].push_back(Ms(*t1 - t0));
                WaitGoneFromX(*x, before);
            }
            // Every other round the builds change places, so that neither
            // always follows the same neighbour.
            for (std::size_t i = 0; i < rigs.size(); ++i)
                StartVelmoRound(*rigs[round % 2 == 0 ? i : rigs.size() - 1 - i], *x, desktop,
                                noDisplay, ms);
        }
    }
    for (const auto& [name, values] : ms)
        state.counters[name + "_ms"] = Median(values);
    auto ratio = [&](const std::string& a, const std::string& b) {
        double d = Median(ms[b]);
        return d > 0 ? Median(ms[a]) / d : 0.0;
    };
    for (const auto& rig : rigs) {
        const std::string& p = rig->build.prefix;
        state.counters[p + "desktop_no_device_per_xcalc"] =
            ratio(p + "velmo_desktop_no_device", "xcalc");
        state.counters[p + "desktop_no_device_per_galculator"] =
            ratio(p + "velmo_desktop_no_device", "galculator");
        state.counters[p + "desktop_running_per_headless_running"] =
            ratio(p + "velmo_desktop_device_running", p + "velmo_headless_device_running");
    }
}
BENCHMARK(BM_StartSideBySide)->Iterations(1)->Unit(benchmark::kMillisecond);

// A desktop device with the calculator on it, and the X server it shows on.
struct DesktopRig {
    std::unique_ptr<xtest::XServer> x;
    std::shared_ptr<Install> install;
    std::unique_ptr<automation::TestDevice> device;
    pid_t velmo = -1;
    std::string why = "no Xvfb";

    // With the programs of `bin`, or of an install kept from an earlier rig.
    bool Open(const fs::path& bin, std::shared_ptr<Install> kept = nullptr) {
        if (!x)
            x = xtest::XServer::Start(&why);
        if (!x)
            return false;
        install = kept;
        if (!install) {
            install = std::make_shared<Install>();
            if (!install->Make(bin)) {
                why = "cannot copy the programs";
                return false;
            }
        }
        device = StartDevice(*install, x.get());
        if (!device) {
            why = "no device";
            return false;
        }
        velmo = Launch({install->velmo},
                       {{"CE_DEVICE", device->socketPath()}, {"HOME", install->home}});
        if (!WaitCalculatorInWindow(*x, 10s)) {
            why = "the calculator never showed";
            return false;
        }
        return true;
    }
    // Ends the device and the calculator; the X server and the install stay.
    void Close() {
        End(velmo);
        if (device) {
            const pid_t pid = device->pid();
            device.reset();
            for (auto end = Clock::now() + 5s; Clock::now() < end && ::kill(pid, 0) == 0;)
                std::this_thread::sleep_for(1ms);
        }
    }
    automation::Session& s() { return device->session(); }
    ~DesktopRig() { End(velmo); }
};

constexpr int ExcX = Left + 47 + 15, ExcY = Top + 68 + 5;

// A tap on the 8 key until the X server shows the changed display pixel.
void BM_TapToChangedPixelsInTheWindow(benchmark::State& state) {
    DesktopRig rig;
    if (!rig.Open(Builds().front().bin)) {
        state.SkipWithError(rig.why.c_str());
        return;
    }
    const int keyX = Left + 47 + 15, keyY = Top + 121 + 10;    // 8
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
BENCHMARK(BM_TapToChangedPixelsInTheWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);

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
// ten more with the exchanger's arrow pulsing, for each build.
void BM_IdleAndMemory(benchmark::State& state) {
    for (auto _ : state) {
        for (const Build& build : Builds()) {
            DesktopRig rig;
            if (!rig.Open(build.bin)) {
                state.SkipWithError(rig.why.c_str());
                return;
            }
            const std::string& p = build.prefix;
            const pid_t device = rig.device->pid(), velmo = rig.velmo;
            auto measure = [&](const std::string& name) {
                CpuUse d0 = Read(device), v0 = Read(velmo);
                std::this_thread::sleep_for(10s);
                CpuUse d1 = Read(device), v1 = Read(velmo);
                state.counters[p + name + "_device_cpu_percent"] =
                    (d1.seconds - d0.seconds) / 10.0 * 100.0;
                state.counters[p + name + "_device_wakeups"] =
                    static_cast<double>(d1.wakeups - d0.wakeups);
                state.counters[p + name + "_velmo_cpu_percent"] =
                    (v1.seconds - v0.seconds) / 10.0 * 100.0;
                state.counters[p + name + "_velmo_wakeups"] =
                    static_cast<double>(v1.wakeups - v0.wakeups);
                state.counters[p + name + "_both_cpu_percent"] =
                    (d1.seconds - d0.seconds + v1.seconds - v0.seconds) / 10.0 * 100.0;
            };
            std::this_thread::sleep_for(500ms); // the start's last paints settle
            state.counters[p + "shown_velmo_rss_kb"] =
                static_cast<double>(StatusField(velmo, "VmRSS"));
            state.counters[p + "shown_device_rss_kb"] =
                static_cast<double>(StatusField(device, "VmRSS"));
            measure("shown");
            rig.s().Tap(ExcX, ExcY);
            std::this_thread::sleep_for(500ms);
            measure("pulsing");
            state.counters[p + "pulsing_velmo_rss_kb"] =
                static_cast<double>(StatusField(velmo, "VmRSS"));
            state.counters[p + "pulsing_device_rss_kb"] =
                static_cast<double>(StatusField(device, "VmRSS"));
            state.counters[p + "device_threads"] =
                static_cast<double>(StatusField(device, "Threads"));
            auto headless = StartDevice(*rig.install, nullptr);
            if (headless)
                state.counters[p + "headless_device_rss_kb"] =
                    static_cast<double>(StatusField(headless->pid(), "VmRSS"));
        }
        state.SetIterationTime(20.0);
    }
}
BENCHMARK(BM_IdleAndMemory)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// What xcalc keeps resident once it has painted, beside what the calculator
// keeps with the calculator shown and once the exchanger shows; and the
// calculator's processor time for the first switch to the exchanger (the
// faces found and loaded) against a later one. Each round starts the device
// and the calculator afresh on the install of the rounds before, so the
// faces' cache file is missing in the first round only.
void BM_MemoryBesideXcalc(benchmark::State& state) {
    constexpr int MemoryRounds = 5;
    constexpr auto Settle = 500ms;
    std::string why;
    auto x = xtest::XServer::Start(&why);
    if (!x) {
        state.SkipWithError(why.c_str());
        return;
    }
    const std::vector<Build> builds = Builds();
    std::vector<DesktopRig> rigs(builds.size());
    std::vector<std::shared_ptr<Install>> installs(builds.size());
    const bool haveXcalc = xtest::OnPath("xcalc");
    std::map<std::string, std::vector<double>> kb, cpuMs;
    auto cpuOver = [](pid_t pid, const std::function<void()>& act) {
        const CpuUse before = Read(pid);
        act();
        std::this_thread::sleep_for(300ms);
        return (Read(pid).seconds - before.seconds) * 1000.0;
    };
    for (auto _ : state) {
        for (int round = 0; round < MemoryRounds; ++round) {
            if (haveXcalc) {
                auto before = Shown(*x);
                pid_t p = Launch({"xcalc"}, {{"DISPLAY", x->name()}});
                if (WaitDrawnWindow(*x, before, 10s)) {
                    std::this_thread::sleep_for(Settle);
                    kb["xcalc"].push_back(static_cast<double>(StatusField(p, "VmRSS")));
                }
                End(p);
                WaitGoneFromX(*x, before);
            }
            for (std::size_t i = 0; i < builds.size(); ++i) {
                DesktopRig& rig = rigs[i];
                if (!rig.Open(builds[i].bin, installs[i])) {
                    state.SkipWithError(rig.why.c_str());
                    return;
                }
                installs[i] = rig.install;
                const std::string& p = builds[i].prefix;
                std::this_thread::sleep_for(Settle);
                kb[p + "velmo_calculator"].push_back(
                    static_cast<double>(StatusField(rig.velmo, "VmRSS")));
                cpuMs[p + "first_exchanger_switch"].push_back(
                    cpuOver(rig.velmo, [&] { rig.s().Tap(ExcX, ExcY); }));
                std::this_thread::sleep_for(Settle);
                kb[p + "velmo_exchanger"].push_back(
                    static_cast<double>(StatusField(rig.velmo, "VmRSS")));
                kb[p + "device"].push_back(
                    static_cast<double>(StatusField(rig.device->pid(), "VmRSS")));
                rig.s().Tap(ExcX, ExcY); // back to the calculator
                std::this_thread::sleep_for(300ms);
                cpuMs[p + "later_exchanger_switch"].push_back(
                    cpuOver(rig.velmo, [&] { rig.s().Tap(ExcX, ExcY); }));
                rig.Close();
            }
        }
    }
    for (const auto& [name, values] : kb)
        state.counters[name + "_rss_kb"] = Median(values);
    for (const auto& [name, values] : cpuMs)
        state.counters[name + "_velmo_cpu_ms"] = Median(values);
    const double xcalc = Median(kb["xcalc"]);
    for (const Build& b : builds) {
        state.counters[b.prefix + "calculator_rss_per_xcalc"] =
            xcalc > 0 ? Median(kb[b.prefix + "velmo_calculator"]) / xcalc : 0.0;
        state.counters[b.prefix + "exchanger_rss_per_xcalc"] =
            xcalc > 0 ? Median(kb[b.prefix + "velmo_exchanger"]) / xcalc : 0.0;
    }
}
BENCHMARK(BM_MemoryBesideXcalc)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
