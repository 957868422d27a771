// The level figures beyond overshoot, rise, settling and final error (peak,
// undershoot, settling min and max), the settings they are measured with,
// and where two readings of a definition would give different numbers.
#include <pidanalysis/metrics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "metrics_testing.h"

namespace pidanalysis {
namespace {

using std::nullopt;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

MetricsSettings Extended(long double band = 2, long double low = 10, long double high = 90) {
    return {band, low, high, true};
}

struct Figures {
    std::optional<double> overshoot;
    std::optional<std::int64_t> rise, settling;
    double finalError;
    std::optional<PeakOutput> peak = nullopt;
    std::optional<double> undershoot = nullopt, settlingMin = nullopt, settlingMax = nullopt;
};

LevelResponse Answer(const Figures& f) {
    LevelResponse r;
    r.overshootPercent = f.overshoot;
    r.riseSteps = f.rise;
    r.settlingSteps = f.settling;
    r.finalError = f.finalError;
    r.peak = f.peak;
    r.undershootPercent = f.undershoot;
    r.settlingMin = f.settlingMin;
    r.settlingMax = f.settlingMax;
    return r;
}

struct StepCase {
    std::string name;
    MetricsSettings settings;
    std::vector<double> setpoint, output;
    std::size_t level;  // from 0
    Figures expected;   // both controllers given the output
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class StepFiguresTest : public ::testing::TestWithParam<StepCase> {};

// Equal, a NaN equal to a NaN.
bool Same(const std::optional<double>& a, const std::optional<double>& b) {
    return a.has_value() == b.has_value() && (!a || *a == *b || (std::isnan(*a) && std::isnan(*b)));
}

::testing::AssertionResult Same(const LevelResponse& a, const LevelResponse& b) {
    const auto peakValue = [](const LevelResponse& r) { return r.peak ? std::optional(r.peak->value) : nullopt; };
    const auto peakStep = [](const LevelResponse& r) { return r.peak ? r.peak->step : -1; };
    if (Same(a.overshootPercent, b.overshootPercent) && a.riseSteps == b.riseSteps &&
        a.settlingSteps == b.settlingSteps && Same(a.finalError, b.finalError) && Same(peakValue(a), peakValue(b)) &&
        peakStep(a) == peakStep(b) && Same(a.undershootPercent, b.undershootPercent) &&
        Same(a.settlingMin, b.settlingMin) && Same(a.settlingMax, b.settlingMax))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ::testing::PrintToString(a) << " is not " << ::testing::PrintToString(b);
}

TEST_P(StepFiguresTest, MeasureTheLevelAsDefined) {
    const StepCase& c = GetParam();
    const RunMetrics m = FeedWith(c.settings, c.setpoint, c.output, c.output);
    ASSERT_GT(m.levels.size(), c.level);
    EXPECT_TRUE(Same(m.levels[c.level].normal, Answer(c.expected)));
    EXPECT_TRUE(Same(m.levels[c.level].scaled, Answer(c.expected)));
    EXPECT_EQ(m.settings, c.settings);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, StepFiguresTest,
    ::testing::Values(
        // Up by 4 from 0: below the start first (-1, 25 % under), 10 % (0.4)
        // at step 3, 90 % (3.6) at step 4; the peak 5 at step 4 and again at
        // step 6 (the first counts); outside the band 3.92..4.08 up to step
        // 6; from step 4 on between 3.5 and 5.
        StepCase{"UpWithUndershootAndOvershoot",
                 Extended(),
                 {0, 0, 4, 4, 4, 4, 4, 4},
                 {0, 0, -1, 3, 5, 3.5, 5, 4},
                 1,
                 {25, 1, 5, 0, PeakOutput{5, 4}, 25, 3.5, 5}},
        // The first level rises from the output at step 0 (0) to 3, never
        // past 3: no overshoot nor undershoot, the peak 3 at step 2.
        StepCase{"FirstLevel",
                 Extended(),
                 {3, 3, 3, -1, -1, -1, -1},
                 {0, 2, 3, 3.5, 0, -1.5, -1},
                 0,
                 {0, 1, 2, 0, PeakOutput{3, 2}, 0, 3, 3}},
        // Then down by 4 from 3: first up to 3.5 against the change (0.5 is
        // 12.5 %), 10 % (2.6) at step 4, 90 % (-0.6) at step 5; the peak is
        // the lowest output, -1.5 at step 5 (12.5 % beyond); the band
        // -1.08..-0.92 from step 6.
        StepCase{"DownWithUndershootAndOvershoot",
                 Extended(),
                 {3, 3, 3, -1, -1, -1, -1},
                 {0, 2, 3, 3.5, 0, -1.5, -1},
                 1,
                 {12.5, 1, 3, 0, PeakOutput{-1.5, 5}, 12.5, -1.5, -1}},
        // 90 % is never reached: no rise, so no settling min and max either.
        StepCase{"NeverRises",
                 Extended(),
                 {10, 10, 10, 10},
                 {0, 5, 8, 8.5},
                 0,
                 {0, nullopt, nullopt, 1.5, PeakOutput{8.5, 3}, 0, nullopt, nullopt}},
        StepCase{"ZeroChange", Extended(), {0, 0, 0}, {0, 0.5, -0.25}, 0, {nullopt, nullopt, nullopt, 0.25}},
        // A NaN output sticks in the peak (from its step), the undershoot and
        // the settling min and max, and is outside the band.
        StepCase{"NaNOutput",
                 Extended(),
                 {0, 0, 4, 4, 4, 4},
                 {0, 0, 4, kNaN, 4, 4},
                 1,
                 {kNaN, 0, 2, 0, PeakOutput{kNaN, 3}, kNaN, kNaN, kNaN}},
        // Up by 100. The defaults: rise from 20 (step 3) to 93 (step 4),
        // inside 98..102 from step 6, 4 steps after the level's first.
        StepCase{"DefaultLimits",
                 Extended(),
                 {0, 0, 100, 100, 100, 100, 100},
                 {0, 0, 4, 20, 93, 97, 99},
                 1,
                 {0, 1, 4, 1, PeakOutput{99, 6}, 0, 93, 99}},
        // 3 % to 95 %: from 4 (step 2) to 97 (step 5); a band of 5 %: inside
        // 95..105 from step 5; settling min and max after the new rise.
        StepCase{"OtherLimits",
                 Extended(5, 3, 95),
                 {0, 0, 100, 100, 100, 100, 100},
                 {0, 0, 4, 20, 93, 97, 99},
                 1,
                 {0, 3, 3, 1, PeakOutput{99, 6}, 0, 97, 99}},
        // 0 % to 100 %: the start itself is reached at once, the level never.
        StepCase{"WholeChange",
                 Extended(2, 0, 100),
                 {0, 0, 100, 100, 100, 100, 100},
                 {0, 0, 4, 20, 93, 97, 99},
                 1,
                 {0, nullopt, 4, 1, PeakOutput{99, 6}, 0, nullopt, nullopt}},
        // The lines are start + fraction x change in extended precision: -200
        // + 0.9 x 222 is the double -0.2, which the output -0.2 reaches at
        // step 3 (-200 + 222 x 9 / 10 would lie a little above it, reached at
        // step 4 only).
        StepCase{"UpperLineIsStartPlusFractionOfChange",
                 Extended(),
                 {-200, -200, 22, 22, 22},
                 {-200, -200, -100, -0.2, 22},
                 1,
                 {0, 1, 2, 0, PeakOutput{22, 4}, 0, -0.2, 22}},
        // The band's edges are the level's value plus and minus the band in
        // extended precision, and the output is compared with them: the
        // double 3.02 lies 1.8e-17 beyond 1 + 2 % of 101, outside at step 2
        // (|3.02 - 1| rounded to double would equal 2.02, inside).
        StepCase{"BandEdgeAgainstTheOutput",
                 MetricsSettings{},
                 {-100, -100, 1, 1, 1},
                 {-100, -100, 3.02, 1, 1},
                 1,
                 {static_cast<double>((static_cast<long double>(3.02) - 1) * 100 / 101), 0, 1, 0}}),
    [](const auto& info) { return info.param.name; });

// The figures of the normal controller alone are its figures beside any
// scaled output, and none of the scaled one's; through columns with no
// scaled output, in pieces, as well.
TEST(NormalAloneTest, GivesTheNormalControllersFiguresOnly) {
    std::vector<double> setpoint, normal, scaled;
    for (int i = 0; i < 1000; ++i) {
        setpoint.push_back(i < 100 ? 0 : i < 400 ? 0.25 * i : 200);
        normal.push_back(i < 600 ? 0 : i == 600 ? 250 : 200);
        scaled.push_back(i % 7);
    }
    const RunMetrics both = FeedWith(Extended(), setpoint, normal, scaled);
    const RunMetrics alone = FeedNormal(setpoint, normal, Extended());
    EXPECT_TRUE(both.withScaled);
    EXPECT_FALSE(alone.withScaled);
    EXPECT_EQ(alone.steps, both.steps);
    EXPECT_EQ(alone.normal, both.normal);
    EXPECT_EQ(alone.scaled, ControllerMetrics{});
    ASSERT_EQ(alone.levels.size(), both.levels.size());
    for (std::size_t k = 0; k < alone.levels.size(); ++k) {
        EXPECT_EQ(alone.levels[k].normal, both.levels[k].normal);
        EXPECT_EQ(alone.levels[k].scaled, LevelResponse{});
    }
    // Pieces taken where they lie (two slices from the first) and through
    // the pending steps.
    for (const std::size_t piece : {300, 600}) {
        MetricsAccumulator pieces(Extended(), MetricsAccumulator::Controllers::NormalAlone);
        for (std::size_t at = 0; at < setpoint.size(); at += piece) {
            const std::size_t n = std::min(piece, setpoint.size() - at);
            pieces.Add(pidcore::StepColumns{normal.data() + at, nullptr, setpoint.data() + at, n});
        }
        EXPECT_EQ(pieces.Result(), alone) << piece;
    }
}

// The settings' texts: a percentage as a value box writes a real, with the
// separator in use or a full stop, within each setting's range.
TEST(MetricsSettingsTest, ReadsThePercentagesWithinTheirRanges) {
    using Limits = std::optional<std::pair<long double, long double>>;
    const std::vector<std::pair<std::string, std::optional<long double>>> bands = {
        {"2", 2},       {"2,5", 2.5L},    {"2.5", 2.5L},   {" 5 ", 5},     {"1e1", 10},   {"0,001", 0.001L},
        {"0", nullopt}, {"100", nullopt}, {"-1", nullopt}, {"x", nullopt}, {"", nullopt}, {"2;5", nullopt}};
    for (const auto& [text, band] : bands) EXPECT_EQ(ReadSettlingBand(text, U','), band) << text;
    const std::vector<std::pair<std::string, Limits>> limits = {{"10:90", Limits{{10, 90}}},
                                                                {"0:100", Limits{{0, 100}}},
                                                                {"2,5:97.5", Limits{{2.5L, 97.5L}}},
                                                                {"90:10", nullopt},
                                                                {"10:10", nullopt},
                                                                {"10", nullopt},
                                                                {"10:90:5", nullopt},
                                                                {"-1:50", nullopt},
                                                                {"10:101", nullopt},
                                                                {":90", nullopt}};
    for (const auto& [text, limit] : limits) EXPECT_EQ(ReadRiseLimits(text, U','), limit) << text;
    EXPECT_TRUE(MetricsSettings{}.DefaultLimits());
    EXPECT_TRUE((MetricsSettings{2, 10, 90, true}.DefaultLimits()));
    EXPECT_FALSE((MetricsSettings{2, 10, 95, false}.DefaultLimits()));
}

}  // namespace
}  // namespace pidanalysis
