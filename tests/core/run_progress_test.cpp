// A command's progress: told after each slice which run it is at and how many
// of that run's steps the series have taken, and able to stop the command there.
#include <pidcore/pidcore.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "recording_sink.h"

namespace pidcore {
namespace {

using testing::SamePoints;
using testing::RecordingSink;

// The example schedule and gains (a stable pair of loops) over steps 0..limit.
std::string Memo5(std::int32_t limit) { return std::to_string(limit) + "\n100\n200\n300\n0.1\n10\n5\n25"; }
const TextLines kMemo3("2\n0.5\n0.05\n0.1");
const TextLines kMemo1("0.1\n0.1\n0.01\n1");

struct Series {
    RecordingSink series1, series2, series3;
};

// Records each report with the points the series held at that moment, and
// says stop once the steps of both runs together reach stopAt.
class RecordingProgress final : public RunProgress {
public:
    struct Report {
        Controller controller;
        std::int64_t done, total;
        std::size_t count1, count2, count3;
    };

    RecordingProgress(const Series& series, std::int64_t stopAt) : series_(series), stopAt_(stopAt) {}

    bool Proceed(Controller controller, std::int64_t done, std::int64_t total) override {
        reports.push_back({controller, done, total, series_.series1.points.size(), series_.series2.points.size(),
                           series_.series3.points.size()});
        return BothRuns(reports.back()) < stopAt_;
    }

    // Told as each run begins: which, after how many reports, with how many
    // points in Series1.
    struct Beginning {
        Controller controller;
        std::size_t reportsBefore, count1;
    };
    void Begins(Controller controller) override {
        beginnings.push_back({controller, reports.size(), series_.series1.points.size()});
    }
    std::vector<Beginning> beginnings;

    // The steps of both runs a report stands for.
    static std::int64_t BothRuns(const Report& r) {
        return r.controller == Controller::Scaled ? r.total + r.done : r.done;
    }

    std::vector<Report> reports;

private:
    const Series& series_;
    std::int64_t stopAt_;
};

// Every report counts exactly the steps of its run whose points the series
// hold, the normal run's reports before the scaled run's, each run from 1 to
// at most Limit + 1.
void ExpectReportsMatchTheSeries(const RecordingProgress& progress, std::int32_t limit) {
    const std::int64_t runSteps = std::int64_t{limit} + 1;
    std::int64_t previous = 0;
    for (const auto& r : progress.reports) {
        EXPECT_EQ(r.total, runSteps);
        EXPECT_GT(RecordingProgress::BothRuns(r), previous);
        previous = RecordingProgress::BothRuns(r);
        EXPECT_GE(r.done, 1);
        EXPECT_LE(r.done, runSteps);
        if (r.controller == Controller::Normal) {
            EXPECT_EQ(r.count1, std::size_t(r.done));
            EXPECT_EQ(r.count2, 0u);
        } else {
            EXPECT_EQ(r.count1, std::size_t(runSteps));
            EXPECT_EQ(r.count2, std::size_t(r.done));
        }
        EXPECT_EQ(r.count3, r.count2);
    }
}

class RunProgressTest : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(RunProgressTest, CompletedRunReportsEveryStepUpToTheTotal) {
    const std::int32_t limit = GetParam();
    Series s;
    RecordingProgress progress(s, std::numeric_limits<std::int64_t>::max());
    RunCommand(TextLines(Memo5(limit)), kMemo3, kMemo1, s.series1, s.series2, s.series3, '.', &progress);
    ExpectReportsMatchTheSeries(progress, limit);
    if (limit < 0) {
        EXPECT_TRUE(progress.reports.empty());
    } else {
        ASSERT_FALSE(progress.reports.empty());
        // Each run's last report is its whole run.
        const auto lastOf = [&](Controller controller) {
            std::int64_t done = 0;
            for (const auto& r : progress.reports)
                if (r.controller == controller) done = r.done;
            return done;
        };
        EXPECT_EQ(lastOf(Controller::Normal), std::int64_t{limit} + 1);
        EXPECT_EQ(lastOf(Controller::Scaled), std::int64_t{limit} + 1);
        EXPECT_EQ(s.series3.points.size(), std::size_t(limit) + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, RunProgressTest, ::testing::Values(-1, 0, 511, 512, 3000));

// Stopped at the first report that reaches stopAt, in the first run, at its
// end, in the second run or at the very end: the command throws ERunCancelled
// and the series keep what they took, the same points a completed run gives.
class RunCancelTest : public ::testing::TestWithParam<std::int64_t> {};

TEST_P(RunCancelTest, StopsWithThePointsHandedSoFar) {
    const std::int64_t stopAt = GetParam();
    constexpr std::int32_t kLimit = 3000;
    Series all;
    RunCommand(TextLines(Memo5(kLimit)), kMemo3, kMemo1, all.series1, all.series2, all.series3, '.');

    Series s;
    RecordingProgress progress(s, stopAt);
    EXPECT_THROW(RunCommand(TextLines(Memo5(kLimit)), kMemo3, kMemo1, s.series1, s.series2, s.series3, '.', &progress),
                 ERunCancelled);
    ExpectReportsMatchTheSeries(progress, kLimit);
    ASSERT_FALSE(progress.reports.empty());
    EXPECT_GE(RecordingProgress::BothRuns(progress.reports.back()), stopAt);
    if (progress.reports.size() > 1) {
        EXPECT_LT(RecordingProgress::BothRuns(progress.reports[progress.reports.size() - 2]), stopAt);
    }

    const auto prefix = [](const RecordingSink& sink, std::size_t n) {
        return std::vector<Point>(sink.points.begin(), sink.points.begin() + static_cast<std::ptrdiff_t>(n));
    };
    EXPECT_TRUE(SamePoints(s.series1.points, prefix(all.series1, s.series1.points.size())));
    EXPECT_TRUE(SamePoints(s.series2.points, prefix(all.series2, s.series2.points.size())));
    EXPECT_TRUE(SamePoints(s.series3.points, prefix(all.series3, s.series3.points.size())));
}

INSTANTIATE_TEST_SUITE_P(StopAt, RunCancelTest, ::testing::Values(1, 512, 513, 3001, 3002, 6002));

// Each run is told as it begins, before the values it reads: a failure
// stops the run last told. The normal run's beginning comes first, before
// the schedule is read; the scaled run's after every report of the normal
// run, before memo1 is read.
TEST(RunBeginsTest, EachRunIsToldBeforeItReadsItsValues) {
    constexpr std::int32_t kLimit = 1000;
    struct Case {
        const char* name;
        std::string memo5, memo3, memo1;
        std::vector<Controller> begun;
    };
    const Case cases[] = {
        {"completes",
         Memo5(kLimit),
         "2\n0.5\n0.05\n0.1",
         "0.1\n0.1\n0.01\n1",
         {Controller::Normal, Controller::Scaled}},
        {"schedule does not convert", "x", "2\n0.5\n0.05\n0.1", "0.1\n0.1\n0.01\n1", {Controller::Normal}},
        {"memo3 does not convert", Memo5(kLimit), "x", "0.1\n0.1\n0.01\n1", {Controller::Normal}},
        {"normal run divides by zero", Memo5(kLimit), "2\n0.5\n0.05\n0", "0.1\n0.1\n0.01\n1", {Controller::Normal}},
        {"memo1 does not convert", Memo5(kLimit), "2\n0.5\n0.05\n0.1", "x", {Controller::Normal, Controller::Scaled}},
    };
    for (const Case& c : cases) {
        Series s;
        RecordingProgress progress(s, std::numeric_limits<std::int64_t>::max());
        try {
            RunCommand(TextLines(c.memo5), TextLines(c.memo3), TextLines(c.memo1), s.series1, s.series2, s.series3, '.',
                       &progress);
        } catch (const std::exception&) {}
        std::vector<Controller> begun;
        for (const auto& b : progress.beginnings) begun.push_back(b.controller);
        EXPECT_EQ(begun, c.begun) << c.name;
        ASSERT_FALSE(progress.beginnings.empty()) << c.name;
        EXPECT_EQ(progress.beginnings[0].reportsBefore, 0u) << c.name;
        EXPECT_EQ(progress.beginnings[0].count1, 0u) << c.name;
        if (progress.beginnings.size() < 2) continue;
        const auto& scaled = progress.beginnings[1];
        EXPECT_EQ(scaled.count1, std::size_t{kLimit} + 1) << c.name;
        for (std::size_t k = 0; k < progress.reports.size(); ++k)
            EXPECT_EQ(progress.reports[k].controller,
                      k < scaled.reportsBefore ? Controller::Normal : Controller::Scaled)
                << c.name << ", report " << k;
    }
}

// RunStage keeps the run last begun and passes every report on.
TEST(RunBeginsTest, StageKeepsTheRunLastBegunAndPassesReportsOn) {
    Series s;
    RecordingProgress next(s, 600);  // cancels in the scaled run
    RunStage stage(&next);
    EXPECT_EQ(stage.Run(), Controller::Normal);
    EXPECT_THROW(RunCommand(TextLines(Memo5(511)), kMemo3, kMemo1, s.series1, s.series2, s.series3, '.', &stage),
                 ERunCancelled);
    EXPECT_EQ(stage.Run(), Controller::Scaled);
    EXPECT_EQ(next.beginnings.size(), 2u);
    ASSERT_FALSE(next.reports.empty());
    EXPECT_EQ(next.reports.back().controller, Controller::Scaled);

    RunStage alone;
    EXPECT_THROW(RunCommand(TextLines(Memo5(511)), TextLines("1\n0\n0\n0"), kMemo1, s.series1, s.series2, s.series3,
                            '.', &alone),
                 EMathError);
    EXPECT_EQ(alone.Run(), Controller::Normal);
}

}  // namespace
}  // namespace pidcore
