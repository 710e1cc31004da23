/*
 * Answers the settings pages' questions about the currency table from the row indices in
 * AppSettings, and deletes rows. Row functions test IsRow before they index or compare, so an
 * index outside the table gives null, false, NoRow or no change. The editor's text goes through
 * EditorRate first, and its result into EditorFieldsComplete.
 */
#include "settings_ui/currency_rules.h"

#include <cmath>
#include <string>

#include "platform/windows.h"
#include "storage/settings_format.h"

int ChosenRow(const AppSettings& settings, int line) {
    return line == 0 ? settings.IndexCurrency1 : settings.IndexCurrency2;
}

const CurrencyRecord* ChosenRecord(const AppSettings& settings, int line) {
    const int row = ChosenRow(settings, line);
    return settings.IsRow(row) ? &settings.Currencies.Rows[row] : nullptr;
}

bool RateFieldShown(const AppSettings& settings, int row) {
    return settings.IsRow(row) && settings.Currencies.Rows[row].IsEC == 0 &&
           row != settings.DollarIndex;
}

DeleteVerdict DeleteVerdictFor(const AppSettings& settings, int row) {
    if (!settings.IsRow(row))
        return DeleteVerdict::NoRow;
    // Tested before the base currency, so a row that is both reports EuroRow.
    if (row == settings.EuroIndex)
        return DeleteVerdict::EuroRow;
    if (row == settings.DollarIndex)
        return DeleteVerdict::BaseRow;
    return DeleteVerdict::Allowed;
}

bool EditAllowed(const AppSettings& settings, int row) {
    return settings.IsRow(row) && row != settings.DollarIndex;
}

static std::int32_t FollowDeletion(const AppSettings& settings, std::int32_t chosen, int row) {
    if (chosen == row)
        return settings.DollarIndex;
    // Later rows move up one place: with row 5 deleted, 8 becomes 7 while 3 stays.
    if (chosen > row)
        return chosen - 1;
    return chosen;
}

void DeleteCurrencyRow(AppSettings& settings, int row) {
    if (!settings.IsRow(row))
        return;
    // Both choices are worked out from the indices as they stand before Remove shifts the rows.
    settings.IndexCurrency1 = FollowDeletion(settings, settings.IndexCurrency1, row);
    settings.IndexCurrency2 = FollowDeletion(settings, settings.IndexCurrency2, row);
    settings.Remove(row);
}

double EditorRate(std::u16string_view text) {
    // A view need not end in a null, which wcstod needs to know where to stop.
    const std::u16string terminated(text);
    return wcstod(terminated.c_str(), nullptr);
}

static bool WrittenAsZero(double rate) {
    // Judges the written text, not the number: a tiny nonzero rate whose digits all come out as 0
    // counts as zero.
    for (char16_t c : settings_format::FormatDouble(rate)) {
        if (c >= u'1' && c <= u'9')
            return false;
    }
    return true;
}

bool EditorFieldsComplete(std::u16string_view country, std::u16string_view currency,
                          std::u16string_view symbol, double rate) {
    if (country.empty() || currency.empty() || symbol.empty())
        return false;
    return std::isfinite(rate) && !WrittenAsZero(rate);
}
