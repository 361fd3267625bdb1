// Four-decimal values: every number a generated source holds is a literal of four
// decimals, which the compiler turns into the nearest float. Shared by the builders, the
// source writers and the checkers.
#pragma once

#include <cmath>
#include <string>

namespace mg {

// A value rounded to four decimals, in units of 0.0001 (halves away from zero).
long long quantize(double v);
// The C++ literal of a quantized value: "0.9713f", "-0.115f", "1.0f"; zero is "0.0f", never "-0.0f".
std::string literal(long long q);
// The float that the compiler makes of a literal: the nearest float to the decimal.
float literalValue(const std::string& lit);
// The float nearest to a decimal with four places, widened: what a stored value is.
double storedValue(double v);
// The value rounded to four decimals, as a double.
inline double round4(double v) { return std::llround(v * 10000.0) / 10000.0; }

} // namespace mg
