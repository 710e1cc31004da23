#pragma once
// The calculator's fourteen operations on display numbers. Each reads a and b
// (ToDouble of A and B, both read before A changes; A and B may be the same
// number), computes in double precision step by step in the order written,
// and stores the result in A through SetFromDouble. Each returns true exactly
// when A ends without Error: a zero divisor, the root of a negative value and
// a result at or above OverflowThreshold all leave Error set.

#include "engine/display_number.h"

bool Add(DisplayNumber& a, const DisplayNumber& b);             // b + a
bool Subtract(DisplayNumber& a, const DisplayNumber& b);        // a - b
bool Multiply(DisplayNumber& a, const DisplayNumber& b);        // b * a
bool Divide(DisplayNumber& a, const DisplayNumber& b);          // a / b
bool SquareRoot(DisplayNumber& a, const DisplayNumber& b);      // sqrt(b); sqrt(-b) with Error
bool Reciprocal(DisplayNumber& a, const DisplayNumber& b);      // 1 / b
bool PercentAdd(DisplayNumber& a, const DisplayNumber& b);      // ((b + 100) * a) * 0.01
bool PercentSubtract(DisplayNumber& a, const DisplayNumber& b); // ((100 - b) * a) * 0.01
bool PercentOf(DisplayNumber& a, const DisplayNumber& b);       // (b * a) * 0.01
bool PercentRatio(DisplayNumber& a, const DisplayNumber& b);    // (a / b) * 100

// The tax forms take the rate in percent.
bool AddTax(DisplayNumber& a, const DisplayNumber& b, double rate);     // (r * 0.01 + 1) * b
bool RemoveTax(DisplayNumber& a, const DisplayNumber& b, double rate);  // b / (r * 0.01 + 1)
bool TaxOfNet(DisplayNumber& a, const DisplayNumber& b, double rate);   // (b * r) * 0.01
bool TaxOfGross(DisplayNumber& a, const DisplayNumber& b, double rate); // b - b / (r * 0.01 + 1)
