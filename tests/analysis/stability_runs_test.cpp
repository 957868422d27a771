// The stability figures against the real loops: both runs of a click made by
// pidcore's RunCommand on one setpoint held for the whole run.
#include <pidanalysis/stability.h>
#include <pidcore/pidcore.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <span>
#include <string>
#include <vector>

#include "stability_testing.h"

namespace pidanalysis {
namespace {

const NormalLoop kNormal{2, 0.5L, 0.05L, 0.1L};
const ScaledLoop kScaled{0.1L, 0.1L, 0.01L, 1};

// Keeps the outputs of a run.
class Outputs final : public pidcore::SeriesSink {
public:
    void Clear() override { values.clear(); }
    void Add(std::span<const pidcore::Point> points) override {
        for (const pidcore::Point& p : points) values.push_back(p.Y);
    }
    bool Reserve(std::size_t) override { return true; }
    std::vector<double> values;
};

// A value as a box holds it, with digits enough to convert back to the very
// same extended number.
std::string Text(long double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.21Lg", value);
    return text;
}

struct Held {
    std::vector<double> normalError, scaledError;  // 1 - output, step by step
    std::string stop;                              // the message of the fault that stopped it
};

// Both loops of a click on the setpoint 1 for steps 0 .. steps - 1.
Held Hold(const NormalLoop& n, const ScaledLoop& s, std::int64_t steps) {
    const pidcore::TextLines memo5(std::to_string(steps - 1) + "\n2147483647\n2147483647\n2147483647\n0\n1\n0\n0");
    const pidcore::TextLines memo3(Text(n.Kp) + "\n" + Text(n.Ki) + "\n" + Text(n.Kd) + "\n" + Text(n.Dt));
    const pidcore::TextLines memo1(Text(s.Kp) + "\n" + Text(s.Ki) + "\n" + Text(s.Kd) + "\n" + Text(s.Pot));
    Outputs normal, scaled, setpoint;
    Held run;
    try {
        pidcore::RunCommand(memo5, memo3, memo1, normal, scaled, setpoint, '.');
    } catch (const std::exception& e) {
        run.stop = e.what();
    }
    for (const double y : normal.values) run.normalError.push_back(1 - y);
    for (const double y : scaled.values) run.scaledError.push_back(1 - y);
    return run;
}

// The error's factor per step from first to last: (e_last / e_first)^(1 / steps).
long double Decay(const std::vector<double>& error, std::size_t first, std::size_t last) {
    return std::pow(static_cast<long double>(error[last]) / error[first],
                    1.0L / static_cast<long double>(last - first));
}

// The error of a run held on one setpoint falls by the dominant pole each
// step once the faster modes have gone, in both loops; the state the scaled
// run takes over from the normal one (here from two Dt) changes where it
// starts, not how it falls.
TEST(StabilityRunsTest, ErrorFallsByTheDominantPole) {
    const long double normalPole = StabilityOf(kNormal).figures->poles->front().real();
    const long double scaledPole = StabilityOf(kScaled).figures->poles->front().real();
    EXPECT_TRUE(Near(normalPole, 0.9714203L, 1e-7L));
    const Held run = Hold(kNormal, kScaled, 401);
    ASSERT_EQ(run.stop, "");
    EXPECT_TRUE(Near(Decay(run.normalError, 200, 400), normalPole, 1e-10L));
    EXPECT_TRUE(Near(Decay(run.scaledError, 50, 150), scaledPole, 1e-10L));
    const Held other = Hold(NormalLoop{2, 0.5L, 0.05L, 0.4L}, kScaled, 401);
    EXPECT_NE(other.scaledError[50], run.scaledError[50]);
    EXPECT_TRUE(Near(Decay(other.scaledError, 50, 150), scaledPole, 1e-10L));
}

// How the error of a run went: its largest |e| over the second quarter of
// its first n steps and over the last quarter of them.
struct Envelope {
    double early = 0, late = 0;
};

Envelope EnvelopeOf(const std::vector<double>& error, std::size_t n) {
    n = std::min(n, error.size());
    Envelope e;
    for (std::size_t k = n / 4; k < n / 2; ++k) e.early = std::max(e.early, std::fabs(error[k]));
    for (std::size_t k = 3 * n / 4; k < n; ++k) e.late = std::max(e.late, std::fabs(error[k]));
    return e;
}

// The loop with its value k (Kp, Ki, Kd, then Dt or Pot) replaced.
NormalLoop With(NormalLoop l, int k, long double v) {
    (k == 0 ? l.Kp : k == 1 ? l.Ki : k == 2 ? l.Kd : l.Dt) = v;
    return l;
}
ScaledLoop With(ScaledLoop l, int k, long double v) {
    (k == 0 ? l.Kp : k == 1 ? l.Ki : k == 2 ? l.Kd : l.Pot) = v;
    return l;
}

// Each finite end of each stable range of both examples: a thousandth of the
// range inside it a long run completes with an error that shrinks, as far
// outside the error grows (or the run stops, having overflowed). The error
// is compared over as many steps as the radius inside needs to take it down
// a thousandfold between their two halves.
TEST(StabilityRunsTest, RangeEndsAreWhereRunsStartToGrow) {
    for (const bool normal : {true, false}) {
        const LoopStability s = normal ? StabilityOf(kNormal) : StabilityOf(kScaled);
        for (int k = 0; k < 4; ++k) {
            ASSERT_EQ(s.stableRanges[k].size(), 1u);
            const Interval range = s.stableRanges[k].front();
            const long double width = range.high - range.low;
            for (const long double end : {range.low, range.high}) {
                SCOPED_TRACE((normal ? "normal, value " : "scaled, value ") + std::to_string(k) + ", end " + Text(end));
                const long double toward = end == range.low ? 1 : -1;
                const auto loop = [&](long double v) {
                    return normal ? Loop(With(kNormal, k, v)) : Loop(With(kScaled, k, v));
                };
                const auto hold = [&](const Loop& l, std::int64_t steps) {
                    return normal ? Hold(std::get<NormalLoop>(l), kScaled, steps)
                                  : Hold(kNormal, std::get<ScaledLoop>(l), steps);
                };
                const Loop inside = loop(end + toward * width / 1000);
                const Loop outside = loop(end - toward * width / 1000);
                const LoopFigures in = *StabilityOf(inside).figures;
                ASSERT_EQ(in.verdict, Verdict::Stable);
                ASSERT_EQ(StabilityOf(outside).figures->verdict, Verdict::Unstable);
                const auto steps = std::clamp<std::int64_t>(
                    static_cast<std::int64_t>(2 * std::log(1e-3L) / std::log(in.spectralRadius)), 1000, 4'000'000);

                const Held stable = hold(inside, std::max<std::int64_t>(steps, 100'000));
                EXPECT_EQ(stable.stop, "");
                const Envelope shrinking = EnvelopeOf(normal ? stable.normalError : stable.scaledError, steps);
                EXPECT_LT(shrinking.late, shrinking.early);

                const Held unstable = hold(outside, steps);
                const Envelope growing = EnvelopeOf(normal ? unstable.normalError : unstable.scaledError, steps);
                EXPECT_TRUE(unstable.stop == "Floating point overflow" || growing.late > growing.early)
                    << unstable.stop << " " << growing.early << " " << growing.late;
            }
        }
    }
}

}  // namespace
}  // namespace pidanalysis
