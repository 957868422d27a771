// The progress bar's line: what it tells of a command or a sweep, and how it
// is fitted to a terminal's width.
#include <pidbatch/progress_bar.h>

#include <pidtext/utf8.h>

#include <gtest/gtest.h>

#include <string>

namespace pidbatch {
namespace {

int Columns(const std::string& text) { return static_cast<int>(pidtext::CodePointCount(text)); }

struct WidthCase {
    int width;
    std::string line;
};

// Parts are left out whole, the least telling first, so that no number is
// ever cut; a narrower part may come back where a wider one did not fit.
TEST(ProgressLineTest, FitsTheWidthByLeavingPartsOut) {
    const ProgressParts parts{0.5, "Нормальный ПИДР", "step 49 of 99", 7.0};
    const WidthCase cases[] = {
        {200, "[###############...............]  50%  Нормальный ПИДР: step 49 of 99  0:07 left"},
        {80, "[###############...............]  50%  Нормальный ПИДР: step 49 of 99  0:07 left"},
        {79, "[##############...............]  50%  Нормальный ПИДР: step 49 of 99  0:07 left"},
        {55, "[##...]  50%  Нормальный ПИДР: step 49 of 99  0:07 left"},
        {54, "50%  Нормальный ПИДР: step 49 of 99  0:07 left"},
        {45, "Нормальный ПИДР: step 49 of 99  0:07 left"},
        {40, "50%  Нормальный ПИДР: step 49 of 99"},
        {30, "Нормальный ПИДР: step 49 of 99"},
        {29, "50%  step 49 of 99  0:07 left"},
        {13, "step 49 of 99"},
        {12, ""},
        {0, ""},
        {-1, ""},
    };
    for (const WidthCase& c : cases) EXPECT_EQ(ProgressLine(parts, c.width), c.line) << c.width;
    // At every width the line fits and holds the count whole, or is empty.
    for (int width = 0; width <= 120; ++width) {
        const std::string line = ProgressLine(parts, width);
        EXPECT_LE(Columns(line), width) << line;
        EXPECT_EQ(line.find("step 49 of 99") != std::string::npos, width >= 13) << width;
    }
}

TEST(ProgressLineTest, TellsNoTimeBeforeAnyWorkIsDone) {
    EXPECT_EQ(ProgressLine({0, "ПИДР VEL'a", "step 0 of 9", std::nullopt}, 60),
              "[.............................]  0%  ПИДР VEL'a: step 0 of 9");
    EXPECT_EQ(ProgressLine(CountProgressParts(0, 24, "runs", 3.0), 40), "[.......................]  0%  0/24 runs");
    EXPECT_EQ(ProgressLine(CountProgressParts(12, 24, "runs", 3.0), 40), "[#####.....]  50%  12/24 runs  0:03 left");
}

struct RunCase {
    pidcore::Controller controller;
    std::int64_t done;
    std::int64_t total;
    double elapsed;
    std::string count;
    double fraction;
    double secondsLeft;
};

// Which run and its step of Limit, as the window's progress dialog shows
// them, the bar filled for that run; the time left counts both runs.
TEST(ProgressLineTest, RunShowsItsCaptionAndStepOfLimit) {
    using pidcore::Controller;
    const RunCase cases[] = {
        // The first report of a run to Limit 10^8.
        {Controller::Normal, 1, 100000001, 1.0, "step 0 of 100000000", 1 / 100000001.0, 200000001.0},
        {Controller::Normal, 100000001, 100000001, 2.0, "step 100000000 of 100000000", 1.0, 2.0},
        // Once shown as "186405121/200000002 steps".
        {Controller::Scaled, 86405120, 100000001, 18.6405121, "step 86405119 of 100000000", 86405120 / 100000001.0,
         1.3594881},
        {Controller::Scaled, 401, 401, 4.0, "step 400 of 400", 1.0, 0.0},
    };
    for (const RunCase& c : cases) {
        const std::string caption = c.controller == Controller::Normal ? "Нормальный ПИДР" : "ПИДР VEL'a";
        const ProgressParts parts = RunProgressParts(caption, c.controller, c.done, c.total, c.elapsed);
        EXPECT_EQ(parts.caption, caption);
        EXPECT_EQ(parts.count, c.count);
        EXPECT_DOUBLE_EQ(parts.fraction, c.fraction) << c.count;
        ASSERT_TRUE(parts.secondsLeft.has_value());
        EXPECT_NEAR(*parts.secondsLeft, c.secondsLeft, 1e-9 * c.secondsLeft) << c.count;
    }
    EXPECT_EQ(ProgressLine(RunProgressParts("ПИДР VEL'a", Controller::Scaled, 86405120, 100000001, 18.6405121), 79),
              "[##################...]  86%  ПИДР VEL'a: step 86405119 of 100000000  0:01 left");
}

}  // namespace
}  // namespace pidbatch
