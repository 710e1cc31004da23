/*
 * Reads a numbered rates file beside the settings file, plans an update of the currency table from
 * it, and renames the file as refused when there is no plan. Deleting the file is what claims the
 * rates, so nothing is applied until that succeeds. While the settings window is open the sheet is
 * kept, and it is put into the table once the window closes.
 */
#include "shell/rate_handover.h"

#include "app/settings_location.h"
#include "shell/velmo_app.h"

#include "common/directory_part.h"
#include "currency/reference_rates.h"

#include <optional>
#include <string>

namespace {

bool WaitingForSettings = false;
std::optional<rates::RateSheet> WaitingRates;

std::optional<std::string> ReadHandOverFile(const std::u16string& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    DWORD size = GetFileSize(file, nullptr);
    std::optional<std::string> text;
    if (size != INVALID_FILE_SIZE && size <= rates::LargestHandOver) {
        std::string bytes(size, '\0');
        DWORD read = 0;
        // A short read counts as no text, so a half-read sheet is never planned.
        if (ReadFile(file, bytes.data(), size, &read, nullptr) && read == size)
            text = std::move(bytes);
    }
    CloseHandle(file);
    return text;
}

// The exchanger is refreshed before its display is prepared, so that the repaint works from the
// new rates.
void PutIntoTable(HWND hwnd, const rates::UpdatePlan& plan) {
    rates::ApplyUpdate(plan, App.Settings);
    App.Exchange.Refresh();
    App.Panel.PrepareExchangerDisplay();
    InvalidateRect(hwnd, nullptr, FALSE);
}

} // namespace

void TakeHandedRates(HWND hwnd, std::uint32_t number) {
    const std::u16string folder = DirectoryPart(SettingsFilePath());
    const std::u16string path = folder + rates::HandOverFileName(number);
    std::optional<std::string> text = ReadHandOverFile(path);
    if (!text)
        return;
    std::optional<rates::RateSheet> sheet = rates::ReadHandOver(*text);
    rates::PlanResult planned;
    if (sheet)
        planned = rates::PlanUpdate(App.Settings, *sheet);
    if (!planned.plan) {
        // Said back by the file's new name; the table stays as it is.
        MoveFileW(path.c_str(), (folder + rates::RefusedHandOverFileName(number)).c_str());
        return;
    }
    if (!DeleteFileW(path.c_str()))
        return;
    if (WaitingForSettings) {
        // A later hand-over replaces one still waiting.
        WaitingRates = std::move(sheet);
        return;
    }
    PutIntoTable(hwnd, *planned.plan);
}

void SetRatesWaitForSettings(HWND hwnd, bool wait) {
    WaitingForSettings = wait;
    if (wait || !WaitingRates)
        return;
    // Planned again, as the settings window may have changed the table since the rates came.
    rates::PlanResult planned = rates::PlanUpdate(App.Settings, *WaitingRates);
    WaitingRates.reset();
    if (planned.plan)
        PutIntoTable(hwnd, *planned.plan);
}
