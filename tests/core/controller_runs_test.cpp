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

constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();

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

// Both runs as one click makes them: shared state, normal run first; with
// effort, each controller's u recorded too.
struct BothRuns {
    RecordingSink series1, series2, series3, effort1, effort2;
    std::string error;  // message of the fault that stopped them, if any

    BothRuns(const TScheduleParams& schedule, const TNormalPidParams& normal, const TScaledPidParams& scaled,
             bool effort = false, std::size_t effortRoom1 = kUnlimited, std::size_t effortRoom2 = kUnlimited)
        : effort1(effortRoom1), effort2(effortRoom2) {
        TLoopState state;
        StepCounter steps(nullptr, Controller::Normal, 0);
        try {
            RunNormalPid(schedule, normal, state, series1, effort ? &effort1 : nullptr, steps);
            RunScaledPid(schedule, scaled, state, series2, series3, effort ? &effort2 : nullptr, steps);
        } catch (const EMathError& e) {
            error = e.what();
        } catch (const std::bad_alloc&) {
            error = "out of room";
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
    RunScaledPid(Level(3, 5), Scaled(7, 0.5L, 0.25L, 0), state, series2, series3, nullptr, steps);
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
    EXPECT_THROW(RunNormalPid(Level(std::numeric_limits<std::int32_t>::max(), 1), Normal(0.5L, 0, 0, 1), state, series1,
                              nullptr, steps),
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

TEST_P(SeriesInStepTest, Series3StaysAtMostOnePointBehind) {
    const InStepCase& c = GetParam();
    // A ramp, so that every point differs; the scaled output follows it a step late.
    const TScheduleParams schedule = Ramp(1500, -1, std::numeric_limits<std::int32_t>::max(), 0.5L);
    TLoopState reference;
    RecordingSink all2, all3;
    StepCounter steps(nullptr, Controller::Normal, 0);
    RunScaledPid(schedule, kQuietScaled, reference, all2, all3, nullptr, steps);
    ASSERT_EQ(all3.points.size(), 1501u);

    TLoopState state;
    RecordingSink series2(c.room2), series3(c.room3);
    bool outOfRoom = false;
    try {
        RunScaledPid(schedule, kQuietScaled, state, series2, series3, nullptr, steps);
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

// The controllers' u over long runs across many slices, against the finite
// differences of the outputs: u_i moves the output from step i to i + 1, so
// (y_{i+1} - y_i) / Dt for the normal run and y_{i+1} - Pot r_i for the scaled
// one. Exactly equal where every value is exact in double (deadbeat loops on
// whole setpoints, Dt and Pot powers of two); elsewhere within the rounding
// of the outputs to double. Asking for u changes no output.
struct DifferenceCase {
    std::string name;
    TScheduleParams schedule;
    TNormalPidParams normal;
    TScaledPidParams scaled;
    bool exact;
};

void PrintTo(const DifferenceCase& c, std::ostream* os) { *os << c.name; }

class EffortDifferenceTest : public ::testing::TestWithParam<DifferenceCase> {};

long double Ulp(double v) {
    const double a = std::fabs(v);
    return static_cast<long double>(std::nextafter(a, INFINITY)) - a;
}

// d against u: equal, or within bound.
::testing::AssertionResult Matches(long double d, double u, long double bound, bool exact, std::size_t i) {
    if (exact ? d == u : std::fabs(d - u) <= bound) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "step " << i << ": u " << u << ", difference " << static_cast<double>(d)
                                         << (exact ? "" : ", beyond ") << (exact ? 0.0 : static_cast<double>(bound));
}

TEST_P(EffortDifferenceTest, UMovesTheOutputToTheNextStep) {
    const DifferenceCase& c = GetParam();
    const BothRuns plain(c.schedule, c.normal, c.scaled);
    const BothRuns runs(c.schedule, c.normal, c.scaled, true);
    ASSERT_EQ(runs.error, "");
    EXPECT_TRUE(SamePoints(runs.series1.points, plain.series1.points));
    EXPECT_TRUE(SamePoints(runs.series2.points, plain.series2.points));
    EXPECT_TRUE(SamePoints(runs.series3.points, plain.series3.points));
    const std::size_t steps = static_cast<std::size_t>(c.schedule.Limit) + 1;
    ASSERT_EQ(runs.effort1.points.size(), steps);
    ASSERT_EQ(runs.effort2.points.size(), steps);

    const std::vector<Point>& y1 = runs.series1.points;
    const std::vector<Point>& y2 = runs.series2.points;
    const std::vector<Point>& r = runs.series3.points;
    const long double dt = c.normal.Dt, pot = c.scaled.Pot;
    std::size_t failures = 0;
    for (std::size_t i = 0; i + 1 < steps && failures < 5; ++i) {
        ASSERT_EQ(runs.effort1.points[i].X, static_cast<double>(i));
        ASSERT_EQ(runs.effort2.points[i].X, static_cast<double>(i));
        const double u1 = runs.effort1.points[i].Y, u2 = runs.effort2.points[i].Y;
        const long double d1 = (static_cast<long double>(y1[i + 1].Y) - y1[i].Y) / dt;
        const long double rs = pot * r[i].Y;
        const long double d2 = y2[i + 1].Y - rs;
        // Each output off by at most half its last place in double, u too.
        const long double bound1 = (Ulp(y1[i].Y) + Ulp(y1[i + 1].Y)) / dt + 2 * Ulp(u1);
        const long double bound2 = Ulp(y2[i + 1].Y) + Ulp(static_cast<double>(rs)) + 2 * Ulp(u2);
        if (!Matches(d1, u1, bound1, c.exact, i))
            ADD_FAILURE() << "normal " << Matches(d1, u1, bound1, c.exact, i).message(), ++failures;
        if (!Matches(d2, u2, bound2, c.exact, i))
            ADD_FAILURE() << "scaled " << Matches(d2, u2, bound2, c.exact, i).message(), ++failures;
    }
}

// Levels, a ramp and levels again, as the box's schedule makes them.
TScheduleParams Schedule(std::int32_t limit, long double rise, std::int32_t a1, std::int32_t a2, std::int32_t a3) {
    TScheduleParams p;
    p.Limit = limit;
    p.Interval1 = limit / 5;
    p.Interval2 = limit / 2;
    p.Interval3 = limit / 5 * 4;
    p.Rise = rise;
    p.A1 = a1;
    p.A2 = a2;
    p.A3 = a3;
    return p;
}

INSTANTIATE_TEST_SUITE_P(Runs, EffortDifferenceTest,
                         ::testing::Values(
                             // z^3 both: each output is a sum of a few whole setpoints.
                             DifferenceCase{"DeadbeatWholeSteps", Schedule(100000, 1, 5, 3, 2), Normal(1, 1, 0, 1),
                                            Scaled(0, 1, 0, 1), true},
                             DifferenceCase{"DeadbeatHalfSteps", Schedule(100000, 1, 6, 4, 2), Normal(2, 4, 0, 0.5L),
                                            Scaled(0, 2, 0, 0.5L), true},
                             // The example parameter files' gains, and the benchmarks'.
                             DifferenceCase{"Examples", Schedule(100000, 0.1L, 10, 5, 25), Normal(2, 0.5L, 0.05L, 0.1L),
                                            Scaled(0.1L, 0.1L, 0.01L, 1), false},
                             DifferenceCase{"Workload", Schedule(100000, 1e-5L, 5, 3, 2),
                                            Normal(2, 0.5L, 0.125L, 0.01L), Scaled(0.5L, 0.0625L, 0.125L, 0.75L),
                                            false}),
                         [](const auto& info) { return info.param.name; });

// Where a run with u stops, and what each sink then holds: a fault at step i
// leaves the u of the steps before, and a u sink out of room stops the run in
// step with the outputs.
// Each sink holds a prefix of what it would hold with room for all.
struct EffortStopCase {
    std::string name;
    TScheduleParams schedule;
    TNormalPidParams normal;
    TScaledPidParams scaled;
    std::size_t room1, room2;  // points each u sink takes before it throws
    std::string error;
    std::size_t series1, effort1, series2, series3, effort2;  // points then held
    std::string plainError;                                   // the same run's without u
};

void PrintTo(const EffortStopCase& c, std::ostream* os) { *os << c.name; }

class EffortStopTest : public ::testing::TestWithParam<EffortStopCase> {};

TEST_P(EffortStopTest, HoldsTheStepsBeforeTheStop) {
    const EffortStopCase& c = GetParam();
    const BothRuns runs(c.schedule, c.normal, c.scaled, true, c.room1, c.room2);
    EXPECT_EQ(runs.error, c.error);
    EXPECT_EQ(BothRuns(c.schedule, c.normal, c.scaled).error, c.plainError);
    const BothRuns whole(c.schedule, c.normal, c.scaled, true);
    const auto expect = [](const RecordingSink& sink, const RecordingSink& all, std::size_t count, const char* what) {
        ASSERT_LE(count, all.points.size()) << what;
        EXPECT_TRUE(
            SamePoints(sink.points,
                       std::vector<Point>(all.points.begin(), all.points.begin() + static_cast<std::ptrdiff_t>(count))))
            << what;
    };
    expect(runs.series1, whole.series1, c.series1, "series1");
    expect(runs.effort1, whole.effort1, c.effort1, "normal u");
    expect(runs.series2, whole.series2, c.series2, "series2");
    expect(runs.series3, whole.series3, c.series3, "series3");
    expect(runs.effort2, whole.effort2, c.effort2, "scaled u");
}

// Setpoint 0 up to step j, then -1000: with Kp 1e306 the normal u of step
// j + 1 is -1e309, beyond a double, while Dt 1e-300 keeps the output that it
// leads to at -1e9.
TScheduleParams StepAfter(std::int32_t limit, std::int32_t j) {
    TScheduleParams schedule = Level(limit, 0);
    schedule.Interval1 = j + 1;
    schedule.A2 = 1000;
    return schedule;
}

const TNormalPidParams kHugeCommand = Normal(1e306L, 0, 0, 1e-300L);

// A u beyond the double range is handed as an infinity, as it narrows: the
// run with u goes on and stops exactly as the same run without u.
TEST(EffortTest, ACommandBeyondTheDoubleRangeIsHandedAsAnInfinity) {
    const struct {
        const char* name;
        TScheduleParams schedule;
        TNormalPidParams normal;
        TScaledPidParams scaled;
        bool normalU;    // whose u leaves the double range
        std::size_t at;  // the first step whose u does
    } cases[] = {
        // The output goes on, growing a millionfold a step, until it leaves
        // the double range ...
        {"normal, the run stopping later", StepAfter(1500, 700), kHugeCommand, kQuietScaled, true, 701},
        // ... or the run ends first.
        {"normal, the run completing", StepAfter(701, 700), kHugeCommand, kQuietScaled, true, 701},
        {"scaled", Level(5, 1000), Normal(0, 0, 0, 1), Scaled(1e306L, 0, 0, 1), false, 0},
    };
    for (const auto& c : cases) {
        const BothRuns with(c.schedule, c.normal, c.scaled, true), without(c.schedule, c.normal, c.scaled);
        EXPECT_EQ(with.error, without.error) << c.name;
        EXPECT_TRUE(SamePoints(with.series1.points, without.series1.points)) << c.name;
        EXPECT_TRUE(SamePoints(with.series2.points, without.series2.points)) << c.name;
        EXPECT_TRUE(SamePoints(with.series3.points, without.series3.points)) << c.name;
        const RecordingSink& u = c.normalU ? with.effort1 : with.effort2;
        ASSERT_GT(u.points.size(), c.at) << c.name;
        EXPECT_TRUE(std::isfinite(u.points[c.at - (c.at > 0 ? 1 : 0)].Y) || c.at == 0) << c.name;
        EXPECT_TRUE(std::isinf(u.points[c.at].Y)) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, EffortStopTest,
    ::testing::Values(EffortStopCase{"Completes", Level(1500, 2), Normal(2, 0.5L, 0.05L, 0.1L),
                                     Scaled(0.1L, 0.1L, 0.01L, 1), kUnlimited, kUnlimited, "", 1501, 1501, 1501, 1501,
                                     1501, ""},
                      // The first derivative divides by zero: no u at all.
                      EffortStopCase{"NormalFault", Level(5, 2), Normal(1, 1, 1, 0), kQuietScaled, kUnlimited,
                                     kUnlimited, kDivisionByZero, 1, 0, 0, 0, 0, kDivisionByZero},
                      // The scaled setpoint overflows at step 0, before its u.
                      EffortStopCase{"ScaledFault", Level(5, 1000), Normal(0, 0, 0, 1), Scaled(0, 0, 0, 1e4930L),
                                     kUnlimited, kUnlimited, kOverflow, 6, 6, 1, 1, 0, kOverflow},
                      EffortStopCase{"NormalSinkOutOfRoom", Level(1500, 2), Normal(0.5L, 0, 0, 1), kQuietScaled, 700,
                                     kUnlimited, "out of room", 701, 700, 0, 0, 0, ""},
                      EffortStopCase{"ScaledSinkOutOfRoom", Level(1500, 2), Normal(0.5L, 0, 0, 1), kQuietScaled,
                                     kUnlimited, 512, "out of room", 1501, 1501, 513, 513, 512, ""}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace pidcore
