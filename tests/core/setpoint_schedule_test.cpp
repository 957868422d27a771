#include "setpoint_schedule.h"

#include <pidcore/pidcore.h>

#include <gtest/gtest.h>

#include "recording_sink.h"

#include <bit>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace pidcore {
namespace {

using testing::RecordingSink;

TScheduleParams Schedule(std::int32_t interval1, std::int32_t interval2, std::int32_t interval3, long double rise,
                         std::int32_t a1, std::int32_t a2, std::int32_t a3) {
    TScheduleParams p;
    p.Limit = 100;
    p.Interval1 = interval1;
    p.Interval2 = interval2;
    p.Interval3 = interval3;
    p.Rise = rise;
    p.A1 = a1;
    p.A2 = a2;
    p.A3 = a3;
    return p;
}

struct SetpointCase {
    std::string name;
    TScheduleParams params;
    std::vector<std::pair<std::int32_t, long double>> values;  // (i, r(i))
};

void PrintTo(const SetpointCase& c, std::ostream* os) { *os << c.name; }

class SetpointTest : public ::testing::TestWithParam<SetpointCase> {};

TEST_P(SetpointTest, GivesTheValueOfEachStep) {
    const SetpointCase& c = GetParam();
    for (const auto& [i, r] : c.values) EXPECT_EQ(SetpointAt(c.params, i), r) << "i = " << i;
}

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

INSTANTIATE_TEST_SUITE_P(
    Schedules, SetpointTest,
    ::testing::Values(
        // Strict comparisons at all three boundaries; the ramp uses the absolute index.
        SetpointCase{"InOrder",
                     Schedule(10, 20, 30, 0.5L, 1, 2, 3),
                     {{0, 1}, {9, 1}, {10, -2}, {20, -2}, {21, 10.5L}, {30, 15}, {31, 3}, {1000, 3}}},
        SetpointCase{"Interval1Zero", Schedule(0, 5, 9, 1, 7, 5, 3), {{0, -5}, {5, -5}, {6, 6}}},
        SetpointCase{"NegativeA2", Schedule(0, 5, 9, 1, 7, -5, 3), {{0, 5}}},
        SetpointCase{"A2Minimum", Schedule(0, 5, 9, 1, 7, kMin, 3), {{0, -2147483648.0L}}},
        SetpointCase{"NoRampWhenInterval2EqualsInterval3", Schedule(2, 5, 5, 100, 1, 2, 3), {{5, -2}, {6, 3}}},
        SetpointCase{
            "Interval3BeforeInterval2", Schedule(10, 20, 5, 100, 1, 2, 3), {{4, 1}, {5, 1}, {6, 3}, {10, 3}, {21, 3}}},
        SetpointCase{"Interval2BeforeInterval1",
                     Schedule(10, 3, 30, 0.25L, 1, 2, 3),
                     {{3, 1}, {4, 1.0L}, {9, 2.25L}, {10, 2.5L}}},
        SetpointCase{"RampRoundedInExtended", Schedule(0, 0, 1000, 0.1L, 0, 0, 0), {{3, 3 * 0.1L}, {7, 7 * 0.1L}}}),
    [](const auto& info) { return info.param.name; });

// The ramp is multiplied whenever i is past Interval2, so its overflow is a
// fault even when the last level replaces it.
TEST(SetpointOverflowTest, RampBeyondTheExtendedRangeOverflows) {
    struct Case {
        TScheduleParams params;
        std::int32_t i;
    };
    const Case cases[] = {
        {Schedule(0, 1, 100, 1e4932L, 0, 0, 0), 2},
        {Schedule(0, 1, 0, 1e4932L, 0, 0, 7), 2},
        {Schedule(0, 1, 100, -1e4932L, 0, 0, 0), 2},
    };
    for (const Case& c : cases) {
        try {
            SetpointAt(c.params, c.i);
            ADD_FAILURE() << "no overflow at i = " << c.i;
        } catch (const EMathError& e) {
            EXPECT_STREQ(e.what(), "Floating point overflow");
        }
    }
    EXPECT_EQ(SetpointAt(Schedule(0, 1, 100, 1e4932L, 0, 0, 0), 1), 0.0L);
}

// The schedule's setpoints are those the scaled run hands Series3, read from
// memo5 as a command reads it: over levels and a ramp that cross the runs'
// slices, and up to a ramp that leaves the double range (where the run
// stops, the setpoint is infinite).
TEST(ScheduleSetpointsTest, AreTheSetpointsTheScaledRunDraws) {
    const struct {
        const char* memo5;
        std::size_t drawn;  // steps of Series3 when the run stops; all when 0
    } cases[] = {
        {"2000\n300\n700\n1500\n0,1\n10\n5\n25", 0},
        {"2000\n-1\n-1\n3000\n0,3\n0\n0\n0", 0},
        {"2000\n-1\n-1\n3000\n1e305\n0\n0\n0", 1798},
    };
    for (const auto& c : cases) {
        RecordingSink series1, series2, series3;
        try {
            RunCommand(TextLines(c.memo5), TextLines("0\n0\n0\n1"), TextLines("0\n0\n0\n1"), series1, series2, series3,
                       ',');
        } catch (const EMathError&) {}
        const TScheduleParams schedule = ReadSchedule(TextLines(c.memo5), ',');
        ASSERT_EQ(series3.points.size(), c.drawn == 0 ? 2001u : c.drawn) << c.memo5;
        std::vector<double> setpoints(2001);
        // In two pieces, the second from an odd step.
        ScheduleSetpoints(schedule, 0, 777, setpoints.data());
        ScheduleSetpoints(schedule, 777, 2001 - 777, setpoints.data() + 777);
        for (std::size_t i = 0; i < series3.points.size(); ++i) {
            ASSERT_EQ(std::bit_cast<std::uint64_t>(setpoints[i]), std::bit_cast<std::uint64_t>(series3.points[i].Y))
                << c.memo5 << ", step " << i;
        }
        if (c.drawn != 0) {
            EXPECT_EQ(setpoints[c.drawn], std::numeric_limits<double>::infinity());
        }
    }
    EXPECT_THROW(ReadSchedule(TextLines("10\n1\n2\n3\n0.1\n1\n2"), '.'), EConvertError);
}

}  // namespace
}  // namespace pidcore
