#pragma once
// The keypad state machine of the calculator: strictly left-to-right
// evaluation with a pending operator, repeated '=', percentage forms of the
// four operators, a memory, and two tax keys that cycle through amount with
// tax, tax amount, amount without tax and included tax. One per process.

#include <cstdint>

#include "engine/display_number.h"

// State
constexpr std::int32_t StateStart = 0;    // nothing entered since the reset; X shows 0
constexpr std::int32_t StateEntering = 1; // a number is being typed into Current
constexpr std::int32_t StateOperator = 2; // an operator was pressed; the next digit starts Y
constexpr std::int32_t StateResult = 3;   // after '=' or '%'; the next digit starts a new X
constexpr std::int32_t StateFunction = 4; // after a function key; the next digit replaces Current
constexpr std::int32_t StateError = 5;    // Current carries Error; only KeyClear is accepted

// TaxState: what Current shows in the tax key cycle.
constexpr std::int32_t TaxStateNone = 0;
constexpr std::int32_t TaxStateGross = 1;   // TaxBase plus tax
constexpr std::int32_t TaxStateNet = 2;     // TaxBase without the tax it includes
constexpr std::int32_t TaxStateOfNet = 3;   // the tax on TaxBase
constexpr std::int32_t TaxStateOfGross = 4; // the tax included in TaxBase

// Key codes of the function keys. Digits, '.', '+', '-', '*', '/', '%' and
// '=' arrive as their character codes.
constexpr std::int32_t KeyBackspace = 1;
constexpr std::int32_t KeySign = 2;
constexpr std::int32_t KeyClear = 3; // clear entry; twice in a row clears all
constexpr std::int32_t KeySqrt = 4;
constexpr std::int32_t KeyMemoryRecall = 5; // twice in a row also clears the memory
constexpr std::int32_t KeyMemoryAdd = 6;
constexpr std::int32_t KeyMemorySubtract = 7;
constexpr std::int32_t KeyTaxAdd = 8;
constexpr std::int32_t KeyTaxRemove = 9;

// The registers the display can show and the keys edit.
enum class Operand : std::uint8_t { X, Y };

struct CalculatorEngine {
    std::int32_t State = StateStart;
    std::int32_t PendingOp = 0; // '+', '-', '*', '/' or 0 for none
    std::int32_t TaxState = TaxStateNone;
    DisplayNumber X;                   // first operand and result
    DisplayNumber Y;                   // second operand
    DisplayNumber Memory;              // memory register
    DisplayNumber TaxBase;             // the amount the tax keys work from
    Operand Current = Operand::X;      // the register displayed and edited
    std::uint8_t HasSecondOperand = 0; // Y holds the second operand of PendingOp
    std::uint8_t MemoryFull = 0;       // Memory holds a value (the memory mark)
    std::int32_t LastKey = 0;          // stored by the main window after each PressKey
    // The tax rate in percent, read afresh at every tax key.
    const double* TaxRateSource;

    // Constructed in the Reset() state, reading the tax rate from taxRate.
    explicit CalculatorEngine(const double& taxRate);
    CalculatorEngine(const double&&) = delete; // the rate must outlive the engine

    // Applies one key; previousKey is the key given before it (LastKey).
    // False when the key was refused.
    bool PressKey(std::int32_t key, std::int32_t previousKey);
    // Everything to zero, memory included; the rate source stays.
    void Reset();
    // A copy of Current, or 0 and false when Current carries Error.
    bool CurrentValue(DisplayNumber& out) const;
    // Takes n (its Error included) as a freshly typed X.
    void LoadEntry(const DisplayNumber& n);
    // The register Current names: a copy of the engine shows its own.
    DisplayNumber& CurrentRegister() { return Current == Operand::X ? X : Y; }
    const DisplayNumber& CurrentRegister() const { return Current == Operand::X ? X : Y; }
    // Whether Current is X (otherwise it is Y).
    bool CurrentIsX() const { return Current == Operand::X; }
};
