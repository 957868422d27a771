#include <pidanalysis/stability.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "loop_margins.h"
#include "loop_model.h"
#include "polynomial_roots.h"
#include "stable_ranges.h"

namespace pidanalysis {

namespace {

constexpr long double kInf = std::numeric_limits<long double>::infinity();

struct Loop {
    Plant plant;
    Weights<long double> weights;
    bool exists;  // the run has a loop: Dt or Pot is not zero, nor all three weights
    std::array<long double, 4> values;
};

Loop LoopOf(const NormalLoop& l) {
    const Weights<long double> w = WeightsOf(l);
    return {Plant::Integrator, w, l.Dt != 0 && !(w.P == 0 && w.I == 0 && w.D == 0), {l.Kp, l.Ki, l.Kd, l.Dt}};
}

Loop LoopOf(const ScaledLoop& l) {
    const Weights<long double> w = WeightsOf(l);
    return {Plant::Delay, w, l.Pot != 0 && !(w.P == 0 && w.I == 0 && w.D == 0), {l.Kp, l.Ki, l.Kd, l.Pot}};
}

// What the whole analysis and the summary share: the polynomial, its poles
// and the margins.
struct Core {
    LowestTerms terms;
    std::array<long double, 4> polynomial;  // lowest power first
    bool finite;                            // every coefficient within the extended range
    Roots poles;                            // when finite
    long double radius;
    Verdict verdict;
    Margins margins;  // when finite
};

Verdict VerdictOf(long double radius) {
    if (std::fabs(radius - 1) <= kMarginalTolerance) return Verdict::Marginal;
    return radius < 1 ? Verdict::Stable : Verdict::Unstable;
}

Core CoreOf(const Loop& loop) {
    const Weights<long double>& w = loop.weights;
    Core core;
    core.terms = Reduce(loop.plant, w.P == 0, w.I == 0, w.D == 0);
    core.polynomial = Characteristic(core.terms, w);
    const int n = core.terms.Degree();
    core.finite = std::all_of(core.polynomial.begin(), core.polynomial.begin() + n,
                              [](long double c) { return std::isfinite(c); });
    if (!core.finite) {
        core.radius = kInf;
        core.verdict = Verdict::Unstable;
        return core;
    }
    core.poles = MonicRoots(std::span(core.polynomial.data(), static_cast<std::size_t>(n)));
    core.radius = 0;
    for (std::size_t k = 0; k < core.poles.count; ++k)
        core.radius = std::max(core.radius, std::abs(core.poles.values[k]));
    core.verdict = VerdictOf(core.radius);
    core.margins = MarginsOf(loop.plant, w);
    if (core.verdict != Verdict::Stable) core.margins.delaySteps = 0;
    return core;
}

// Decreasing magnitude, then real part, then imaginary part.
bool Before(const Complex& a, const Complex& b) {
    const long double ma = std::abs(a), mb = std::abs(b);
    if (ma != mb) return ma > mb;
    if (a.real() != b.real()) return a.real() > b.real();
    return a.imag() > b.imag();
}

LoopFigures FiguresOf(const Core& core) {
    LoopFigures f;
    for (int k = core.terms.Degree(); k >= 0; --k) f.polynomial.push_back(core.polynomial[k]);
    f.spectralRadius = core.radius;
    f.verdict = core.verdict;
    if (!core.finite) return f;
    std::vector<Complex> poles(core.poles.values.begin(), core.poles.values.begin() + core.poles.count);
    std::ranges::sort(poles, Before);
    const Complex dominant = poles.front();
    if (dominant.imag() != 0) {
        const long double logRadius = std::log(std::abs(dominant));
        const long double angle = std::atan2(std::fabs(dominant.imag()), dominant.real());
        f.dampingRatio = -logRadius / std::hypot(logRadius, angle);
        f.periodSteps = 2 * std::numbers::pi_v<long double> / angle;
    }
    if (core.verdict == Verdict::Stable) {
        const long double steps = core.radius == 0 ? 1 : std::ceil(std::log(0.02L) / std::log(core.radius));
        f.settlingSteps = std::max<std::int64_t>(1, static_cast<std::int64_t>(steps));
    }
    f.poles = std::move(poles);
    f.margins = core.margins;
    return f;
}

LoopStability Analyse(const Loop& loop) {
    LoopStability s;
    if (loop.exists) s.figures = FiguresOf(CoreOf(loop));
    s.stableRanges = StableRanges(loop.plant, loop.values);
    return s;
}

LoopSummary Summarise(const Loop& loop) {
    if (!loop.exists) return {};
    const Core core = CoreOf(loop);
    if (!core.finite) return {core.radius, std::nullopt, std::nullopt};
    return {core.radius, core.margins.gain, core.margins.phaseDegrees};
}

}  // namespace

LoopStability StabilityOf(const NormalLoop& loop) { return Analyse(LoopOf(loop)); }
LoopStability StabilityOf(const ScaledLoop& loop) { return Analyse(LoopOf(loop)); }

LoopSummary SummaryOf(const NormalLoop& loop) { return Summarise(LoopOf(loop)); }
LoopSummary SummaryOf(const ScaledLoop& loop) { return Summarise(LoopOf(loop)); }

}  // namespace pidanalysis
