/*
 * Turns key codes into calculations on two registers, X and Y. PressKey first ends a tax cycle
 * that the key does not continue, then hands the key to a helper that decides by State whether to
 * refuse it, edit the current register or calculate. Results of the pending operation go to X,
 * while Y and PendingOp outlive '=' so that it can be repeated. A failed calculation is still an
 * accepted key: the helper returns true and leaves StateError, which refuses further keys until
 * KeyClear.
 */
#include "engine/calculator_engine.h"

#include "engine/arithmetic.h"

namespace {

bool IsDigitKey(std::int32_t key) {
    return (key >= '0' && key <= '9') || key == '.';
}

bool IsOperatorKey(std::int32_t key) {
    return key == '+' || key == '-' || key == '*' || key == '/';
}

// Carries out PendingOp on X and Y. After '=' or a memory key straight after
// an operator, '/' means the reciprocal of X (4 / = gives 0.25).
void ApplyPending(CalculatorEngine& e, bool reciprocalAfterOperator) {
    // The result lands in X, so X must become the shown register, also when it carries Error.
    e.Current = Operand::X;
    switch (e.PendingOp) {
    case '*':
        Multiply(e.X, e.Y);
        break;
    case '+':
        Add(e.X, e.Y);
        break;
    case '-':
        Subtract(e.X, e.Y);
        break;
    case '/':
        // Relies on the caller not having changed State yet. PressEquals and PressMemoryChange
        // have already copied X to Y here, so a plain division would give 1 for 4 / = instead of
        // 0.25.
        if (reciprocalAfterOperator && e.State == StateOperator) {
            Reciprocal(e.X, e.X);
        } else {
            Divide(e.X, e.Y);
        }
        break;
    default:
        break;
    }
}

// A function applied to a result leaves it a result, so the next digit starts a new X. Otherwise
// the next digit replaces only the current register: in 5 + 9 with KeySqrt, Y becomes 3 and the
// addition stays pending.
std::int32_t StateAfterFunction(std::int32_t state) {
    return state == StateResult ? StateResult : StateFunction;
}

bool PressDigit(CalculatorEngine& e, std::int32_t key) {
    switch (e.State) {
    case StateStart:
    case StateResult:
        e.Current = Operand::X;
        e.X.Clear();
        // PendingOp and the digits in Y are kept on purpose of '=': after 2 + 3 = the keys 7 =
        // give 7 + 3 = 10.
        e.HasSecondOperand = 0;
        break;
    case StateOperator:
        e.Current = Operand::Y;
        e.Y.Clear();
        e.HasSecondOperand = 1;
        break;
    case StateFunction:
        e.CurrentRegister().Clear();
        break;
    case StateError:
        return false;
    default:
        break;
    }
    e.State = StateEntering;
    return e.CurrentRegister().AppendChar(static_cast<char16_t>(key));
}

bool PressOperator(CalculatorEngine& e, std::int32_t key) {
    if (e.State == StateError) {
        return false;
    }
    // Evaluates left to right: in 2 + 3 * the sum 5 goes to X before '*' becomes pending. Straight
    // after another operator nothing is calculated and the new one replaces it. StateResult is
    // left out because '=' has already applied Y.
    if ((e.State == StateEntering || e.State == StateFunction) && e.HasSecondOperand) {
        ApplyPending(e, false);
        if (e.X.Error) {
            e.State = StateError;
            return true;
        }
    }
    e.PendingOp = key;
    e.State = StateOperator;
    return true;
}

bool PressEquals(CalculatorEngine& e) {
    if (e.State == StateStart || e.State == StateError) {
        return false;
    }
    // Without a second operand X serves as both, so 5 + = gives 10. Y then keeps the 5, and
    // another '=' gives 15. The copy must come before ApplyPending overwrites X.
    if (e.State == StateOperator) {
        e.Y = e.X;
        e.HasSecondOperand = 1;
    }
    ApplyPending(e, true);
    e.State = e.X.Error ? StateError : StateResult;
    return true;
}

bool PressPercent(CalculatorEngine& e) {
    if (e.State != StateEntering) {
        return false;
    }
    e.Current = Operand::X;
    // With X = 200 and Y = 10, '*' gives 20, '+' gives 220 and '-' gives 180. For '/', X = 50 and
    // Y = 200 give 25.
    switch (e.PendingOp) {
    case '*':
        PercentOf(e.X, e.Y);
        break;
    case '+':
        PercentAdd(e.X, e.Y);
        break;
    case '-':
        PercentSubtract(e.X, e.Y);
        break;
    case '/':
        PercentRatio(e.X, e.Y);
        break;
    default:
        break;
    }
    if (e.X.Error) {
        e.State = StateError;
        return true;
    }
    // The operation is used up, so a following '=' leaves X as it is.
    e.PendingOp = 0;
    e.State = StateResult;
    return true;
}

bool PressClear(CalculatorEngine& e, std::int32_t previousKey) {
    if (e.State == StateError) {
        // The shown value stays and goes on as an ordinary number.
        e.CurrentRegister().Error = 0;
        e.State = StateResult;
        return true;
    }
    // The first press empties only the current register and keeps State and the pending operation.
    // The error branch above comes first, so in StateError even a repeated KeyClear only lifts the
    // error.
    if (previousKey == KeyClear) {
        e.Reset();
        return true;
    }
    e.CurrentRegister().Clear();
    return true;
}

bool PressSqrt(CalculatorEngine& e) {
    if (e.State == StateStart || e.State == StateError) {
        return false;
    }
    if (!SquareRoot(e.CurrentRegister(), e.CurrentRegister())) {
        e.State = StateError;
        return true;
    }
    e.State = StateAfterFunction(e.State);
    return true;
}

bool PressMemoryRecall(CalculatorEngine& e, std::int32_t previousKey) {
    if (e.State == StateError) {
        return false;
    }
    if (!e.MemoryFull) {
        return true;
    }
    if (e.State == StateOperator) {
        e.Current = Operand::Y;
        e.HasSecondOperand = 1;
    } else if ((e.State == StateStart || e.State == StateResult) && e.Current == Operand::X) {
        // A value recalled over a result starts a new X just as a typed one
        // does: the second operand left over from the last '=' must not be
        // applied to it by the next operator key.
        e.HasSecondOperand = 0;
    }
    e.CurrentRegister() = e.Memory;
    if (e.CurrentRegister().Error) {
        e.State = StateError;
        return true;
    }
    // The value has been copied to the current register by now, so clearing the memory does not
    // change what is shown.
    if (previousKey == KeyMemoryRecall) {
        e.MemoryFull = 0;
        e.Memory.SetFromDouble(0);
    }
    e.State = StateFunction;
    return true;
}

bool PressMemoryChange(CalculatorEngine& e, std::int32_t key) {
    if (e.State == StateStart || e.State == StateError) {
        return false;
    }
    if (e.State == StateOperator) {
        e.Y = e.X;
        e.HasSecondOperand = 1;
    }
    // Finishes the pending calculation first: 2 * 3 with KeyMemoryAdd adds 6. HasSecondOperand
    // stays set, so PendingOp must become 0 or the next operator key would apply Y again.
    if (e.HasSecondOperand && (e.State == StateEntering || e.State == StateOperator)) {
        ApplyPending(e, true);
        e.PendingOp = 0;
        if (e.X.Error) {
            e.State = StateError;
            return true;
        }
    }
    // Add and Subtract overwrite Memory before their failure is known, hence the copy to restore
    // from.
    const DisplayNumber saved = e.Memory;
    if (key == KeyMemoryAdd) {
        Add(e.Memory, e.X);
    } else {
        Subtract(e.Memory, e.X);
    }
    if (e.Memory.Error) {
        // Show the out-of-range sum with the mark, but keep the memory intact.
        e.CurrentRegister() = e.Memory;
        e.Memory = saved;
        e.State = StateError;
        return true;
    }
    e.MemoryFull = 1;
    e.State = StateAfterFunction(e.State);
    return true;
}

bool PressTax(CalculatorEngine& e, std::int32_t key) {
    if (e.State == StateStart || e.State == StateError) {
        return false;
    }
    const double rate = *e.TaxRateSource;
    bool ok = true;
    std::int32_t nextTaxState = e.TaxState;
    // Starts a cycle and fixes TaxBase, from which the later steps calculate instead of from the
    // shown value. At a rate of 20, KeyTaxAdd on 100 shows 120, then 20, then 120 again;
    // KeyTaxRemove on 120 shows 100, then 20, then 100.
    if (e.TaxState == TaxStateNone) {
        // The first operand stays in X: at a rate of 20, 100 + KeyTaxAdd puts 120 in Y, and '='
        // then gives 220.
        if (e.State == StateOperator) {
            // Tax on the first operand becomes the second operand.
            e.Current = Operand::Y;
            e.TaxBase = e.X;
            e.HasSecondOperand = 1;
        } else if (e.Current == Operand::Y) {
            // Tax on the second operand while it is typed or recalled: it stays
            // the second operand of the pending operation.
            e.TaxBase = e.Y;
        } else {
            e.TaxBase = e.CurrentRegister();
            e.PendingOp = 0;
        }
        if (key == KeyTaxAdd) {
            ok = AddTax(e.CurrentRegister(), e.TaxBase, rate);
            nextTaxState = TaxStateGross;
        } else {
            ok = RemoveTax(e.CurrentRegister(), e.TaxBase, rate);
            nextTaxState = TaxStateNet;
        }
        if (ok) {
            e.State = StateAfterFunction(e.State);
        }
    } else if (e.TaxState == TaxStateGross && key == KeyTaxAdd) {
        ok = TaxOfNet(e.CurrentRegister(), e.TaxBase, rate);
        nextTaxState = TaxStateOfNet;
    } else if (e.TaxState == TaxStateOfNet && key == KeyTaxAdd) {
        ok = AddTax(e.CurrentRegister(), e.TaxBase, rate);
        nextTaxState = TaxStateGross;
    } else if (e.TaxState == TaxStateNet && key == KeyTaxRemove) {
        ok = TaxOfGross(e.CurrentRegister(), e.TaxBase, rate);
        nextTaxState = TaxStateOfGross;
    } else if (e.TaxState == TaxStateOfGross && key == KeyTaxRemove) {
        ok = RemoveTax(e.CurrentRegister(), e.TaxBase, rate);
        nextTaxState = TaxStateNet;
    }
    if (!ok) {
        e.State = StateError;
        return true;
    }
    e.TaxState = nextTaxState;
    return true;
}

} // namespace

CalculatorEngine::CalculatorEngine(const double& taxRate) : TaxRateSource(&taxRate) {
    Reset();
}

bool CalculatorEngine::PressKey(std::int32_t key, std::int32_t previousKey) {
    // A tax cycle goes on only while the same tax key is pressed again.
    if ((TaxState == TaxStateGross || TaxState == TaxStateOfNet) && key != KeyTaxAdd) {
        TaxState = TaxStateNone;
    }
    if ((TaxState == TaxStateNet || TaxState == TaxStateOfGross) && key != KeyTaxRemove) {
        TaxState = TaxStateNone;
    }

    if (IsDigitKey(key)) {
        return PressDigit(*this, key);
    }
    if (IsOperatorKey(key)) {
        return PressOperator(*this, key);
    }
    switch (key) {
    case '=':
        return PressEquals(*this);
    case '%':
        return PressPercent(*this);
    case KeyBackspace:
        if (State == StateStart || State == StateOperator || State == StateError) {
            return false;
        }
        return CurrentRegister().Backspace();
    case KeySign:
        if (State == StateStart || State == StateError) {
            return false;
        }
        return CurrentRegister().Negate();
    case KeyClear:
        return PressClear(*this, previousKey);
    case KeySqrt:
        return PressSqrt(*this);
    case KeyMemoryRecall:
        return PressMemoryRecall(*this, previousKey);
    case KeyMemoryAdd:
    case KeyMemorySubtract:
        return PressMemoryChange(*this, key);
    case KeyTaxAdd:
    case KeyTaxRemove:
        return PressTax(*this, key);
    default:
        return false;
    }
}

void CalculatorEngine::Reset() {
    State = StateStart;
    PendingOp = 0;
    TaxState = TaxStateNone;
    X.SetFromDouble(0);
    Y.SetFromDouble(0);
    Memory.SetFromDouble(0);
    TaxBase.SetFromDouble(0);
    Current = Operand::X;
    HasSecondOperand = 0;
    MemoryFull = 0;
    LastKey = 0;
}

bool CalculatorEngine::CurrentValue(DisplayNumber& out) const {
    if (CurrentRegister().Error) {
        out.SetFromDouble(0);
        return false;
    }
    out = CurrentRegister();
    return true;
}

// PendingOp, Y and Memory are left alone, so '=' applies an earlier operation to the loaded
// number: after 2 + 3 =, loading 10 and pressing '=' gives 13.
void CalculatorEngine::LoadEntry(const DisplayNumber& n) {
    X = n;
    Current = Operand::X;
    HasSecondOperand = 0;
    State = StateEntering;
}
