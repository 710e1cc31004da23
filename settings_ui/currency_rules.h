#pragma once
// What the settings pages allow on the currency table: which rows can be
// deleted or edited, when a rate can be typed, when the editor's record is
// complete, and how the chosen currencies follow a deleted row.

#include <string_view>

#include "currency/app_settings.h"

// Whether the rate field of a chosen row is shown: only an ordinary row that
// is not the base currency has a rate typed on the tax page; the others show
// their rate painted, read-only.
bool RateFieldShown(const AppSettings& settings, int row);

enum class DeleteVerdict {
    Allowed,
    EuroRow, // the pivot of the EC rows
    BaseRow, // the base currency
    NoRow,   // nothing in the table by that index
};
DeleteVerdict DeleteVerdictFor(const AppSettings& settings, int row);

// The base currency is the only row the editor may not change.
bool EditAllowed(const AppSettings& settings, int row);

// Removes the row. A chosen currency on that row becomes the base currency;
// one on a later row keeps naming its own currency, which has moved up a place.
void DeleteCurrencyRow(AppSettings& settings, int row);

// The editor's rate as the standard library reads wide text (wcstod): the
// longest leading number, 0 when the text does not start with one.
double EditorRate(std::u16string_view text);

// Whether the editor's fields make a record: country, currency name and symbol
// given, and a rate other than 0. A rate the settings file would write as zero
// (below 0.0000005) or one without a finite value counts as 0, since the row
// would come back from the file with a rate no conversion can divide by.
bool EditorFieldsComplete(std::u16string_view country, std::u16string_view currency,
                          std::u16string_view symbol, double rate);
