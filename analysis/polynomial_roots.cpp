#include "polynomial_roots.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pidanalysis {

namespace {

constexpr long double kEpsilon = std::numeric_limits<long double>::epsilon();
// How far from zero rounding alone may take the value of a polynomial at one
// of its roots, relative to the sum of its terms' magnitudes there: a few
// roundings in each coefficient and in the evaluation. Roots closer than about
// the square root of this (1e-9 relative) cannot be told apart from a repeated
// one.
constexpr long double kZeroRounding = 16 * kEpsilon;

bool NearZero(long double value, long double size) { return std::fabs(value) <= kZeroRounding * size; }

// z^3 + a z^2 + b z + c.
struct Cubic {
    long double a, b, c;

    long double Value(long double z) const { return ((z + a) * z + b) * z + c; }
    long double Slope(long double z) const { return (3 * z + 2 * a) * z + b; }
    // The sums of the terms' magnitudes, for NearZero.
    long double Size(long double z) const {
        const long double m = std::fabs(z);
        return ((m + std::fabs(a)) * m + std::fabs(b)) * m + std::fabs(c);
    }
    long double SlopeSize(long double z) const {
        const long double m = std::fabs(z);
        return (3 * m + 2 * std::fabs(a)) * m + std::fabs(b);
    }
};

Roots Of(std::initializer_list<Complex> values) {
    Roots roots;
    for (const Complex& v : values) roots.values[roots.count++] = v;
    return roots;
}

// z^2 + b z + c. A pair that rounding cannot tell from a double root is one
// when snap is set; a quadratic left by dividing a cubic by its first root
// is taken as it is, the cubic having been tried for repeated roots already.
Roots Quadratic(long double b, long double c, bool snap) {
    if (c == 0) return Of({-b, 0.0L});
    const long double h = -b / 2;
    const long double disc = h * h - c;
    if (snap && NearZero(disc, h * h + std::fabs(c))) return Of({h, h});
    if (disc >= 0) {
        // The larger root first, so that the smaller comes from the product
        // without cancelling.
        const long double large = h + std::copysign(std::sqrt(disc), h);
        return Of({large, large != 0 ? c / large : 0.0L});
    }
    const long double im = std::sqrt(-disc);
    return Of({Complex(h, im), Complex(h, -im)});
}

// A simple real root made as exact as the arithmetic allows.
long double Newton(const Cubic& p, long double x) {
    for (int k = 0; k < 4; ++k) {
        const long double slope = p.Slope(x);
        if (slope == 0) break;
        const long double next = x - p.Value(x) / slope;
        if (!(std::fabs(p.Value(next)) < std::fabs(p.Value(x)))) break;
        x = next;
    }
    return x;
}

// Horner's rule on the monic polynomial z^n + lower[n-1] z^(n-1) + ... + lower[0].
template <class T>
T ValueAt(std::span<const long double> lower, T z) {
    T value = 1;
    for (std::size_t k = lower.size(); k-- > 0;) value = value * z + lower[k];
    return value;
}

template <class T>
T SlopeAt(std::span<const long double> lower, T z) {
    T value = static_cast<long double>(lower.size());
    for (std::size_t k = lower.size() - 1; k-- > 0;) value = value * z + static_cast<long double>(k + 1) * lower[k + 1];
    return value;
}

// Newton steps on the polynomial for each root, corrected for the others so
// that no root can move onto another (the Ehrlich-Aberth step); a step is
// kept only where it makes the polynomial smaller. A complex pair stays
// conjugate and a real root real.
void Polish(std::span<const long double> lower, Roots& roots) {
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t k = 0; k < roots.count; ++k) {
            const Complex z = roots.values[k];
            const bool real = z.imag() == 0;
            if (!real && z.imag() < 0) continue;  // the partner of the one before
            const Complex value = ValueAt(lower, z);
            const Complex slope = SlopeAt(lower, z);
            if (value == 0.0L || slope == 0.0L) continue;
            Complex others = 0;
            bool apart = true;
            for (std::size_t j = 0; j < roots.count; ++j) {
                if (j == k) continue;
                if (roots.values[j] == z)
                    apart = false;
                else
                    others += 1.0L / (z - roots.values[j]);
            }
            if (!apart) continue;
            const Complex w = value / slope;
            Complex next = z - w / (1.0L - w * others);
            if (real) next = next.real();
            if (!(std::abs(ValueAt(lower, next)) < std::abs(value))) continue;
            roots.values[k] = next;
            if (!real) roots.values[k + 1] = std::conj(next);
        }
    }
}

Roots CubicRoots(long double a, long double b, long double c) {
    if (c == 0) {
        Roots roots = Quadratic(a, b, true);
        roots.values[roots.count++] = 0.0L;
        return roots;
    }
    const Cubic p{a, b, c};
    // A triple root is where the second derivative is zero, a double one
    // where the first is.
    const long double inflection = -a / 3;
    if (NearZero(p.Value(inflection), p.Size(inflection)) && NearZero(p.Slope(inflection), p.SlopeSize(inflection)))
        return Of({inflection, inflection, inflection});
    const long double disc = a * a - 3 * b;
    if (disc > 0) {
        const long double s1 = (-a - std::copysign(std::sqrt(disc), a)) / 3;
        const long double s2 = s1 != 0 ? b / (3 * s1) : 0;
        for (const long double s : {s1, s2})
            if (NearZero(p.Value(s), p.Size(s))) return Of({Newton(p, -a - 2 * s), s, s});
    }

    // One real root by Newton's iteration from beyond it, so that it comes
    // monotonically (Kahan's method); the other two from the quadratic that
    // is left.
    long double x = inflection;
    long double value, slope, b1, c2;
    const auto evaluate = [&](long double at) {
        b1 = at + a;
        c2 = b1 * at + b;
        slope = (at + b1) * at + c2;
        value = c2 * at + c;
    };
    evaluate(x);
    if (value != 0) {
        const long double side = value > 0 ? 1 : -1;
        long double reach = std::cbrt(std::fabs(value));
        if (slope < 0) reach = 1.324718L * std::max(reach, std::sqrt(-slope));
        long double next = x - side * reach;
        // Steps a little shorter than Newton's keep the iterates on one side.
        constexpr long double kShort = 1 + 0x1p-60L;
        for (int k = 0; k < 400 && next != x; ++k) {
            x = next;
            evaluate(x);
            next = slope == 0 ? x : x - (value / slope) / kShort;
            if (!(side * next > side * x)) break;
        }
        // The other two roots' product from the constant term when that is
        // the better conditioned.
        if (x * x > std::fabs(c / x)) {
            c2 = -c / x;
            b1 = (c2 - b) / x;
        }
    }
    Roots roots = Quadratic(b1, c2, false);
    roots.values[roots.count++] = x;
    const std::array<long double, 3> lower{c, b, a};
    Polish(lower, roots);
    return roots;
}

// 2^e with every root of the monic polynomial within a small factor of it,
// or 0 when the coefficients need no scaling to keep their powers in range.
int ScaleExponent(std::span<const long double> lower) {
    const std::size_t n = lower.size();
    int e = std::numeric_limits<int>::min();
    for (std::size_t k = 0; k < n; ++k) {
        if (lower[k] == 0) continue;
        const int power = static_cast<int>(n - k);
        const int exponent = std::ilogb(lower[k]) + 1;
        e = std::max(e, exponent >= 0 ? (exponent + power - 1) / power : -((-exponent) / power));
    }
    return e == std::numeric_limits<int>::min() || std::abs(e) < 1024 ? 0 : e;
}

}  // namespace

Roots MonicRoots(std::span<const long double> lower) {
    const std::size_t n = lower.size();
    const int e = ScaleExponent(lower);
    // z = 2^e w: the coefficient of w^k is lower[k] / 2^(e (n - k)), exact.
    std::array<long double, 3> scaled{};
    for (std::size_t k = 0; k < n; ++k) scaled[k] = std::ldexp(lower[k], -e * static_cast<int>(n - k));
    Roots roots;
    if (n == 1) roots = Of({-scaled[0]});
    if (n == 2) roots = Quadratic(scaled[1], scaled[0], true);
    if (n == 3) roots = CubicRoots(scaled[2], scaled[1], scaled[0]);
    if (e != 0) {
        for (std::size_t k = 0; k < roots.count; ++k)
            roots.values[k] = {std::ldexp(roots.values[k].real(), e), std::ldexp(roots.values[k].imag(), e)};
        // Roots so far apart that scaling took the smallest below the range
        // come back from the polynomial as it is.
        if (n > 1) Polish(lower, roots);
    }
    return roots;
}

Roots RealRoots(const std::array<long double, 3>& c) {
    // Scaled by a power of two so that the square cannot overflow; the roots
    // do not change.
    const long double largest = std::max({std::fabs(c[0]), std::fabs(c[1]), std::fabs(c[2])});
    if (largest == 0 || !std::isfinite(largest)) return {};
    const int e = std::ilogb(largest);
    const long double c0 = std::ldexp(c[0], -e), c1 = std::ldexp(c[1], -e), c2 = std::ldexp(c[2], -e);
    if (c2 == 0) return c1 == 0 ? Roots{} : Of({-c0 / c1});
    const long double disc = c1 * c1 - 4 * c2 * c0;
    if (disc < 0) return {};
    const long double q = -(c1 + std::copysign(std::sqrt(disc), c1)) / 2;
    if (q == 0) return Of({0.0L});
    if (disc == 0) return Of({q / c2});
    return Of({q / c2, c0 / q});
}

}  // namespace pidanalysis
