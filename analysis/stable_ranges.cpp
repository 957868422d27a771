#include "stable_ranges.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "polynomial_roots.h"

namespace pidanalysis {

namespace {

constexpr long double kInf = std::numeric_limits<long double>::infinity();

// c[0] + c[1] v + c[2] v^2 in the value v that varies. The only products,
// D P and D I in CircleTestsOf, stay within v^2: D varies only with Kd or
// Pot, and then P and I are of degree one at most.
struct InValue {
    std::array<long double, 3> c{};

    explicit InValue(long double c0 = 0, long double c1 = 0, long double c2 = 0) : c{c0, c1, c2} {}
    explicit InValue(int c0) : c{static_cast<long double>(c0), 0, 0} {}

    bool Zero() const { return c[0] == 0 && c[1] == 0 && c[2] == 0; }
    long double At(long double v) const { return (c[2] * v + c[1]) * v + c[0]; }

    friend InValue operator+(const InValue& a, const InValue& b) {
        return InValue(a.c[0] + b.c[0], a.c[1] + b.c[1], a.c[2] + b.c[2]);
    }
    friend InValue operator-(const InValue& a, const InValue& b) {
        return InValue(a.c[0] - b.c[0], a.c[1] - b.c[1], a.c[2] - b.c[2]);
    }
    friend InValue operator*(int k, const InValue& a) { return InValue(k * a.c[0], k * a.c[1], k * a.c[2]); }
    friend InValue operator*(const InValue& a, const InValue& b) {
        return InValue(a.c[0] * b.c[0], a.c[0] * b.c[1] + a.c[1] * b.c[0],
                       a.c[0] * b.c[2] + a.c[1] * b.c[1] + a.c[2] * b.c[0]);
    }
};

// The weights with value k varying, the products as WeightsOf makes them.
Weights<InValue> Family(Plant plant, const std::array<long double, 4>& v, int k) {
    const long double kp = v[0], ki = v[1], kd = v[2], s = v[3];
    if (plant == Plant::Integrator) {
        return {k == 0   ? InValue(0, s)
                : k == 3 ? InValue(0, kp)
                         : InValue(s * kp),
                k == 1   ? InValue(0, s * s)
                : k == 3 ? InValue(0, 0, ki)
                         : InValue(s * (s * ki)),
                k == 2 ? InValue(0, 1) : InValue(kd)};
    }
    return {k == 0   ? InValue(0, s)
            : k == 3 ? InValue(0, kp)
                     : InValue(s * kp),
            k == 1   ? InValue(0, s)
            : k == 3 ? InValue(0, ki)
                     : InValue(s * ki),
            k == 2   ? InValue(0, s)
            : k == 3 ? InValue(0, kd)
                     : InValue(s * kd)};
}

// The sign of f(v), its terms scaled by one power of two, so that a term
// beyond the range at v (Ki Dt^2 at Dt = 1e-3000) still counts.
int SignAt(const InValue& f, long double v) {
    if (v == 0) return (f.c[0] > 0) - (f.c[0] < 0);
    const int q = std::ilogb(v);
    const long double m = std::scalbn(v, -q);  // 1 <= |m| < 2
    std::array<long double, 3> terms{};
    int top = std::numeric_limits<int>::min();
    long double power = 1;
    for (int k = 0; k < 3; ++k, power *= m) {
        terms[k] = f.c[k] * power;  // times 2^(k q)
        if (terms[k] != 0) top = std::max(top, std::ilogb(terms[k]) + k * q);
    }
    long double sum = 0;
    for (int k = 0; k < 3; ++k)
        if (terms[k] != 0) sum += std::scalbn(terms[k], k * q - top);
    return (sum > 0) - (sum < 0);
}

// Jury's conditions (loop_model.h) at v.
bool StableAt(const LowestTerms& terms, const Weights<InValue>& w, const CircleTests<InValue>& tests, long double v) {
    const int n = terms.Degree();
    if (SignAt(tests.atOne, v) <= 0 || (n % 2 ? -1 : 1) * SignAt(tests.atMinusOne, v) <= 0) return false;
    if (n >= 2 && SignAt(tests.pair, v) >= 0) return false;
    return n < 3 || std::fabs(Characteristic(terms, w)[0].At(v)) < 1;
}

// A value inside (low, high) to test the stretch at; none where the two ends
// are adjacent numbers.
std::optional<long double> Inside(long double low, long double high) {
    if (low == -kInf && high == kInf) return 1.0L;
    if (low == -kInf) return high - std::max(1.0L, std::fabs(high));
    if (high == kInf) return low + std::max(1.0L, std::fabs(low));
    const long double mid = low / 2 + high / 2;
    if (!(mid > low && mid < high)) return std::nullopt;
    return mid;
}

std::vector<Interval> RangeOf(Plant plant, const std::array<long double, 4>& values, int k) {
    // No loop for any value: the normal run divides by a Dt of zero.
    if (plant == Plant::Integrator && k != 3 && values[3] == 0) return {};
    const Weights<InValue> w = Family(plant, values, k);
    if (w.P.Zero() && w.I.Zero() && w.D.Zero()) return {};
    const LowestTerms terms = Reduce(plant, w.P.Zero(), w.I.Zero(), w.D.Zero());
    const CircleTests<InValue> tests = CircleTestsOf(terms, w);
    // A pole on the circle whatever the value.
    if (tests.atOne.Zero() || tests.atMinusOne.Zero() || (terms.Degree() >= 2 && tests.pair.Zero())) return {};

    std::vector<long double> ends;
    // Where the pair test is zero the loop is not stable, whether or not its
    // pair is on the circle: an end there at worst splits a stretch that is
    // not stable.
    const auto add = [&](const InValue& f) {
        const Roots roots = RealRoots(f.c);
        for (std::size_t r = 0; r < roots.count; ++r)
            if (std::isfinite(roots.values[r].real())) ends.push_back(roots.values[r].real());
    };
    add(tests.atOne);
    add(tests.atMinusOne);
    if (terms.Degree() >= 2) add(tests.pair);
    // Where the value is zero there is no loop: Dt or Pot zero, or the last
    // of the three gains zero.
    const bool othersZero = (k == 0 || w.P.Zero()) && (k == 1 || w.I.Zero()) && (k == 2 || w.D.Zero());
    if (k == 3 || othersZero) ends.push_back(0);
    std::ranges::sort(ends);
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());

    std::vector<Interval> ranges;
    for (std::size_t s = 0; s <= ends.size(); ++s) {
        const long double low = s == 0 ? -kInf : ends[s - 1];
        const long double high = s == ends.size() ? kInf : ends[s];
        const std::optional<long double> v = Inside(low, high);
        if (v && StableAt(terms, w, tests, *v)) ranges.push_back({low, high});
    }
    return ranges;
}

}  // namespace

std::array<std::vector<Interval>, 4> StableRanges(Plant plant, const std::array<long double, 4>& values) {
    return {RangeOf(plant, values, 0), RangeOf(plant, values, 1), RangeOf(plant, values, 2), RangeOf(plant, values, 3)};
}

}  // namespace pidanalysis
