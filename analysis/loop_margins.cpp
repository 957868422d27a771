#include "loop_margins.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <span>

#include "polynomial_roots.h"

namespace pidanalysis {

namespace {

constexpr long double kInf = std::numeric_limits<long double>::infinity();
constexpr long double kPi = std::numbers::pi_v<long double>;

}  // namespace

// On the unit circle z = e^(iw) everything is a function of y = 1 - cos w,
// 0 < y <= 2 (y = 2 at w = pi), with z/(z-1) = 1/2 - (i/2) cot(w/2),
// (z-1)/z = y + i sin w and cot(w/2) = sqrt((2 - y) / y). In y, L's
// imaginary part is sqrt((2 - y) / y) / 2 times
//     integrator: -(P + 2 D y)
//     delay:      -4 D y^2 + 2 (D - P) y - I
// and |L|^2 = 1 where
//     integrator: 4 (P D + D I + D^2 - 1) y^2 + 2 (P^2 + P I - 2 D I) y + I^2 = 0
//     delay:      4 (P D + D I + D^2) y^2 + 2 (P^2 + P I - 2 D I - 1) y + I^2 = 0
// (the y^3 terms cancel), so every crossover is the root of a polynomial of
// degree two at most, and low frequencies keep their relative precision.
OnCircle LoopAt(Plant plant, const Weights<long double>& w, long double y) {
    const long double cotHalf = std::sqrt((2 - y) / y);
    if (plant == Plant::Integrator)
        return {-(w.P - 2 * w.D + 2 * w.D * y + w.I / y) / 2, -(w.P + 2 * w.D * y) * cotHalf / 2};
    return {(w.P + w.I / 2 + w.D * y) * (1 - y) + (1 - y / 2) * (2 * w.D * y - w.I),
            cotHalf / 2 * ((-4 * w.D * y + 2 * (w.D - w.P)) * y - w.I)};
}

namespace {

long double FrequencyAt(long double y) { return 2 * std::atan2(std::sqrt(y), std::sqrt(2 - y)); }

// The roots in (0, 2] in increasing order; one a rounding above 2 is taken
// as 2 (w = pi).
struct Crossovers {
    std::array<long double, 3> y{};
    std::size_t count = 0;
};

Crossovers Within(const std::array<long double, 3>& equation) {
    constexpr long double kTwo = 2 * (1 + 8 * std::numeric_limits<long double>::epsilon());
    const Roots roots = RealRoots(equation);
    Crossovers c;
    for (std::size_t k = 0; k < roots.count; ++k) {
        const long double y = roots.values[k].real();
        if (y > 0 && y <= kTwo) c.y[c.count++] = std::min(y, 2.0L);
    }
    if (c.count == 2 && c.y[1] < c.y[0]) std::swap(c.y[0], c.y[1]);  // at most two roots
    return c;
}

// L is real at w = pi whatever the weights; where it is real at every
// frequency (the integrator with P = D = 0) that is the crossover taken.
Crossovers PhaseCrossovers(Plant plant, const Weights<long double>& w) {
    Crossovers c = plant == Plant::Integrator ? Within({w.P, 2 * w.D, 0}) : Within({w.I, 2 * (w.P - w.D), 4 * w.D});
    if (c.count == 0 || c.y[c.count - 1] != 2) c.y[c.count++] = 2;
    return c;
}

Crossovers GainCrossovers(Plant plant, const Weights<long double>& w) {
    // Scaled by a power of two where the squares would leave the range.
    const long double largest = std::max({std::fabs(w.P), std::fabs(w.I), std::fabs(w.D)});
    const int e = largest > 0x1p8000L ? std::ilogb(largest) : 0;
    const long double p = std::ldexp(w.P, -e), i = std::ldexp(w.I, -e), d = std::ldexp(w.D, -e);
    const long double one = std::ldexp(1.0L, -2 * e);
    const bool integrator = plant == Plant::Integrator;
    const std::array<long double, 3> equation{i * i, 2 * (p * p + p * i - 2 * d * i - (integrator ? 0 : one)),
                                              4 * (p * d + d * i + d * d - (integrator ? one : 0))};
    // |L| = 1 on the whole circle (L = +-1/z, +-1/z^2): w = pi is taken.
    if (equation[0] == 0 && equation[1] == 0 && equation[2] == 0) return {{2}, 1};
    return Within(equation);
}

}  // namespace

Margins MarginsOf(Plant plant, const Weights<long double>& w) {
    Margins m;
    m.gain = kInf;
    for (const Crossovers c = PhaseCrossovers(plant, w); const long double y : std::span(c.y.data(), c.count)) {
        const OnCircle l = LoopAt(plant, w, y);
        if (!(l.re < 0) || -1 / l.re >= m.gain) continue;
        m.gain = -1 / l.re;
        m.gainFrequency = FrequencyAt(y);
    }
    m.gainDb = 20 * std::log10(m.gain);
    m.phaseDegrees = kInf;
    m.delaySteps = kInf;
    for (const Crossovers c = GainCrossovers(plant, w); const long double y : std::span(c.y.data(), c.count)) {
        const OnCircle l = LoopAt(plant, w, y);
        // 180 + arg L in (-180, 180] is the angle of -L.
        const long double margin = std::atan2(-l.im, -l.re);
        const long double frequency = FrequencyAt(y);
        const long double degrees = margin * (180 / kPi);
        if (degrees < m.phaseDegrees) {
            m.phaseDegrees = degrees;
            m.phaseFrequency = frequency;
        }
        m.delaySteps = std::min(m.delaySteps, (margin < 0 ? margin + 2 * kPi : margin) / frequency);
    }
    return m;
}

}  // namespace pidanalysis
