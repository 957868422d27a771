// Roots of real polynomials of degree three at most, in extended precision:
// the poles of a loop and the values where one of its poles meets the unit
// circle.
//
// A repeated root comes out exactly repeated when the polynomial is zero
// there within the rounding of its evaluation (so that a double or triple
// pole is not split into a pair some 1e-10 apart), and a zero root exactly
// zero when the constant term is zero.
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <span>

namespace pidanalysis {

using Complex = std::complex<long double>;

struct Roots {
    std::array<Complex, 3> values{};
    std::size_t count = 0;
};

// The roots, with their multiplicity, of the monic polynomial
// z^n + lower[n-1] z^(n-1) + ... + lower[0], n = lower.size() <= 3; the
// coefficients are finite. A complex pair comes as (re + i im, re - i im),
// im > 0.
Roots MonicRoots(std::span<const long double> lower);

// The real roots of c[0] + c[1] x + c[2] x^2 (c[2] may be zero), each once;
// none when every coefficient is zero: the caller decides what an equation
// that holds everywhere means.
Roots RealRoots(const std::array<long double, 3>& c);

}  // namespace pidanalysis
