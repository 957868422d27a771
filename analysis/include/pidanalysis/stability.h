// Stability of the two closed loops from their four values: the
// characteristic polynomial in lowest terms, its poles, a verdict, the
// dominant mode, gain, phase and delay margins, and the range of each value
// over which the loop is stable with the other three held; and their text
// forms (a table, JSON, a sweep's CSV columns).
//
// The loops, from the control laws of the two runs (one step is one time
// unit, frequencies w are in radians per step, 0 < w <= pi):
//   normal: L(z) = (Kp + Ki Dt z/(z-1) + Kd (z-1)/(Dt z)) Dt/(z-1)
//   scaled: L(z) = Pot (Kp + Ki z/(z-1) + Kd (z-1)/z) / z
// The poles are those of the closed loop from setpoint to output, L/(1 + L),
// in lowest terms: a factor z or z-1 common to L's numerator and denominator
// cancels (Ki = 0 leaves no pole at 1, Kd = 0 none at 0). The state that the
// scaled run takes over from the normal one moves its starting point, not
// its poles.
//
// All functions are pure and may be called from any thread.
#pragma once

#include <pidanalysis/metrics.h>
#include <pidcore/pidcore.h>

#include <array>
#include <complex>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pidanalysis {

// The loops' values, as the runs take them.
using NormalLoop = pidcore::TNormalPidParams;
using ScaledLoop = pidcore::TScaledPidParams;

// A pole within this of the unit circle (|radius - 1| <= it) makes the loop
// marginal. It covers what the extended arithmetic cannot decide: a double
// pole is found to within about the square root of its precision (2e-10),
// and a pole this close to the circle changes the error by less than a
// factor e^2 over the longest run (2^31 steps), so no run can tell it from
// one on the circle.
inline constexpr long double kMarginalTolerance = 1e-9L;

enum class Verdict { Stable, Marginal, Unstable };

// An open interval; low may be -inf and high +inf.
struct Interval {
    long double low, high;
    friend bool operator==(const Interval&, const Interval&) = default;
};

// The loop's margins, from L on the unit circle (which does not depend on
// what cancels).
struct Margins {
    // The smallest factor k over the phase crossovers (L real and negative)
    // with k L = -1 there, and its crossover's frequency; +inf and no
    // frequency without a phase crossover. w = pi is always a candidate.
    // Where L is real, or |L| = 1, at every frequency, the crossover at pi is
    // the one taken.
    long double gain = 0;
    long double gainDb = 0;  // 20 log10(gain)
    std::optional<long double> gainFrequency;
    // The smallest 180 + arg L over the gain crossovers (|L| = 1), in
    // degrees, (-180, 180], and its crossover's frequency; +inf and no
    // frequency without a gain crossover.
    long double phaseDegrees = 0;
    std::optional<long double> phaseFrequency;
    // For a stable loop the smallest delay, in steps (as a real number),
    // that puts a pole on the circle: at each gain crossover the phase
    // margin taken into [0, 360) degrees over its frequency; +inf without a
    // gain crossover. 0 for a loop that is not stable.
    long double delaySteps = 0;
};

// The figures of a loop that exists.
struct LoopFigures {
    // Monic, highest power first: degree 3, or less where a factor cancels.
    std::vector<long double> polynomial;
    // By decreasing magnitude, then real part, then imaginary part (a complex
    // pair with its positive imaginary part first). Empty when the
    // polynomial has a coefficient beyond the extended range.
    std::optional<std::vector<std::complex<long double>>> poles;
    // The largest |pole|; +inf when the poles are beyond the range (a
    // coefficient that large needs a pole beyond 1e1600).
    long double spectralRadius = 0;
    Verdict verdict = Verdict::Unstable;  // stable: radius < 1 - tolerance
    // Of the dominant pole (the first) when it is one of a complex pair
    // r e^(+-i theta): the damping ratio -ln r / sqrt(ln^2 r + theta^2) of
    // the matching continuous pole and the period 2 pi / theta in steps.
    std::optional<long double> dampingRatio;
    std::optional<long double> periodSteps;
    // For a stable loop the least number of steps k >= 1 with radius^k <=
    // 0.02: the steps for its slowest mode to fall to 2 %; empty (never) for
    // a loop that is not stable.
    std::optional<std::int64_t> settlingSteps;
    // Empty together with the poles.
    std::optional<Margins> margins;
};

struct LoopStability {
    // Empty when there is no loop: Dt = 0 or Pot = 0 (the normal run divides
    // by Dt; the scaled one sees no error), or all three gains zero.
    std::optional<LoopFigures> figures;
    // The values of Kp, Ki, Kd and then Dt or Pot (each with the other three
    // held) for which the loop is stable, as open intervals in increasing
    // order. The poles counted are those of the loop in the lowest terms it
    // has whatever the value varied, so a value at which a further factor
    // cancels keeps that pole: Ki = 0 ends a range, as its pole at 1 does,
    // though the loop there may be stable (its verdict says). An end is a
    // value where a pole meets the circle, or one at which there is no loop.
    std::array<std::vector<Interval>, 4> stableRanges;
};

LoopStability StabilityOf(const NormalLoop& loop);
LoopStability StabilityOf(const ScaledLoop& loop);

// What a sweep's row and a map's cell show of a loop: LoopStability's
// spectral radius, gain margin and phase margin in degrees, without the
// poles' list and the ranges. All empty without a loop; the margins empty
// where the poles are.
struct LoopSummary {
    std::optional<long double> spectralRadius, gainMargin, phaseMargin;
    friend bool operator==(const LoopSummary&, const LoopSummary&) = default;
};

LoopSummary SummaryOf(const NormalLoop& loop);
LoopSummary SummaryOf(const ScaledLoop& loop);

// The loop's frequency response L(e^(iw)) at 0 < w <= pi, the same whether a
// factor cancels or not, worked out as the margins are. Of a loop that does
// not exist (no figures) it is what the formula gives, nothing a run sees.
std::complex<long double> FrequencyResponse(const NormalLoop& loop, long double w);
std::complex<long double> FrequencyResponse(const ScaledLoop& loop, long double w);

// The text forms write numbers and what is missing as the metrics' do (see
// metrics.h): an undefined figure is "-", null or an empty field, "never" a
// settling that does not come, "inf" an infinite margin or an open end. A
// loop given as empty is one whose values did not convert: all its figures
// are undefined, and the message is the caller's to report.

// Human-readable, the two loops side by side, then a note that the state the
// runs share moves where the scaled run starts, not its poles; ends with '\n'.
std::string StabilityTable(const std::optional<LoopStability>& normal, const std::optional<LoopStability>& scaled);

// {"normal": {...}, "scaled": {...}} on one line, ending with '\n'; a loop
// whose values did not convert is null.
std::string StabilityJson(const std::optional<LoopStability>& normal, const std::optional<LoopStability>& scaled);

// A sweep's rows with six more columns before "error":
// normal_spectral_radius, normal_gain_margin, normal_phase_margin and the
// same three scaled_. A loop given as empty leaves its three fields empty.
struct SweepStability {
    std::optional<LoopSummary> normal, scaled;
};
std::string StabilitySweepHeader(const SweepLayout& layout);
std::string StabilitySweepRow(const SweepLayout& layout, const std::vector<std::string>& values,
                              const RunMetrics& metrics, const SweepStability& stability);
// A run that stopped: its figures empty, the loops' stability given, then
// the message.
std::string StabilitySweepErrorRow(const SweepLayout& layout, const std::vector<std::string>& values,
                                   std::string_view message, const SweepStability& stability);

// The rows of a sweep that does not simulate: the value columns of the
// layout, the six stability columns, then "error" (the message of a value
// that did not convert, empty otherwise).
std::string StabilityOnlyHeader(const SweepLayout& layout);
std::string StabilityOnlyRow(const std::vector<std::string>& values, const SweepStability& stability,
                             std::string_view message = {});

}  // namespace pidanalysis
