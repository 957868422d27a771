// A sweep's table: one row per value in value order, each the metrics of the
// run with that value in its line, or that run's error.
#include <pidbatch/sweep.h>

#include "recording_sink.h"

#include <pidbatch/command_line.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pidbatch {
namespace {

using pidcore::testing::RecordingSink;

const BoxTexts kTexts{"0,1\r\n0,01\r\n0,05\r\n0,7", "0,1\r\n0,1\r\n0,01\r\n0,3",
                       "2000\r\n500\r\n1000\r\n1500\r\n0,005\r\n10\r\n5\r\n25"};

std::vector<double> Ys(const RecordingSink& sink) {
    std::vector<double> ys;
    for (const pidcore::Point& p : sink.points) ys.push_back(p.Y);
    return ys;
}

// The row of one value, worked out without the sweep: the whole series kept,
// their metrics from the analysis library.
std::string ExpectedRow(const std::string& value, LineRef where) {
    BoxTexts texts = kTexts;
    texts.Of(where.box) = WithLine(texts.Of(where.box), where.line, value);
    RecordingSink series1, series2, series3;
    try {
        pidcore::RunCommand(pidcore::TextLines(texts.memo5), pidcore::TextLines(texts.memo3),
                            pidcore::TextLines(texts.memo1), series1, series2, series3, U',');
    } catch (const std::exception& e) {
        return pidanalysis::SweepErrorRow(value, std::string(e.what()) + ".");
    }
    pidanalysis::MetricsAccumulator metrics;
    const std::vector<double> normal = Ys(series1), scaled = Ys(series2), setpoint = Ys(series3);
    for (std::size_t k = 0; k < normal.size() && k < scaled.size() && k < setpoint.size(); ++k)
        metrics.Add({.normal = normal[k], .scaled = scaled[k], .setpoint = setpoint[k]});
    return pidanalysis::SweepRow(value, metrics.Result());
}

std::vector<std::string> Sweep(LineRef where, const char* from, const char* to, const char* step,
                               unsigned threads, bool& completed) {
    const SweepRequest sweep{where, DecimalRange::Parse(from, to, step, U',', kMaxSweepValues)};
    std::vector<std::string> rows;
    completed = RunSweep(kTexts, sweep, U',', threads,
                         [&](std::string_view row) { rows.emplace_back(row); });
    return rows;
}

TEST(Sweep, RowsInValueOrderWithEachRunsMetricsOrError) {
    // Dt from 0 (division by zero) up: runs of different lengths finish out
    // of order on four threads.
    const LineRef dt{Box::Memo3, 3};
    bool completed = true;
    const std::vector<std::string> rows = Sweep(dt, "0", "0,3", "0,02", 4, completed);
    EXPECT_FALSE(completed);
    ASSERT_EQ(rows.size(), 17u);
    EXPECT_EQ(rows[0], pidanalysis::SweepHeader());
    const DecimalRange values = DecimalRange::Parse("0", "0,3", "0,02", U',', 100);
    for (std::size_t k = 0; k < values.Count(); ++k)
        EXPECT_EQ(rows[k + 1], ExpectedRow(values.Text(k), dt)) << values.Text(k);
    EXPECT_EQ(rows[1], "0,,,,,,,,,,,,Floating point division by zero.\n");
}

TEST(Sweep, IntegerLineOnOneThreadCompletes) {
    const LineRef limit{Box::Memo5, 0};
    bool completed = false;
    const std::vector<std::string> rows = Sweep(limit, "0", "3000", "1000", 1, completed);
    EXPECT_TRUE(completed);
    ASSERT_EQ(rows.size(), 5u);
    for (const char* value : {"0", "1000", "2000", "3000"})
        EXPECT_NE(std::find(rows.begin(), rows.end(), ExpectedRow(value, limit)), rows.end()) << value;
}

}  // namespace
}  // namespace pidbatch
