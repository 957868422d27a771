// Error integrals and the largest error of each controller over a whole run.
#include <pidanalysis/metrics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "metrics_testing.h"

namespace pidanalysis {
namespace {

// Errors 5, 3, -6, -0.5, 0... and 5, 4, 3, 2, 1, 0.5, 0.25, 0.
TEST(WholeRunMetricsTest, SumsEachControllersErrors) {
    const RunMetrics m = Feed({5, 5, 5, 5, 5, 5, 5, 5}, {0, 2, 11, 5.5, 5, 5, 5, 5}, {0, 1, 2, 3, 4, 4.5, 4.75, 5});
    EXPECT_EQ(m.steps, 8);
    EXPECT_EQ(m.normal, (ControllerMetrics{14.5, 70.25, 16.5, LargestError{6, 2}}));
    EXPECT_EQ(m.scaled, (ControllerMetrics{15.75, 55.3125, 24, LargestError{5, 0}}));
}

TEST(WholeRunMetricsTest, LargestErrorIsAtItsFirstStep) {
    const RunMetrics m = Feed({0, 0, 0, 0}, {1, -3, 3, 2}, {0, 0, 0, 0});
    EXPECT_EQ(m.normal.largestError, (LargestError{3, 1}));
    EXPECT_EQ(m.scaled.largestError, (LargestError{0, 0}));
}

// Errors are compared as the doubles they are reported in: 1 - 2^-54 is
// less than 1 in extended precision but rounds to 1, so steps 0 and 1 tie
// and the first is kept.
TEST(WholeRunMetricsTest, LargestErrorsTieAsDoubles) {
    const RunMetrics m = Feed({1, 1}, {0x1p-54, 0}, {0, 0});
    EXPECT_EQ(m.normal.largestError, (LargestError{1, 0}));
}

TEST(WholeRunMetricsTest, EmptyRunHasZeroSumsAndNoLargestError) {
    const RunMetrics m = MetricsAccumulator().Result();
    EXPECT_EQ(m.steps, 0);
    EXPECT_EQ(m.normal, (ControllerMetrics{0, 0, 0, std::nullopt}));
    EXPECT_EQ(m.scaled, m.normal);
    EXPECT_TRUE(m.levels.empty());
}

// 1 added to 2^53 is lost in double arithmetic, kept in extended precision.
TEST(WholeRunMetricsTest, SumsKeepSmallErrorsBesideALargeOne) {
    const double big = 9007199254740992.0;  // 2^53
    MetricsAccumulator accumulator;
    accumulator.Add({.setpoint = big});
    for (int k = 0; k < 1000; ++k) accumulator.Add({.setpoint = 1});
    EXPECT_EQ(accumulator.Result().normal.iae, big + 1000);
}

// Errors of 2e308 fit the extended sums; rounded to double they are infinite.
// A NaN output makes the sums NaN and is the largest error from its step on.
TEST(WholeRunMetricsTest, NonFiniteSumsFollowTheArithmetic) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const RunMetrics m = Feed({-1e308, -1e308, -1e308}, {1e308, 1e308, 1e308}, {0, nan, 1});
    EXPECT_EQ(m.normal, (ControllerMetrics{inf, inf, inf, LargestError{inf, 0}}));
    EXPECT_TRUE(std::isnan(m.scaled.iae));
    EXPECT_TRUE(std::isnan(m.scaled.ise));
    EXPECT_TRUE(std::isnan(m.scaled.itae));
    ASSERT_TRUE(m.scaled.largestError);
    EXPECT_TRUE(std::isnan(m.scaled.largestError->absError));
    EXPECT_EQ(m.scaled.largestError->step, 1);
}

}  // namespace
}  // namespace pidanalysis
