/*
 * Turns the tax page's three texts into stored numbers, each read on its own, so one that holds no
 * number does not hold back the others.
 */
#include "settings_ui/tax_page_store.h"

#include "settings_ui/rate_text.h"

static void StoreRate(AppSettings& settings, int row, std::u16string_view text) {
    // IsRow comes first: an index outside the table must not reach Rows.
    if (!settings.IsRow(row) || settings.Currencies.Rows[row].IsEC != 0)
        return;
    ReadFieldNumber(text.substr(0, TaxPageFieldChars), settings.Currencies.Rows[row].Rate);
}

void StoreTaxPage(AppSettings& settings, std::u16string_view taxText, std::u16string_view rate1Text,
                  std::u16string_view rate2Text) {
    ReadFieldNumber(taxText.substr(0, TaxPageFieldChars), settings.TaxRate);
    StoreRate(settings, settings.IndexCurrency1, rate1Text);
    StoreRate(settings, settings.IndexCurrency2, rate2Text);
}
