// Both loops in one form, for their poles and for the values where a pole
// meets the unit circle.
//
// Each loop is L(z) = C(z) G(z) with the controller
//     C(z) = P + I z/(z-1) + D (z-1)/z
// and the plant G(z) = 1/(z-1) (the normal loop's integrator) or 1/z (the
// scaled loop's one-step delay):
//     normal: P = Dt Kp, I = Dt^2 Ki, D = Kd
//     scaled: P = Pot Kp, I = Pot Ki, D = Pot Kd
// Over one denominator, L = N / Q with
//     N(z) = P z(z-1) + I z^2 + D (z-1)^2
//     Q(z) = z (z-1)^2 (normal), z^2 (z-1) (scaled),
// and the closed loop's characteristic polynomial is Q + N. A factor z or z-1
// common to N and Q cancels exactly when the weight that keeps it out of N is
// zero (D for z, I for z-1), and again as long as the rest shares it.
#pragma once

#include <pidanalysis/stability.h>

#include <array>
#include <cstddef>

namespace pidanalysis {

enum class Plant { Integrator, Delay };

template <class T>
struct Weights {
    T P, I, D;
};

// L in lowest terms: N = sum of weight * z^i (z-1)^j over the terms left,
// Q = z^m (z-1)^n. No terms: L is zero, there is no loop.
struct LowestTerms {
    enum Weight { P, I, D };
    struct Term {
        Weight weight;
        int i, j;
    };
    std::array<Term, 3> terms{};
    std::size_t count = 0;
    int m = 0, n = 0;

    int Degree() const { return m + n; }
};

// Which terms cancel, from which weights are zero.
LowestTerms Reduce(Plant plant, bool zeroP, bool zeroI, bool zeroD);

// The loop's weights in extended precision, the products in the order the
// ranges use too.
Weights<long double> WeightsOf(const NormalLoop& loop);
Weights<long double> WeightsOf(const ScaledLoop& loop);

// Works for any T with T(int), +, -, * and int * T: numbers, or polynomials
// in one of the loop's values.
template <class T>
T Weighted(const Weights<T>& w, LowestTerms::Weight k) {
    return k == LowestTerms::P ? w.P : k == LowestTerms::I ? w.I : w.D;
}

// (z-1)^j's coefficient of z^k.
constexpr int Binomial(int j, int k) {
    const int c = j == 2 && k == 1 ? 2 : 1;
    return (j - k) % 2 == 0 ? c : -c;
}

// The characteristic polynomial Q + N of the loop in lowest terms, lowest
// power first; coefficient Degree() is 1.
template <class T>
std::array<T, 4> Characteristic(const LowestTerms& t, const Weights<T>& w) {
    std::array<T, 4> c{T(0), T(0), T(0), T(0)};
    for (int k = 0; k <= t.n; ++k) c[t.m + k] = c[t.m + k] + T(Binomial(t.n, k));
    for (std::size_t q = 0; q < t.count; ++q) {
        const LowestTerms::Term& term = t.terms[q];
        for (int k = 0; k <= term.j; ++k)
            c[term.i + k] = c[term.i + k] + Binomial(term.j, k) * Weighted(w, term.weight);
    }
    return c;
}

// What is zero where a pole of the characteristic polynomial p of degree n
// meets the unit circle, each worked out from the weights so that nothing
// large cancels:
//   atOne = p(1), atMinusOne = p(-1);
//   pair (n >= 2): zero where p has a factor z^2 - s z + 1, whose poles are a
//   pair on the circle (|s| < 2) or two real poles r and 1/r: for
//   z^2 + a z + b it is b - 1, for z^3 + a z^2 + b z + c it is
//   b - 1 - c (a - c). A loop is never stable where it is zero.
// The loop is stable exactly when atOne > 0, (-1)^n atMinusOne > 0, pair < 0
// and, for n = 3, |c| < 1 (Jury's conditions).
template <class T>
struct CircleTests {
    T atOne, atMinusOne, pair;
};

template <class T>
CircleTests<T> CircleTestsOf(const LowestTerms& t, const Weights<T>& w) {
    CircleTests<T> tests{T(t.n == 0 ? 1 : 0), T((t.m % 2 ? -1 : 1) * (t.n == 0 ? 1 : t.n == 1 ? -2 : 4)), T(0)};
    for (std::size_t q = 0; q < t.count; ++q) {
        const LowestTerms::Term& term = t.terms[q];
        const T weight = Weighted(w, term.weight);
        if (term.j == 0) tests.atOne = tests.atOne + weight;
        const int minusOne = (term.i % 2 ? -1 : 1) * (term.j == 0 ? 1 : term.j == 1 ? -2 : 4);
        tests.atMinusOne = tests.atMinusOne + minusOne * weight;
    }
    std::array<int, 4> q{};  // Q's coefficients
    for (int k = 0; k <= t.n; ++k) q[t.m + k] = Binomial(t.n, k);
    if (t.Degree() == 3) {
        // Nothing cancelled (a term left out has a zero weight) and Q has the
        // factor z (q[0] = 0):
        // b - 1 - c (a - c) = (q1 - 1) - P - (2 + q2) D - D P - D I.
        tests.pair = T(q[1] - 1) - w.P - (2 + q[2]) * w.D - w.D * w.P - w.D * w.I;
    } else if (t.Degree() == 2) {
        // b - 1: Q's constant term less one, and the terms' constants.
        T b = T(q[0] - 1);
        for (std::size_t k = 0; k < t.count; ++k) {
            const LowestTerms::Term& term = t.terms[k];
            if (term.i == 0) b = b + Binomial(term.j, 0) * Weighted(w, term.weight);
        }
        tests.pair = b;
    }
    return tests;
}

}  // namespace pidanalysis
