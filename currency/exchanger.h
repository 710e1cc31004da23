#pragma once
// The two-line currency exchanger: line FromIndex is typed into, the other
// line shows that amount converted into its currency. Line 0 is in the
// currency of IndexCurrency1, line 1 in that of IndexCurrency2.

#include <cstdint>
#include <string>

#include "currency/app_settings.h"
#include "engine/display_number.h"

struct Exchanger {
    // Both amounts 0, typing into line 1; converts with the table of settings,
    // which must outlive the exchanger.
    explicit Exchanger(const AppSettings& settings);
    Exchanger(const AppSettings&&) = delete;

    const AppSettings* Settings;
    DisplayNumber Amounts[2];   // line 0 and line 1
    std::int32_t FromIndex = 1; // the source line, 0 or 1; the other is the target

    // The line typed into: FromIndex, where any value but 0 means line 1.
    int SourceLine() const { return FromIndex == 0 ? 0 : 1; }
    int TargetLine() const { return 1 - SourceLine(); }

    // Backspace, clear, '.' and the digits on the source amount; false when
    // refused or not a key of the exchanger. A digit is refused when the
    // amount would get a third decimal, a thirteenth digit, or a converted
    // amount too long for the display.
    bool PressKey(std::int32_t key);
    // The target becomes the source converted, rounded to the target
    // currency's decimals; false when that is too long for the display.
    bool Convert();
    // The source becomes n (0 when n carries Error), then Convert().
    bool SetSource(const DisplayNumber& n);
    // A copy of the source or the target amount; 0 and false when it carries Error.
    bool GetSource(DisplayNumber& out) const;
    bool GetTarget(DisplayNumber& out) const;
    // What the lines show: "Too Long" for an amount with Error, else its SignedText.
    std::u16string SourceText() const;
    std::u16string TargetText() const;
    // Drops a source amount with Error, then Convert(); called before every
    // redraw so a change of line, currency or rate shows at once.
    bool Refresh();

    DisplayNumber& Source() { return Amounts[SourceLine()]; }
    const DisplayNumber& Source() const { return Amounts[SourceLine()]; }
    DisplayNumber& Target() { return Amounts[TargetLine()]; }
    const DisplayNumber& Target() const { return Amounts[TargetLine()]; }

private:
    // source converted into the target currency, into out; false on Error.
    bool ConvertInto(const DisplayNumber& source, DisplayNumber& out) const;
};
