/*
 * Keeps the target line in step with the source line: an edit of the source is followed by a
 * conversion with the rates and chosen rows the settings hold at that moment. Digits are tried on
 * copies and kept only when the converted amount fits. The other edits stand even when it does
 * not; the target then carries Error and reads "Too Long".
 */
#include "currency/exchanger.h"

#include "engine/calculator_engine.h"

namespace {

constexpr std::u16string_view TooLong = u"Too Long";
// Decimals of a target whose row is missing from the table.
constexpr int FallbackDecimals = 2;

} // namespace

Exchanger::Exchanger(const AppSettings& settings) : Settings(&settings) {
    Amounts[0].Clear();
    Amounts[1].Clear();
}

bool Exchanger::ConvertInto(const DisplayNumber& source, DisplayNumber& out) const {
    const int fromLine = SourceLine();
    const double r = Settings->ConvertAmount(source.ToDouble(), fromLine);
    const int targetRow = fromLine == 0 ? Settings->IndexCurrency2 : Settings->IndexCurrency1;
    // When the target row is missing, ConvertAmount gives 0 and the line shows it with the
    // fallback decimals, as 0.00.
    const int decimals = Settings->IsRow(targetRow) ? Settings->Currencies.Rows[targetRow].Decimals
                                                    : FallbackDecimals;
    out.SetFromDoubleFixed(r, decimals);
    // An amount too small to show is a plain 0 to SetFromDoubleFixed, but the
    // line shows it in its currency's format like every other amount (0.00).
    if (out.Error == 0 && out.IsPlainZero() && decimals > 0 && decimals < DigitCapacity) {
        // One lira is 0.0005 euros, cut to 0.000, so a euro target shows 0.00 here; a target
        // without decimals keeps its plain 0.
        std::u16string zero = u"0.";
        zero.append(static_cast<std::size_t>(decimals), u'0');
        SetField(out.Digits, zero);
        out.Sign = 1;
    }
    return out.Error == 0;
}

bool Exchanger::Convert() {
    return ConvertInto(Source(), Target());
}

bool Exchanger::PressKey(std::int32_t key) {
    DisplayNumber& source = Source();
    if (key == KeyBackspace) {
        if (!source.Backspace()) {
            return false;
        }
        Convert();
        return true;
    }
    if (key == KeyClear) {
        source.Clear();
        Convert();
        return true;
    }
    if (key == u'.') {
        if (!source.AppendChar(u'.')) {
            return false;
        }
        Convert();
        return true;
    }
    if (key >= u'0' && key <= u'9') {
        // Working on a copy lets each check below refuse the digit with both lines left as they
        // were. A 5 typed after 1.25 would make a third decimal and is dropped.
        DisplayNumber typed = source;
        if (!typed.AppendChar(static_cast<char16_t>(key))) {
            return false;
        }
        if (typed.DecimalCount() > 2 || typed.DigitCount() > DigitCapacity) {
            return false;
        }
        DisplayNumber converted;
        if (!ConvertInto(typed, converted)) {
            return false;
        }
        source = typed;
        Target() = converted;
        return true;
    }
    return false;
}

bool Exchanger::SetSource(const DisplayNumber& n) {
    if (n.Error != 0) {
        Source().SetFromDouble(0.0);
    } else {
        Source() = n;
    }
    return Convert();
}

bool Exchanger::GetSource(DisplayNumber& out) const {
    if (Source().Error != 0) {
        out.SetFromDouble(0.0);
        return false;
    }
    out = Source();
    return true;
}

bool Exchanger::GetTarget(DisplayNumber& out) const {
    if (Target().Error != 0) {
        out.SetFromDouble(0.0);
        return false;
    }
    out = Target();
    return true;
}

std::u16string Exchanger::SourceText() const {
    return Source().Error != 0 ? std::u16string(TooLong) : Source().SignedText();
}

std::u16string Exchanger::TargetText() const {
    return Target().Error != 0 ? std::u16string(TooLong) : Target().SignedText();
}

bool Exchanger::Refresh() {
    // After FromIndex changes, the former target is the source and may still carry Error; it then
    // starts again from 0.
    if (Source().Error != 0) {
        Source().SetFromDouble(0.0);
    }
    return Convert();
}
