/*
 * Works out each operation in the same way: the operands become doubles, a few steps follow, and
 * Store writes the result into a and reports whether it ended without Error. Divisions by b test
 * it for zero first and leave through ZeroDivisor, and SquareRoot sets the error itself for a
 * negative operand. SquareRoot, Reciprocal and the tax forms take nothing from the old value of a.
 */
#include "engine/arithmetic.h"

#include <cmath>

// Every step below is its own double operation, in the order the results are
// defined; 0.01 is multiplied, never replaced by a division by 100, so that
// percent and tax results come out the same to the last digit in every build.

namespace {

// The verdict is read back from a, so a result that SetFromDouble marks with Error comes out as
// false.
bool Store(DisplayNumber& a, double result) {
    a.SetFromDouble(result);
    return a.Error == 0;
}

bool ZeroDivisor(DisplayNumber& a) {
    a.SetFromDouble(0);
    // Set after the store, because SetFromDouble settles Error for the value it is given and could
    // undo an earlier mark.
    a.Error = 1;
    return false;
}

} // namespace

bool Add(DisplayNumber& a, const DisplayNumber& b) {
    const double x = a.ToDouble();
    const double y = b.ToDouble();
    return Store(a, y + x);
}

bool Subtract(DisplayNumber& a, const DisplayNumber& b) {
    const double x = a.ToDouble();
    const double y = b.ToDouble();
    return Store(a, x - y);
}

bool Multiply(DisplayNumber& a, const DisplayNumber& b) {
    const double x = a.ToDouble();
    const double y = b.ToDouble();
    return Store(a, y * x);
}

bool Divide(DisplayNumber& a, const DisplayNumber& b) {
    if (b.IsZero()) {
        return ZeroDivisor(a);
    }
    const double x = a.ToDouble();
    const double y = b.ToDouble();
    return Store(a, x / y);
}

bool SquareRoot(DisplayNumber& a, const DisplayNumber& b) {
    const double y = b.ToDouble();
    // For -9, a becomes 3 with Error set; zero takes the normal path.
    if (y < 0) {
        // The root of the magnitude is shown with the error mark.
        a.SetFromDouble(std::sqrt(-y));
        a.Error = 1;
        return false;
    }
    return Store(a, std::sqrt(y));
}

bool Reciprocal(DisplayNumber& a, const DisplayNumber& b) {
    if (b.IsZero()) {
        return ZeroDivisor(a);
    }
    const double y = b.ToDouble();
    return Store(a, 1 / y);
}

bool PercentAdd(DisplayNumber& a, const DisplayNumber& b) {
    const double x = a.ToDouble();
    const double y = b.ToDouble();
    // For a = 200 and b = 15 the factor is 115, the product 23000 and the result 230.
    const double factor = y + 100;
    const double product = factor * x;
    return Store(a, product * 0.01);
}

bool PercentSubtract(DisplayNumber& a, const DisplayNumber& b) {
    const double x = a.ToDouble();
    const double y = b.ToDouble();
    // A b above 100 makes the factor negative and turns the sign of the result.
    const double factor = 100 - y;
    const double product = factor * x;
    return Store(a, product * 0.01);
}

bool PercentOf(DisplayNumber& a, const DisplayNumber& b) {
    const double x = a.ToDouble();
    const double y = b.ToDouble();
    const double product = y * x;
    return Store(a, product * 0.01);
}

bool PercentRatio(DisplayNumber& a, const DisplayNumber& b) {
    if (b.IsZero()) {
        return ZeroDivisor(a);
    }
    const double x = a.ToDouble();
    const double y = b.ToDouble();
    const double ratio = x / y;
    return Store(a, ratio * 100);
}

bool AddTax(DisplayNumber& a, const DisplayNumber& b, double rate) {
    const double y = b.ToDouble();
    const double factor = rate * 0.01 + 1;
    return Store(a, factor * y);
}

bool RemoveTax(DisplayNumber& a, const DisplayNumber& b, double rate) {
    const double y = b.ToDouble();
    const double factor = rate * 0.01 + 1;
    return Store(a, y / factor);
}

bool TaxOfNet(DisplayNumber& a, const DisplayNumber& b, double rate) {
    const double y = b.ToDouble();
    const double product = y * rate;
    return Store(a, product * 0.01);
}

bool TaxOfGross(DisplayNumber& a, const DisplayNumber& b, double rate) {
    const double y = b.ToDouble();
    const double factor = rate * 0.01 + 1;
    // With a rate of 19, a gross of 119 gives a net of 100 and a tax of 19.
    const double net = y / factor;
    return Store(a, y - net);
}
