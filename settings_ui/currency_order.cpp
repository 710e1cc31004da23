/*
 * Orders two currency records by one chosen column, giving a three-way result that the list's sort
 * callback passes straight on.
 */
#include "settings_ui/currency_order.h"

#include "platform/windows.h"

int CompareCurrencyRows(const CurrencyRecord* a, const CurrencyRecord* b, int column) {
    if (a == nullptr || b == nullptr)
        return 0;
    switch (column) {
    case SortByCountry:
        return lstrcmpiW(a->Country, b->Country);
    case SortByCurrency:
        return lstrcmpiW(a->Currency, b->Currency);
    case SortBySymbol:
        return lstrcmpiW(a->Symbol, b->Symbol);
    case SortByRate:
        // Compared, not subtracted: a difference of 0.3 would become 0 as an int.
        if (a->Rate > b->Rate)
            return 1;
        if (a->Rate < b->Rate)
            return -1;
        return 0;
    }
    return 0;
}
