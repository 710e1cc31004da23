#pragma once
// The real Velmo program on a headless device of its own: each test gets a
// device in a temporary folder and a copy of the program in a folder inside
// it, so the settings file the program writes beside itself is the test's.

#include "common/testing/wait.h"
#include "device/automation/automation.h"

#include "currency/app_settings.h"
#include "currency/exchanger.h"
#include "engine/calculator_engine.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmo_e2e {

// A 24-bit BMP as the painter writes it, top row first, 0x00RRGGBB.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};
std::optional<Bitmap> LoadArtwork(int id);

// What the settings file holds, to write before a start and read after a close.
struct SavedState {
    AppSettings settings;
    CalculatorEngine engine{settings.TaxRate};
    Exchanger exchanger{settings};
    bool exchangerMode = false;
};

// Where the settings window's visible page starts on the screen: found by the
// blue rule under the page's title, which every page paints from (4, 18).
std::optional<POINT> SettingsPageOrigin(const automation::Picture& screen);

// The colours of the exchanger's two lines on the large skin with the first
// colour scheme: the source line and the other one.
struct Line {
    std::uint32_t amountBack, amountText, symbolBack, symbolText;
};
constexpr Line SourceLine{0x3D97C1, 0xFFFFFF, 0x000000, 0xFFFF99};
constexpr Line OtherLine{0xBFDFCA, 0x000000, 0xFFFF00, 0x000000};
// Line 1's amount area on the large skin (inclusive bounds).
constexpr RECT LargeLineOneAmount{44, 41, 151, 58};

// An amount as the large skin's exchanger draws it into a line's amount area
// (inclusive bounds), rendered here by the same text drawing, row by row.
std::vector<std::uint32_t> RenderAmount(const std::u16string& text, const RECT& area,
                                        std::uint32_t background, std::uint32_t colour);

class VelmoSession {
public:
    // A device, and the program's folder in it (not started yet).
    bool Open(std::string* error);
    // The same on a device started with these options (a desktop window, say).
    bool Open(std::string* error, const automation::DeviceStartOptions& options);
    ~VelmoSession();

    const std::string& programDir() const { return programDir_; }
    // Puts another program beside Velmo (the launcher, say) under that name.
    bool CopyProgram(const std::string& from, const std::string& name);
    std::string settingsPath() const { return programDir_ + "/calcSettings.dat"; }
    automation::Session& device() { return device_->session(); }
    pid_t devicePid() const { return device_->pid(); }
    automation::TestDevice& testDevice() { return *device_; }

    bool WriteSettings(SavedState& state);
    bool ReadSettings(SavedState& state);
    bool SettingsFileExists() const;

    // Starts a copy of Velmo; true once its window is shown.
    bool Start();
    pid_t Spawn();
    // Starts another program of the folder (see CopyProgram); its pid.
    pid_t SpawnProgram(const std::string& name);
    // The exit code of a started copy, waiting at most the timeout; -1 if it
    // did not end.
    int WaitExit(pid_t pid, std::chrono::milliseconds timeout);
    bool WaitGone(std::chrono::milliseconds timeout);

    std::optional<automation::WindowEntry> Calculator();
    std::optional<automation::WindowEntry> WindowOfClass(const std::u16string& className);
    RECT CalculatorRect();

    // The stylus at a point of the calculator window.
    void Tap(int x, int y);
    void Press(int x, int y);
    void Move(int x, int y);
    void Release(int x, int y);
    // A key of the attached skin by its table index, tapped at its centre.
    void TapKey(int index, bool large = true);
    void Sleep(int ms);

    // The screen once the program has drawn what it was given: the device
    // counts the frames it composes, and the screen is taken when two new
    // frames have come since asking and a read brings none after them, or
    // when ten reads in a row bring none (nothing is being drawn).
    automation::Picture Screen();
    // The same, for a test that needs only that the program has done drawing.
    void WaitDrawn() { Screen(); }
    // Presses the pen on a window point, moves it by (dx, dy) and lifts it
    // once the window has followed (when `moves`), or once it has stayed for
    // two drag steps; the window's new top-left corner.
    POINT DragBy(int x, int y, int dx, int dy, bool moves = true);
    // The screen once ready says it shows what the test waits for (the
    // program draws on its own time), or the last one after a few seconds.
    automation::Picture ScreenWhen(const std::function<bool(const automation::Picture&)>& ready);
    // The calculator's rectangle once it is as wide as width, or as it is after
    // a few seconds.
    RECT RectWhenWidth(int width);
    // The screen's pixel at a point of the calculator window.
    std::uint32_t Pixel(const automation::Picture& screen, int x, int y);
    // The pixels of an area of the calculator window (inclusive bounds), row by row.
    std::vector<std::uint32_t> Area(const automation::Picture& screen, const RECT& area);

    // Holds the pen on a window point until the menu opens, and chooses its
    // item (0 "&Copy", 1 "&Paste"). False when no menu opened.
    bool LongPressMenu(int x, int y, int item);

    // The clipboard once it holds the text (the program writes it after the
    // menu has gone), or what it held when the wait ran out.
    std::u16string WaitClipboard(const std::u16string& text);

    // The open settings window: the full-screen dialog captioned "Velmo".
    std::optional<automation::WindowEntry> SettingsWindow();
    // Waits for the settings window to show one of its pages; that page's
    // origin on the screen, or nothing after a few seconds.
    std::optional<POINT> WaitSettingsPage();
    // Taps the navigation bar's ok of the settings window once it is in front
    // and waits for the window to go.
    bool ConfirmSettings();
    // Waits for the About page at that origin to show the program's icon,
    // every opaque pixel of it where the page puts it.
    bool WaitAboutIcon(POINT page);

    // What a person leaves on the calculator before a fault: the window moved
    // by its face, the exchanger on with its upper line the source and 456
    // typed into it. The window's place, or nothing when it could not be done.
    std::optional<POINT> LeaveWorkOnScreen();
    // How the settings file differs from that work, field by field (empty:
    // it holds all of it).
    std::string SavedWorkDiffers(POINT place);

    pid_t pid() const { return pid_; }

private:
    std::unique_ptr<automation::TestDevice> device_;
    std::string programDir_;
    pid_t pid_ = -1;
};

} // namespace velmo_e2e
