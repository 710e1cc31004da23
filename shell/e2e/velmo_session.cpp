/*
 * Runs a real calculator process on a test device, works it with the stylus and reads back what it
 * shows and saves. Open comes first, since the other calls need the device and the program's
 * folder; WriteSettings belongs before Start, and ReadSettings after the program has saved. Start
 * remembers the process in pid_, which WaitExit clears and the destructor ends if it still runs.
 * Stylus calls take points of the calculator window and add its current screen corner. The program
 * draws and answers in its own time, so results are polled until they appear or a limit runs out.
 */
#include "velmo_session.h"

#include "display/display_panel.h"
#include "display/skin_tables.h"
#include "platform/dialogs/dialog_units.h"
#include "platform/resources/bmp.h"
#include "platform/windows.h"
#include "storage/settings_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <signal.h>
#include <span>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace velmo_e2e {

namespace fs = std::filesystem;

// A missing, short or unsupported file gives nothing. Only 24 and 32 bits per pixel are read, and
// either row order in the file comes out top row first.
std::optional<Bitmap> LoadArtwork(int id) {
    std::ifstream in(std::string(VELMO_ARTWORK_DIR) + "/" + std::to_string(id) + ".bmp",
                     std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
    // Little-endian, built byte by byte. The index is not checked, so it may be called only after
    // the test for 54 bytes below.
    auto u32 = [&](std::size_t at) {
        return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 |
               std::uint32_t(b[at + 2]) << 16 | std::uint32_t(b[at + 3]) << 24;
    };
    // A file that could not be opened leaves the vector empty and ends here; the size is tested
    // before any byte is touched.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M')
        return std::nullopt;
    std::uint32_t offset = u32(10);
    int width = int(u32(18));
    int height = int(std::int32_t(u32(22)));
    int bits = b[28] | b[29] << 8;
    if (bits != 24 && bits != 32)
        return std::nullopt;
    // A positive height means that the file stores the bottom row first, a negative one the top
    // row first.
    bool bottomUp = height > 0;
    if (height < 0)
        height = -height;
    int bytesPerPixel = bits / 8;
    // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits take 15 bytes, and (15 + 3)
    // rounded down to a multiple of 4 gives 16.
    std::size_t stride = (std::size_t(width) * bytesPerPixel + 3) & ~std::size_t(3);
    if (b.size() < offset + stride * height)
        return std::nullopt;
    Bitmap bmp;
    bmp.width = width;
    bmp.height = height;
    bmp.pixels.resize(std::size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        std::size_t row = offset + stride * std::size_t(bottomUp ? height - 1 - y : y);
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = &b[row + std::size_t(x) * bytesPerPixel];
            // The file holds blue, green, red; the fourth byte of a 32-bit pixel is dropped, so
            // the top byte stays 0.
            bmp.pixels[std::size_t(y) * width + x] =
                std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
        }
    }
    return bmp;
}

bool VelmoSession::Open(std::string* error) {
    return Open(error, {});
}

// False means that the device did not start. The folder and copy calls here report failure by
// throwing, unlike CopyProgram.
bool VelmoSession::Open(std::string* error, const automation::DeviceStartOptions& options) {
    device_ = automation::TestDevice::Start(options, error);
    if (!device_)
        return false;
    programDir_ = device_->folder() + "/program";
    fs::create_directories(programDir_);
    fs::copy_file(VELMO_EXECUTABLE, programDir_ + "/Velmo", fs::copy_options::overwrite_existing);
    return true;
}

// A file already there under that name is replaced. The error code overload turns a failed copy
// into false instead of an exception.
bool VelmoSession::CopyProgram(const std::string& from, const std::string& name) {
    std::error_code failed;
    fs::copy_file(from, programDir_ + "/" + name, fs::copy_options::overwrite_existing, failed);
    return !failed;
}

VelmoSession::~VelmoSession() {
    // The test matters: kill with -1, the value for no process, would signal every process the
    // test may reach. The program is ended and reaped before its device stops.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    if (device_)
        device_->Stop();
}

static std::u16string U16(const std::string& s) {
    return automation::Widen(s);
}

bool VelmoSession::WriteSettings(SavedState& state) {
    return SaveSettingsFile(state.settings, state.exchanger, state.exchangerMode, state.engine,
                            U16(settingsPath()));
}

bool VelmoSession::ReadSettings(SavedState& state) {
    // Without a file the caller's state is left as it was.
    if (!SettingsFileExists())
        return false;
    LoadSettingsFile(state.settings, state.exchanger, state.exchangerMode, state.engine,
                     U16(settingsPath()));
    return true;
}

bool VelmoSession::SettingsFileExists() const {
    return fs::exists(settingsPath());
}

// Leaves pid_ alone: the destructor does not end a copy started this way, so the caller has to see
// it out, with WaitExit for example.
pid_t VelmoSession::Spawn() {
    return device_->Spawn(programDir_ + "/Velmo");
}

pid_t VelmoSession::SpawnProgram(const std::string& name) {
    return device_->Spawn(programDir_ + "/" + name);
}

bool VelmoSession::Start() {
    // Kept before the wait, so that the destructor ends the process even if its window never
    // showed.
    pid_ = Spawn();
    return device().WaitWindow(u"VELMO_CALCULATOR", u"Velmo", automation::WindowState::Visible,
                               std::chrono::milliseconds(5000));
}

int VelmoSession::WaitExit(pid_t pid, std::chrono::milliseconds timeout) {
    const std::optional<int> status = velmo_testing::WaitForExit(pid, timeout);
    if (!status)
        return -1;
    // The process has ended, so its number is forgotten; the destructor would otherwise signal it
    // and wait for it again.
    if (pid == pid_)
        pid_ = -1;
    return velmo_testing::ExitCode(*status);
}

std::optional<POINT> SettingsPageOrigin(const automation::Picture& screen) {
    constexpr std::uint32_t TitleBlue = 0x0000FF;
    // The rule's two-pixel pen covers page rows 17 and 18 from x 3; no other
    // blue run below the navigation bar is 200 pixels long.
    for (int y = 26; y < screen.height; ++y) {
        int run = 0;
        for (int x = 0; x < screen.width; ++x) {
            run = screen.At(x, y) == TitleBlue ? run + 1 : 0;
            // At the 200th pixel x is 199 past the start of the run, and the rule starts 3 into
            // the page. A run from x 3 on row 43 is noticed at x 202 and gives the origin (0, 26).
            // Scanning downwards meets the upper of the two rows first, hence 17.
            if (run == 200)
                return POINT{x - 199 - 3, y - 17};
        }
    }
    return std::nullopt;
}

// The height test passes over lower dialogs with the same class and caption.
std::optional<automation::WindowEntry> VelmoSession::SettingsWindow() {
    for (const automation::WindowEntry& w : device().Windows())
        if (w.className == u"Dialog" && w.title == u"Velmo" && w.visible &&
            w.rect.bottom - w.rect.top > 200)
            return w;
    return std::nullopt;
}

std::optional<POINT> VelmoSession::WaitSettingsPage() {
    std::optional<POINT> origin;
    velmo_testing::WaitUntil(
        [&] {
            // No picture is searched before the window exists, so a blue run on an earlier screen
            // cannot be taken for the page's rule.
            if (!SettingsWindow())
                return false;
            if (auto shot = device().Screenshot())
                origin = SettingsPageOrigin(*shot);
            return origin.has_value();
        },
        std::chrono::seconds(5), std::chrono::milliseconds(1));
    return origin;
}

bool VelmoSession::ConfirmSettings() {
    constexpr int OkX = 225, OkY = 13; // the navigation bar's ok
    const auto inFront = [&] {
        auto w = SettingsWindow();
        return w && w->foreground;
    };
    // The tap goes to a point of the screen, not to a window, so the settings window has to be in
    // front to receive it.
    if (!velmo_testing::WaitUntil(inFront, std::chrono::seconds(5), std::chrono::milliseconds(1)))
        return false;
    device().Tap(OkX, OkY);
    return velmo_testing::WaitUntil([&] { return !SettingsWindow(); }, std::chrono::seconds(10),
                                    std::chrono::milliseconds(1));
}

bool VelmoSession::WaitAboutIcon(POINT page) {
    std::ifstream in(std::string(VELMO_ARTWORK_DIR) + "/101-32.bmp", std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    std::optional<ce::Picture> icon = ce::DecodeBmp(std::span(bytes.data(), bytes.size()));
    // Without alpha there is no telling which pixels must match the screen.
    if (!icon || icon->alpha.empty())
        return false;
    const ce::DialogBaseUnits base = ce::BaseUnitsOfFont(u"Tahoma", 8);
    // 22 and 24 are dialog units; their size in pixels follows from the dialog font, so they are
    // converted with that font's base units.
    const POINT at{page.x + ce::DialogUnitsToPixelsX(22, base),
                   page.y + ce::DialogUnitsToPixelsY(24, base)};
    // Carries the verdict out of the callback, since ScreenWhen returns a picture whether or not
    // the icon was found.
    bool shown = false;
    ScreenWhen([&](const automation::Picture& screen) {
        int opaque = 0, same = 0;
        for (int y = 0; y < icon->height; ++y)
            for (int x = 0; x < icon->width; ++x) {
                const std::size_t i = std::size_t(y) * icon->width + x;
                // Partly transparent pixels are mixed with the page behind them and have no fixed
                // colour to compare.
                if (icon->alpha[i] != 255)
                    continue;
                ++opaque;
                same += screen.At(at.x + x, at.y + y) == (icon->pixels[i] & 0xFFFFFF);
            }
        // The minimum keeps an icon with few or no opaque pixels from passing: 0 matches out of 0
        // would count as equal.
        return shown = opaque > 100 && same == opaque;
    });
    return shown;
}

// For the copy begun by Start. A timeout (-1) and an exit code other than 0 both give false.
bool VelmoSession::WaitGone(std::chrono::milliseconds timeout) {
    return WaitExit(pid_, timeout) == 0;
}

std::optional<automation::WindowEntry>
VelmoSession::WindowOfClass(const std::u16string& className) {
    for (const automation::WindowEntry& w : device().Windows())
        if (w.className == className && w.visible)
            return w;
    return std::nullopt;
}

// Unlike WindowOfClass, this finds the window while it is hidden too.
std::optional<automation::WindowEntry> VelmoSession::Calculator() {
    for (const automation::WindowEntry& w : device().Windows())
        if (w.className == u"VELMO_CALCULATOR")
            return w;
    return std::nullopt;
}

RECT VelmoSession::CalculatorRect() {
    auto w = Calculator();
    // With no window the corner is (0, 0), so window points are then used as screen points.
    return w ? w->rect : RECT{0, 0, 0, 0};
}

void VelmoSession::Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The rectangle is read anew for each call, as the window may have moved. A press and a later move
// can thus start from different corners, which is why DragBy works from one rectangle.
void VelmoSession::Tap(int x, int y) {
    RECT r = CalculatorRect();
    device().Tap(r.left + x, r.top + y);
}

void VelmoSession::Press(int x, int y) {
    RECT r = CalculatorRect();
    device().Press(r.left + x, r.top + y);
}

void VelmoSession::Move(int x, int y) {
    RECT r = CalculatorRect();
    device().Move(r.left + x, r.top + y);
}

void VelmoSession::Release(int x, int y) {
    RECT r = CalculatorRect();
    device().Release(r.left + x, r.top + y);
}

void VelmoSession::TapKey(int index, bool large) {
    const SkinTableEntry& e = (large ? LargeSkinDefinition : SmallSkinDefinition).buttons[index];
    // The table may hold negative sizes, and only their magnitude counts: x 10 with w -21 is
    // tapped at 20. The index is not checked.
    int w = e.w < 0 ? -e.w : e.w;
    int h = e.h < 0 ? -e.h : e.h;
    Tap(e.x + w / 2, e.y + h / 2);
}

automation::Picture VelmoSession::Screen() {
    // Two new frames, not one: the first may be one the program drew before
    // it read what it was given. A timer's frame (the exchanger's arrow) comes
    // only once the program has nothing else to do.
    constexpr int QuietReads = 10;
    std::optional<automation::Picture> last;
    std::uint64_t first = 0;
    int quiet = 0;
    velmo_testing::WaitUntil(
        [&] {
            std::optional<automation::Picture> shot = device().Screenshot();
            if (!shot)
                return false;
            // The first read only sets the mark. If it saw frame 7, reads of 8, 9 and 9 finish the
            // wait: the last brought nothing new and 9 is two past 7. If the count stays at 7, the
            // tenth repeat finishes it.
            if (!last) {
                first = shot->frame;
                last = std::move(shot);
                return false;
            }
            const bool same = shot->frame == last->frame;
            last = std::move(shot);
            quiet = same ? quiet + 1 : 0;
            return (same && last->frame >= first + 2) || quiet >= QuietReads;
        },
        std::chrono::seconds(3), std::chrono::milliseconds(10));
    // After three seconds the newest picture is returned even if drawing goes on; it is empty if
    // no screenshot succeeded.
    return last ? *last : automation::Picture{};
}

POINT VelmoSession::DragBy(int x, int y, int dx, int dy, bool moves) {
    // All points of the drag are reckoned from this first rectangle, because the window moves
    // under the pen meanwhile.
    const RECT r = CalculatorRect();
    // A move at once: the window of the press hears it whether or not the
    // program has taken the stylus yet.
    device().Press(r.left + x, r.top + y);
    device().Move(r.left + x + dx, r.top + y + dy);
    // The window follows at the program's next drag step (every 100 ms): one
    // that is not to move is watched over two steps for a move all the same,
    // once the program has had the press.
    if (!moves)
        WaitDrawn();
    // With moves false this normally runs its full 200 ms; an unwanted move ends it early and
    // shows in the returned corner.
    velmo_testing::WaitUntil(
        [&] {
            const RECT now = CalculatorRect();
            return now.left != r.left || now.top != r.top;
        },
        moves ? std::chrono::milliseconds(3000) : std::chrono::milliseconds(200));
    device().Release(r.left + x + dx, r.top + y + dy);
    WaitDrawn();
    const RECT after = CalculatorRect();
    return POINT{after.left, after.top};
}

automation::Picture
VelmoSession::ScreenWhen(const std::function<bool(const automation::Picture&)>& ready) {
    automation::Picture last;
    // 150 tries with 20 ms between them make about three seconds, plus the time of the
    // screenshots. The caller cannot tell from the picture alone that ready ever agreed.
    for (int i = 0; i < 150; ++i) {
        auto shot = device().Screenshot();
        if (shot) {
            last = *shot;
            if (ready(last))
                break;
        }
        Sleep(20);
    }
    return last;
}

// After a timeout the last rectangle comes back, so callers still have to compare the width.
RECT VelmoSession::RectWhenWidth(int width) {
    RECT r{};
    velmo_testing::WaitUntil(
        [&] {
            r = CalculatorRect();
            return r.right - r.left == width;
        },
        std::chrono::seconds(3));
    return r;
}

// The picture is older than the rectangle read here; the window must not have moved in between.
std::uint32_t VelmoSession::Pixel(const automation::Picture& screen, int x, int y) {
    RECT r = CalculatorRect();
    return screen.At(r.left + x, r.top + y);
}

bool VelmoSession::LongPressMenu(int x, int y, int item) {
    Press(x, y);
    std::optional<automation::WindowEntry> menu;
    bool opened =
        device().WaitWindow(u"ce_PopupMenu", std::nullopt, automation::WindowState::Visible,
                            std::chrono::milliseconds(3000), &menu);
    // The pen is lifted here as well, so that a failed try does not leave it down for the next
    // gesture.
    if (!opened || !menu) {
        Release(x, y);
        return false;
    }
    // The pen that opened the menu comes up first; that is no choice. The menu
    // holds the stylus from before it shows, so the up reaches it.
    Release(x, y);
    // Two rows of equal height inside a one-pixel frame.
    const RECT& m = menu->rect;
    // A menu from 100 to 142 has rows of (42 - 2) / 2 = 20, so item 1 is tapped at 100 + 1 + 20 +
    // 10 = 131.
    int rowHeight = (m.bottom - m.top - 2) / 2;
    int tapY = m.top + 1 + rowHeight * item + rowHeight / 2;
    device().Tap((m.left + m.right) / 2, tapY);
    return device().WaitWindow(u"ce_PopupMenu", std::nullopt, automation::WindowState::Gone,
                               std::chrono::milliseconds(3000));
}

std::u16string VelmoSession::WaitClipboard(const std::u16string& text) {
    std::u16string last;
    velmo_testing::WaitUntil(
        [&] {
            // A clipboard that gives no text counts as empty.
            last = device().GetClipboard().value_or(u"");
            return last == text;
        },
        std::chrono::seconds(2), std::chrono::milliseconds(20));
    return last;
}

// Expects the exchanger to be off, as its key toggles the mode. The clipboard is filled with
// another text before the copy, so an older 456 cannot pass for the new one.
std::optional<POINT> VelmoSession::LeaveWorkOnScreen() {
    constexpr int Key4 = 4, Key5 = 5, Key6 = 6, KeyClear = 18, KeyExc = 31;
    const RECT start = CalculatorRect();
    // Moved by the face beside the keypad.
    const POINT moved = DragBy(155, 120, -30, 20);
    // The window must have moved by exactly the drag; one held back on the way gives nothing.
    if (moved.x != start.left - 30 || moved.y != start.top + 20)
        return std::nullopt;
    // (The line taken over shows its converted 0.00, which takes no more
    // digits until cleared.)
    TapKey(KeyExc);
    // A short tap on the upper line makes it the source, so the digits go there.
    Tap(100, 30);
    for (int key : {KeyClear, Key4, Key5, Key6})
        TapKey(key);
    // Copied, the source line shows that the taps have all been taken.
    if (!device().SetClipboard(u"nothing") || !LongPressMenu(100, 30, 0) ||
        WaitClipboard(u"456") != u"456")
        return std::nullopt;
    // The corner after the drag, for SavedWorkDiffers to compare with the saved one.
    return moved;
}

std::string VelmoSession::SavedWorkDiffers(POINT place) {
    SavedState saved;
    if (!ReadSettings(saved))
        return "no settings file";
    std::string wrong;
    // Collects every difference instead of stopping at the first, joined by "; ".
    auto check = [&wrong](bool same, const std::string& what) {
        if (!same)
            wrong += (wrong.empty() ? "" : "; ") + what;
    };
    check(saved.exchangerMode, "the exchanger mode is off");
    check(saved.exchanger.FromIndex == 0,
          "the source line is " + std::to_string(saved.exchanger.FromIndex));
    check(saved.exchanger.Amounts[0].SignedText() == u"456",
          "the number is " + automation::Narrow(saved.exchanger.Amounts[0].SignedText()));
    check(saved.settings.Left == place.x && saved.settings.Top == place.y,
          "the window is at " + std::to_string(saved.settings.Left) + "," +
              std::to_string(saved.settings.Top));
    return wrong;
}

std::vector<std::uint32_t> RenderAmount(const std::u16string& text, const RECT& area,
                                        std::uint32_t background, std::uint32_t colour) {
    // Both bounds belong to the area: 44 to 151 is 108 pixels wide, 41 to 58 is 18 high.
    int w = area.right - area.left + 1, h = area.bottom - area.top + 1;
    HDC dc = CreateCompatibleDC(nullptr);
    // The area is drawn at its own window coordinates, so it has to lie within these 160 by 220
    // pixels.
    HBITMAP bitmap = CreateBitmap(160, 220, 1, 32, nullptr);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HBRUSH brush = CreateSolidBrush(ce::FromPixel(background));
    // FillRect leaves out the right and bottom edges, hence one more on each.
    RECT fill{area.left, area.top, area.right + 1, area.bottom + 1};
    FillRect(dc, &fill, brush);
    DeleteObject(brush);
    HFONT font = CreateDisplayFont(u"Tahoma", 12, 700);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ce::FromPixel(colour));
    RECT r = fill;
    DrawText(dc, text.c_str(), -1, &r, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels.push_back(ce::ToPixel(GetPixel(dc, area.left + x, area.top + y)));
    // The old objects go back first: GDI objects must not be deleted while a device context still
    // has them selected.
    SelectObject(dc, oldFont);
    DeleteObject(font);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixels;
}

// The order is that of RenderAmount, so the two results can be compared directly. Each pixel looks
// the window up again, so it must stay in place throughout.
std::vector<std::uint32_t> VelmoSession::Area(const automation::Picture& screen, const RECT& area) {
    std::vector<std::uint32_t> pixels;
    for (int y = area.top; y <= area.bottom; ++y)
        for (int x = area.left; x <= area.right; ++x)
            pixels.push_back(Pixel(screen, x, y));
    return pixels;
}

} // namespace velmo_e2e
