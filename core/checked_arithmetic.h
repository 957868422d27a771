// Extended-precision arithmetic that stops at the operation raising one of the
// three faults, and the narrowing of a value handed to a series.
#pragma once

#include <cmath>
#include <limits>

namespace pidcore {

// Every real of the simulation is an 80-bit extended value; nothing here is
// meaningful with a narrower long double.
static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the 80-bit extended format (64-bit significand)");
static_assert(std::numeric_limits<long double>::is_iec559);

[[noreturn]] void ThrowDivisionByZero();
[[noreturn]] void ThrowInvalidOperation();
[[noreturn]] void ThrowOverflow();

// Operands are always finite here, so an infinite result is an overflow and a
// NaN result an invalid operation.
inline long double CheckedResult(long double r) {
    if (!std::isfinite(r)) [[unlikely]] {
        if (std::isnan(r)) ThrowInvalidOperation();
        ThrowOverflow();
    }
    return r;
}

struct CheckedArithmetic {
    static long double Add(long double a, long double b) { return CheckedResult(a + b); }
    static long double Sub(long double a, long double b) { return CheckedResult(a - b); }
    static long double Mul(long double a, long double b) { return CheckedResult(a * b); }
    static long double Div(long double a, long double b) {
        if (b == 0) [[unlikely]] {
            if (a == 0) ThrowInvalidOperation();
            ThrowDivisionByZero();
        }
        return CheckedResult(a / b);
    }
    static long double Replace(long double, long double by) { return by; }
};

// Plain IEEE arithmetic: a fault leaves an infinity or NaN behind, which then
// reaches the loop's output because nothing divides by a computed value and
// no value is dropped unseen.
struct PlainArithmetic {
    static long double Add(long double a, long double b) { return a + b; }
    static long double Sub(long double a, long double b) { return a - b; }
    static long double Mul(long double a, long double b) { return a * b; }
    static long double Div(long double a, long double b) { return a / b; }
    // by + 0 is by exactly, while a replaced infinity or NaN turns it into NaN.
    static long double Replace(long double replaced, long double by) { return by + (replaced - replaced); }
};

// The double a series receives; a value beyond the double range overflows.
inline double CheckedNarrow(long double v) {
    const double d = static_cast<double>(v);
    if (!std::isfinite(d)) [[unlikely]] {
        if (std::isnan(d)) ThrowInvalidOperation();
        ThrowOverflow();
    }
    return d;
}

}  // namespace pidcore
