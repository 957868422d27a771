// Setpoint levels found in a schedule and each controller's response to them.
#include <pidanalysis/metrics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "metrics_testing.h"

namespace pidanalysis {
namespace {

using std::nullopt;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

LevelResponse Answer(std::optional<double> overshoot, std::optional<std::int64_t> rise,
                     std::optional<std::int64_t> settling, double finalError) {
    LevelResponse r;
    r.overshootPercent = overshoot;
    r.riseSteps = rise;
    r.settlingSteps = settling;
    r.finalError = finalError;
    return r;
}

struct LevelCase {
    std::string name;
    std::vector<double> setpoint, output;
    // first step, length, value, change; both controllers given the output
    std::vector<LevelMetrics> levels;
};

void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

LevelMetrics Level(std::int64_t first, std::int64_t length, double value, double change,
                   const LevelResponse& response) {
    return {first, length, value, change, response, response};
}

class LevelMetricsTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelMetricsTest, FindsTheLevelsAndMeasuresTheResponse) {
    const LevelCase& c = GetParam();
    const RunMetrics m = Feed(c.setpoint, c.output, c.output);
    EXPECT_EQ(m.steps, static_cast<std::int64_t>(c.setpoint.size()));
    EXPECT_EQ(m.levels, c.levels);
    EXPECT_EQ(m.levelsNotReported, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Schedules, LevelMetricsTest,
    ::testing::Values(
        // 10 % (0.4) at step 3, 90 % (3.6) at step 4; 0.5 beyond 4 is 12.5 %
        // of the change; outside the band of 0.08 up to step 4.
        LevelCase{"StepUpWithOvershoot",
                  {0, 0, 4, 4, 4, 4},
                  {0, 0, 0, 3, 4.5, 4},
                  {Level(0, 2, 0, 0, Answer(nullopt, nullopt, nullopt, 0)), Level(2, 4, 4, 4, Answer(12.5, 1, 3, 0))}},
        // The first level's change is taken from the output at step 0.
        // Down from 3 by 4: 10 % is 2.6 (step 4), 90 % is -0.6 (step 5); 0.5
        // below -1 is 12.5 %.
        LevelCase{"StepDownWithUndershoot",
                  {3, 3, 3, -1, -1, -1, -1},
                  {0, 2, 3, 3, 0, -1.5, -1},
                  {Level(0, 3, 3, 3, Answer(0, 1, 2, 0)), Level(3, 4, -1, -4, Answer(12.5, 1, 3, 0))}},
        // A change of 100: an output exactly on the 10 % line (10) and on the
        // 90 % line (90) has reached it; exactly on the band's edges (98,
        // 102) is inside. Rise 4 - 2, settling from step 5 (the last outside
        // is 4), overshoot 2 %.
        LevelCase{"ExactlyOnTheLines",
                  {0, 0, 100, 100, 100, 100, 100, 100},
                  {0, 0, 10, 50, 90, 102, 98, 100},
                  {Level(0, 2, 0, 0, Answer(nullopt, nullopt, nullopt, 0)), Level(2, 6, 100, 100, Answer(2, 2, 3, 0))}},
        LevelCase{
            "ExactlyOnTheLinesGoingDown",
            {0, 0, -100, -100, -100, -100, -100, -100},
            {0, 0, -10, -50, -90, -102, -98, -100},
            {Level(0, 2, 0, 0, Answer(nullopt, nullopt, nullopt, 0)), Level(2, 6, -100, -100, Answer(2, 2, 3, 0))}},
        // One ulp short of each line is not there yet: 10 % at step 3, 90 %
        // at step 5; one ulp beyond the band's edge at step 6 is outside.
        LevelCase{
            "OneUlpShortOfTheLines",
            {0, 0, 100, 100, 100, 100, 100, 100},
            {0, 0, std::nextafter(10.0, 0.0), 10, std::nextafter(90.0, 0.0), 90, std::nextafter(102.0, 200.0), 98},
            {Level(0, 2, 0, 0, Answer(nullopt, nullopt, nullopt, 0)),
             Level(2, 6, 100, 100, Answer(std::nextafter(102.0, 200.0) - 100, 2, 5, 2))}},
        LevelCase{"NeverRisesNorSettles",
                  {10, 10, 10, 10},
                  {0, 5, 8, 8.5},
                  {Level(0, 4, 10, 10, Answer(0, nullopt, nullopt, 1.5))}},
        // Inside the band at steps 2 and 3, outside again at the last step.
        LevelCase{"LeavesTheBandAtTheEnd",
                  {1, 1, 1, 1, 1},
                  {0, 1.5, 1, 1, 0.9},
                  {Level(0, 5, 1, 1, Answer(50, 0, nullopt, 1 - 0.9))}},
        LevelCase{
            "InsideTheBandFromTheFirstStep",
            {0, 0, 2, 2, 2},
            {0, 0, 1.96875, 2.03125, 2},
            {Level(0, 2, 0, 0, Answer(nullopt, nullopt, nullopt, 0)), Level(2, 3, 2, 2, Answer(1.5625, 0, 0, 0))}},
        // The one-step setpoint 3 is no level, but the next level's change
        // is taken from it.
        LevelCase{"OneStepIsNoLevel",
                  {0, 0, 3, 5, 5},
                  {0, 0, 0, 0, 0},
                  {Level(0, 2, 0, 0, Answer(nullopt, nullopt, nullopt, 0)),
                   Level(3, 2, 5, 2, Answer(0, nullopt, nullopt, 5))}},
        LevelCase{"RampHasNoLevels", {0, 1, 2, 3, 4}, {0, 0.5, 1, 1.5, 2}, {}},
        // Zero change: no direction and no band, whatever the output does.
        LevelCase{
            "ZeroChange", {0, 0, 0}, {0, 0.5, -0.25}, {Level(0, 3, 0, 0, Answer(nullopt, nullopt, nullopt, 0.25))}},
        // NaN equals nothing, not even itself: every step is a run of one.
        LevelCase{"NaNSetpointHasNoLevels", {kNaN, kNaN, kNaN}, {0, 0, 0}, {}},
        LevelCase{"InfiniteSetpoint",
                  {kInf, kInf},
                  {0, 1},
                  {Level(0, 2, kInf, kInf, Answer(nullopt, nullopt, nullopt, kInf))}},
        LevelCase{"EmptyRun", {}, {}, {}},
        // The change and the final error are the double difference rounded
        // once: 1 - (2^-54 + 2^-106) is just below 1 - 2^-54, the midpoint of
        // 1 - 2^-53 and 1, so it rounds down; rounded first to extended
        // precision it lands on the midpoint and then goes to 1.
        LevelCase{"ChangeAndFinalErrorRoundedOnce",
                  {1, 1},
                  {0x1p-54 + 0x1p-106, 0x1p-54 + 0x1p-106},
                  {Level(0, 2, 1, 1 - 0x1p-53, Answer(0, nullopt, nullopt, 1 - 0x1p-53))}}),
    [](const auto& info) { return info.param.name; });

// The two controllers are measured apart, each against the same level.
TEST(LevelMetricsSeparateTest, EachControllerHasItsOwnResponse) {
    const RunMetrics m = Feed({5, 5, 5, 5, 5, 5, 5, 5}, {0, 2, 11, 5.5, 5, 5, 5, 5}, {0, 1, 2, 3, 4, 4.5, 4.75, 5});
    ASSERT_EQ(m.levels.size(), 1u);
    EXPECT_EQ(m.levels[0].normal, Answer(120, 1, 4, 0));
    EXPECT_EQ(m.levels[0].scaled, Answer(0, 4, 7, 0));
}

// The normal controller's output at step 0 sets where the first level starts.
TEST(LevelMetricsSeparateTest, FirstLevelStartsFromTheNormalOutput) {
    const RunMetrics m = Feed({5, 5, 5}, {1, 3, 5}, {0, 1, 5});
    ASSERT_EQ(m.levels.size(), 1u);
    EXPECT_EQ(m.levels[0].change, 4);
    EXPECT_EQ(m.levels[0].normal.riseSteps, 1);
    // 10 % is 1.4 and 90 % is 4.6 for both: the scaled output's 1 is not yet
    // at 10 %.
    EXPECT_EQ(m.levels[0].scaled.riseSteps, 0);
}

TEST(LevelMetricsSeparateTest, ReportsTheFirstLevelsAndCountsTheRest) {
    const std::vector<double> setpoint = {1, 1, 2, 2, 3, 3, 4, 4, 5};
    const RunMetrics m = Feed(setpoint, setpoint, setpoint, 2);
    ASSERT_EQ(m.levels.size(), 2u);
    EXPECT_EQ(m.levels[0].value, 1);
    EXPECT_EQ(m.levels[1].value, 2);
    EXPECT_EQ(m.levelsNotReported, 2);
    EXPECT_TRUE(MetricsTable(m).ends_with("\n2 more levels not shown\n"));
}

// Result in the middle of a run is the result of the steps so far, the open
// level included, and does not disturb what follows.
TEST(LevelMetricsSeparateTest, ResultAtAnyTimeIsThatOfThePrefix) {
    const std::vector<double> setpoint = {0, 0, 3, 3, 3, 1, 2, 2, 2, 2, 7, 7};
    const std::vector<double> normal = {0, 0, 1, 4, 3, 2, 1, 2.5, 2, 2, 2, 6.9};
    const std::vector<double> scaled = {0, 0.5, 2, 3, 3.1, 3, 0, 1, 1.9, 2, 4, 7};
    MetricsAccumulator accumulator;
    for (std::size_t k = 0; k < setpoint.size(); ++k) {
        accumulator.Add({.normal = normal[k], .scaled = scaled[k], .setpoint = setpoint[k]});
        const std::vector<double> s(setpoint.begin(), setpoint.begin() + k + 1);
        EXPECT_EQ(accumulator.Result(), Feed(s, normal, scaled)) << "after step " << k;
    }
}

// A thousand steps: setpoint 0 for 100 steps, a ramp of 0.25 i over steps
// 100..399, then 200 over steps 400..999 (a change of 200 - 99.75). The normal
// output jumps to 250 at step 600 and holds 200 from 601; the scaled output
// stays 0. Long enough for levels and the ramp to cross any internal slices.
struct LongRun {
    std::vector<double> setpoint, normal, scaled;

    LongRun() {
        for (int i = 0; i < 1000; ++i) {
            setpoint.push_back(i < 100 ? 0 : i < 400 ? 0.25 * i : 200);
            normal.push_back(i < 600 ? 0 : i == 600 ? 250 : 200);
            scaled.push_back(0);
        }
    }
};

TEST(LongRunTest, LevelsAndSumsSpanTheWholeRun) {
    const LongRun run;
    const RunMetrics m = Feed(run.setpoint, run.normal, run.scaled);
    ASSERT_EQ(m.levels.size(), 2u);
    EXPECT_EQ(m.levels[0], Level(0, 100, 0, 0, Answer(nullopt, nullopt, nullopt, 0)));
    const LevelMetrics& second = m.levels[1];
    EXPECT_EQ(second.firstStep, 400);
    EXPECT_EQ(second.length, 600);
    EXPECT_EQ(second.change, 100.25);
    ASSERT_TRUE(second.normal.overshootPercent);
    EXPECT_DOUBLE_EQ(*second.normal.overshootPercent, 50 * 100 / 100.25);
    // Past 10 % and 90 % at once at step 600; inside the band from 601.
    EXPECT_EQ(second.normal.riseSteps, 0);
    EXPECT_EQ(second.normal.settlingSteps, 201);
    EXPECT_EQ(second.normal.finalError, 0);
    EXPECT_EQ(second.scaled, Answer(0, nullopt, nullopt, 200));
    // The ramp's errors 0.25 i (i = 100..399) sum to 18712.5, their squares
    // to 0.0625 x 20925050, times i to 0.25 x 20925050; the largest error is
    // the level's first, 200 at step 400.
    EXPECT_EQ(m.normal, (ControllerMetrics{18712.5 + 200 * 200 + 50, 1307815.625 + 200 * 40000 + 2500,
                                           5231262.5 + 200 * 99900 + 600 * 50, LargestError{200, 400}}));
    EXPECT_EQ(m.scaled, (ControllerMetrics{18712.5 + 600 * 200, 1307815.625 + 600 * 40000, 5231262.5 + 200 * 419700,
                                           LargestError{200, 400}}));
}

// The same level after 1..300 alternating single steps (no levels, the last
// one 1): its figures are those of the level alone, wherever it starts.
TEST(LongRunTest, LevelDoesNotDependOnWhereItStarts) {
    const std::vector<double> response = {0, 2, 6, 5.5, 5, 5, 5, 5};
    for (int start = 1; start <= 300; ++start) {
        std::vector<double> setpoint, output;
        for (int i = 0; i < start; ++i) {
            setpoint.push_back((start - 1 - i) % 2 == 0 ? 1 : 2);
            output.push_back(1);
        }
        setpoint.insert(setpoint.end(), response.size(), 5);
        output.insert(output.end(), response.begin(), response.end());
        const RunMetrics m = Feed(setpoint, output, output);
        ASSERT_EQ(m.levels.size(), 1u) << "level from step " << start;
        EXPECT_EQ(m.levels[0], Level(start, 8, 5, 4, Answer(25, 1, 4, 0))) << "level from step " << start;
    }
}

// As above, over steps that cross any internal slices.
TEST(LongRunTest, ResultAtAnyTimeIsThatOfThePrefix) {
    const LongRun run;
    MetricsAccumulator accumulator;
    for (std::size_t k = 0; k < run.setpoint.size(); ++k) {
        accumulator.Add({.normal = run.normal[k], .scaled = run.scaled[k], .setpoint = run.setpoint[k]});
        const std::vector<double> prefix(run.setpoint.begin(), run.setpoint.begin() + k + 1);
        ASSERT_EQ(accumulator.Result(), Feed(prefix, run.normal, run.scaled)) << "after step " << k;
    }
}

// Columns handed in pieces of any size, some taken where they lie and some
// through the pending steps, give what the steps one by one give.
TEST(LongRunTest, ColumnsInPiecesAreTheStepsOneByOne) {
    const LongRun run;
    const RunMetrics byStep = Feed(run.setpoint, run.normal, run.scaled);
    const std::vector<std::vector<std::size_t>> cuts = {
        {1000}, {256, 256, 256, 232}, {1, 255, 300, 444}, {3, 600, 1, 396}, {255, 257, 488}};
    for (const auto& pieces : cuts) {
        MetricsAccumulator accumulator;
        std::size_t at = 0;
        for (const std::size_t n : pieces) {
            accumulator.Add(
                pidcore::StepColumns{run.normal.data() + at, run.scaled.data() + at, run.setpoint.data() + at, n});
            at += n;
        }
        ASSERT_EQ(at, run.setpoint.size());
        EXPECT_EQ(accumulator.Result(), byStep) << "first piece " << pieces[0] << ", second " << pieces[1];
    }
}

}  // namespace
}  // namespace pidanalysis
