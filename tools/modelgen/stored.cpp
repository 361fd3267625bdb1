/*
 * Rounds values to four decimals and writes them as float literals, then reads them back, so
 * builders see exactly the float a generated source stores.
 */
#include "stored.h"

#include <cstdlib>

namespace mg {

long long quantize(double v)
{
    return std::llround(v * 10000.0);
}

std::string literal(long long q)
{
    const long long a = q < 0 ? -q : q;
    std::string frac = std::to_string(a % 10000);
    // Pads to four digits, then trims zeros: q = 50 gives "0050", then "0.005f".
    frac.insert(0, 4 - frac.size(), '0');
    while (frac.size() > 1 && frac.back() == '0')
        frac.pop_back();
    return (q < 0 ? "-" : "") + std::to_string(a / 10000) + "." + frac + "f";
}

float literalValue(const std::string& lit)
{
    return std::strtof(lit.c_str(), nullptr);
}

double storedValue(double v)
{
    return static_cast<double>(literalValue(literal(quantize(v))));
}

} // namespace mg
