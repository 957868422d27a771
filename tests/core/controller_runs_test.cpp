#include "controller_runs.h"

#include <pidcore/pidcore.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "recording_sink.h"

namespace pidcore {
namespace {

using testing::SamePoints;
using testing::RecordingSink;

// A schedule that stays at level a1 for steps 0..limit.
TScheduleParams Level(std::int32_t limit, std::int32_t a1) {
    TScheduleParams p;
    p.Limit = limit;
    p.Interval1 = p.Interval2 = p.Interval3 = std::numeric_limits<std::int32_t>::max();
    p.A1 = a1;
    return p;
}

// A schedule whose ramp i * rise starts after step interval2 (level 0 before).
TScheduleParams Ramp(std::int32_t limit, std::int32_t interval2, std::int32_t interval3, long double rise) {
    TScheduleParams p;
    p.Limit = limit;
    p.Interval2 = interval2;
    p.Interval3 = interval3;
    p.Rise = rise;
    return p;
}

TNormalPidParams Normal(long double kp, long double ki, long double kd, long double dt) { return {kp, ki, kd, dt}; }
TScaledPidParams Scaled(long double kp, long double ki, long double kd, long double pot) { return {kp, ki, kd, pot}; }

// Both runs as one click makes them: shared state, normal run first.
struct BothRuns {
    RecordingSink series1, series2, series3;
    std::string error;  // message of the fault that stopped them, if any

    BothRuns(const TScheduleParams& schedule, const TNormalPidParams& normal, const TScaledPidParams& scaled) {
        TLoopState state;
        StepCounter steps(nullptr, Controller::Normal, 0);
        try {
            RunNormalPid(schedule, normal, state, series1, steps);
            RunScaledPid(schedule, scaled, state, series2, series3, steps);
        } catch (const EMathError& e) {
            error = e.what();
        }
    }
};

TEST(ControllerRunsTest, ReferenceRunBitForBit) {
    // Series2 holds these values only because Integral and PrevError carry
    // over from the normal run.
    const BothRuns runs(Level(3, 2), Normal(0.5L, 0.25L, 0.125L, 0.5L), Scaled(0.5L, 0.25L, 0.125L, 1));
    EXPECT_EQ(runs.error, "");
    EXPECT_TRUE(SamePoints(runs.series1.points, {{0, 0}, {1, 0.875}, {2, 1.2421875}, {3, 1.62841796875}}));
    EXPECT_TRUE(
        SamePoints(runs.series2.points, {{0, 0}, {1, 4.2353515625}, {2, 0.82586669921875}, {3, 3.77974700927734375}}));
    EXPECT_TRUE(SamePoints(runs.series3.points, {{0, 2}, {1, 2}, {2, 2}, {3, 2}}));
}

struct FaultCase {
    std::string name;
    TScheduleParams schedule;
    TNormalPidParams normal;
    TScaledPidParams scaled;
    std::string error;
    std::vector<Point> series1, series2, series3;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class ControllerFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(ControllerFaultTest, StopsAtTheFaultingOperation) {
    const FaultCase& c = GetParam();
    const BothRuns runs(c.schedule, c.normal, c.scaled);
    EXPECT_EQ(runs.error, c.error);
    EXPECT_TRUE(SamePoints(runs.series1.points, c.series1));
    EXPECT_TRUE(SamePoints(runs.series2.points, c.series2));
    EXPECT_TRUE(SamePoints(runs.series3.points, c.series3));
}

const char* const kDivisionByZero = "Floating point division by zero";
const char* const kInvalid = "Invalid floating point operation";
const char* const kOverflow = "Floating point overflow";
const TScaledPidParams kQuietScaled = Scaled(0, 0, 0, 1);

INSTANTIATE_TEST_SUITE_P(
    Runs, ControllerFaultTest,
    ::testing::Values(
        FaultCase{"LimitMinusOne", Level(-1, 2), Normal(1, 1, 1, 0), kQuietScaled, "", {}, {}, {}},
        FaultCase{"LimitZero", Level(0, 2), Normal(1, 1, 1, 1), kQuietScaled, "", {{0, 0}}, {{0, 0}}, {{0, 2}}},
        // Dt = 0: the first derivative divides by zero, in the last step too.
        FaultCase{
            "DtZeroNonzeroSetpoint", Level(5, 2), Normal(1, 1, 1, 0), kQuietScaled, kDivisionByZero, {{0, 0}}, {}, {}},
        FaultCase{"DtZeroInLastStep", Level(0, 2), Normal(1, 1, 1, 0), kQuietScaled, kDivisionByZero, {{0, 0}}, {}, {}},
        FaultCase{"DtZeroZeroSetpoint", Level(5, 0), Normal(1, 1, 1, 0), kQuietScaled, kInvalid, {{0, 0}}, {}, {}},
        FaultCase{"ExtendedOverflowInProduct",
                  Level(5, 1000),
                  Normal(1e4930L, 0, 0, 1),
                  kQuietScaled,
                  kOverflow,
                  {{0, 0}},
                  {},
                  {}},
        // 2^1000 fits a double; the next output, about -2^2000, only the
        // extended format: the point of step 2 overflows.
        FaultCase{"OutputBeyondDouble",
                  Level(5, 1),
                  Normal(0x1p1000L, 0, 0, 1),
                  kQuietScaled,
                  kOverflow,
                  {{0, 0}, {1, 0x1p1000}},
                  {},
                  {}},
        // The output of the last step is never handed, so it cannot overflow.
        FaultCase{"OutputBeyondDoubleAfterLastStep",
                  Level(1, 1),
                  Normal(0x1p1000L, 0, 0, 1),
                  kQuietScaled,
                  "",
                  {{0, 0}, {1, 0x1p1000}},
                  {{0, 0}, {1, 1}},
                  {{0, 1}, {1, 1}}},
        FaultCase{"RampOverflow",
                  Ramp(5, 1, 100, 1e4932L),
                  Normal(0, 0, 0, 1),
                  kQuietScaled,
                  kOverflow,
                  {{0, 0}, {1, 0}, {2, 0}},
                  {},
                  {}},
        FaultCase{"ReplacedRampOverflow",
                  Ramp(5, 1, 0, 1e4932L),
                  Normal(0, 0, 0, 1),
                  kQuietScaled,
                  kOverflow,
                  {{0, 0}, {1, 0}, {2, 0}},
                  {},
                  {}},
        // The scaled run hands the output before the setpoint that overflows.
        FaultCase{"SetpointBeyondDouble",
                  Ramp(5, 0, 100, 1e400L),
                  Normal(0, 0, 0, 1e-9L),
                  Scaled(0, 0, 0, 0),
                  kOverflow,
                  {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}},
                  {{0, 0}, {1, 0}},
                  {{0, 0}}},
        FaultCase{"ScaledSetpointOverflow",
                  Level(5, 1000),
                  Normal(0, 0, 0, 1),
                  Scaled(0, 0, 0, 1e4930L),
                  kOverflow,
                  {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}},
                  {{0, 0}},
                  {{0, 1000}}}),
    [](const auto& info) { return info.param.name; });

// An oscillation growing by 1.1 a step runs for thousands of steps, across
// many slices, until its output no longer fits a double.
TEST(ControllerRunsTest, UnstableLoopEndsWithTheLastPointThatFitsADouble) {
    constexpr long double kp = 2.1L;
    std::vector<Point> expected;
    long double y = 0;
    for (int i = 0; std::isfinite(static_cast<double>(y)); ++i) {
        expected.push_back({static_cast<double>(i), static_cast<double>(y)});
        y = (1 - y) * kp + y;  // with Ki = Kd = 0 and Dt = 1 the update reduces to this
    }
    ASSERT_GT(expected.size(), 5000u);

    const BothRuns runs(Level(1000000, 1), Normal(kp, 0, 0, 1), kQuietScaled);
    EXPECT_EQ(runs.error, kOverflow);
    EXPECT_TRUE(SamePoints(runs.series1.points, expected));
}

// The setpoint steps from 0 to 1 at step j + 1, the output then jumps to
// 2^1000 and next to about -2^2000, which only the extended format holds: the
// point after (j + 2, 2^1000) overflows. Positions around the points where the
// run hands its points over in bulk.
TEST(ControllerRunsTest, OverflowWhereverItFalls) {
    for (const std::int32_t j : {508, 509, 510, 1020, 1021, 2044, 2045}) {
        TScheduleParams schedule = Level(5000, 0);
        schedule.Interval1 = j + 1;
        schedule.A2 = -1;
        std::vector<Point> expected;
        for (std::int32_t i = 0; i <= j + 1; ++i) expected.push_back({static_cast<double>(i), 0});
        expected.push_back({static_cast<double>(j + 2), 0x1p1000});

        const BothRuns runs(schedule, Normal(0x1p1000L, 0, 0, 1), kQuietScaled);
        EXPECT_EQ(runs.error, kOverflow) << j;
        EXPECT_TRUE(SamePoints(runs.series1.points, expected)) << j;
    }
}

TEST(ControllerRunsTest, PotZeroLeavesOnlyTheCarriedOverState) {
    TLoopState state;
    state.Integral = 3;
    state.PrevError = 2;
    RecordingSink series2, series3;
    StepCounter steps(nullptr, Controller::Normal, 0);
    RunScaledPid(Level(3, 5), Scaled(7, 0.5L, 0.25L, 0), state, series2, series3, steps);
    // S * Ki - P * Kd after step 0, S * Ki from then on.
    EXPECT_TRUE(SamePoints(series2.points, {{0, 0}, {1, 1}, {2, 1.5}, {3, 1.5}}));
    EXPECT_TRUE(SamePoints(series3.points, {{0, 5}, {1, 5}, {2, 5}, {3, 5}}));
}

// The largest Limit still runs from step 0 (Limit + 1 must not wrap); a sink
// out of memory ends the run, keeping what it took.
TEST(ControllerRunsTest, SinkFailurePropagatesKeepingItsPoints) {
    TLoopState state;
    RecordingSink series1(3000);
    StepCounter steps(nullptr, Controller::Normal, 0);
    EXPECT_THROW(
        RunNormalPid(Level(std::numeric_limits<std::int32_t>::max(), 1), Normal(0.5L, 0, 0, 1), state, series1, steps),
        std::bad_alloc);
    ASSERT_EQ(series1.points.size(), 3000u);
    for (std::size_t k = 0; k < series1.points.size(); ++k) ASSERT_EQ(series1.points[k].X, static_cast<double>(k));
}

// Series2 and Series3 out of room at any point, within a slice or at its
// edges (slices of 512 steps): the run stops as handing the points one by one
// in step order would, Series2's point before Series3's, so Series3 is as long
// as Series2 when Series2 ran out and one point shorter when Series3 did.
struct InStepCase {
    std::string name;
    std::size_t room2, room3;    // points each series takes before it throws
    std::size_t count2, count3;  // points they then hold
};

void PrintTo(const InStepCase& c, std::ostream* os) { *os << c.name; }

class SeriesInStepTest : public ::testing::TestWithParam<InStepCase> {};

constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();

TEST_P(SeriesInStepTest, Series3StaysAtMostOnePointBehind) {
    const InStepCase& c = GetParam();
    // A ramp, so that every point differs; the scaled output follows it a step late.
    const TScheduleParams schedule = Ramp(1500, -1, std::numeric_limits<std::int32_t>::max(), 0.5L);
    TLoopState reference;
    RecordingSink all2, all3;
    StepCounter steps(nullptr, Controller::Normal, 0);
    RunScaledPid(schedule, kQuietScaled, reference, all2, all3, steps);
    ASSERT_EQ(all3.points.size(), 1501u);

    TLoopState state;
    RecordingSink series2(c.room2), series3(c.room3);
    bool outOfRoom = false;
    try {
        RunScaledPid(schedule, kQuietScaled, state, series2, series3, steps);
    } catch (const std::bad_alloc&) {
        outOfRoom = true;
    }
    EXPECT_EQ(outOfRoom, c.count3 < 1501);
    const auto prefix = [](const std::vector<Point>& points, std::size_t n) {
        return std::vector<Point>(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(n));
    };
    EXPECT_TRUE(SamePoints(series2.points, prefix(all2.points, c.count2)));
    EXPECT_TRUE(SamePoints(series3.points, prefix(all3.points, c.count3)));
}

INSTANTIATE_TEST_SUITE_P(Runs, SeriesInStepTest,
                         ::testing::Values(InStepCase{"Series2Empty", 0, kUnlimited, 0, 0},
                                           InStepCase{"Series2Full511", 511, kUnlimited, 511, 511},
                                           InStepCase{"Series2Full512", 512, kUnlimited, 512, 512},
                                           InStepCase{"Series2Full513", 513, kUnlimited, 513, 513},
                                           InStepCase{"Series2Full1500", 1500, kUnlimited, 1500, 1500},
                                           InStepCase{"Series3Empty", kUnlimited, 0, 1, 0},
                                           InStepCase{"Series3Full511", kUnlimited, 511, 512, 511},
                                           InStepCase{"Series3Full512", kUnlimited, 512, 513, 512},
                                           InStepCase{"Series3Full513", kUnlimited, 513, 514, 513},
                                           InStepCase{"Series3Full1500", kUnlimited, 1500, 1501, 1500},
                                           InStepCase{"BothFullAt700", 700, 700, 700, 700},
                                           InStepCase{"RoomForAll", 1501, 1501, 1501, 1501}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace pidcore
