#include <pidcore/pidcore.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "recording_sink.h"

namespace pidcore {
namespace {

using testing::SamePoints;
using testing::RecordingSink;

// The reference click: r = 2 throughout, both controllers with the same gains.
const std::string kMemo5 = "3\n100\n100\n100\n0\n2\n0\n0";
const std::string kMemo3 = "0.5\n0.25\n0.125\n0.5";
const std::string kMemo1 = "0.5\n0.25\n0.125\n1";

const std::vector<Point> kSeries1 = {{0, 0}, {1, 0.875}, {2, 1.2421875}, {3, 1.62841796875}};
const std::vector<Point> kSeries2 = {{0, 0}, {1, 4.2353515625}, {2, 0.82586669921875}, {3, 3.77974700927734375}};
const std::vector<Point> kSeries3 = {{0, 2}, {1, 2}, {2, 2}, {3, 2}};

struct Click {
    RecordingSink series1, series2, series3;
    std::string error;

    Click(const std::string& memo5, const std::string& memo3, const std::string& memo1, char32_t separator = '.') {
        // Points from an earlier click, which the command must drop.
        for (RecordingSink* s : {&series1, &series2, &series3}) s->points = {{9, 9}};
        try {
            RunCommand(TextLines(memo5), TextLines(memo3), TextLines(memo1), series1, series2, series3, separator);
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
    }
};

struct CommandCase {
    std::string name;
    std::string memo5, memo3, memo1;
    char32_t separator;
    std::string error;
    std::vector<Point> series1, series2, series3;
};

void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class RunCommandTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(RunCommandTest, LeavesTheSeriesAsFarAsItGot) {
    const CommandCase& c = GetParam();
    const Click click(c.memo5, c.memo3, c.memo1, c.separator);
    EXPECT_EQ(click.error, c.error);
    EXPECT_EQ(click.series1.clears + click.series2.clears + click.series3.clears, 3);
    EXPECT_TRUE(SamePoints(click.series1.points, c.series1));
    EXPECT_TRUE(SamePoints(click.series2.points, c.series2));
    EXPECT_TRUE(SamePoints(click.series3.points, c.series3));
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, RunCommandTest,
    ::testing::Values(
        CommandCase{"Completes", kMemo5, kMemo3, kMemo1, '.', "", kSeries1, kSeries2, kSeries3},
        CommandCase{"CommaSeparator", kMemo5, "0,5\n0,25\n0,125\n0,5", "0,5\n0,25\n0,125\n1", ',', "", kSeries1,
                    kSeries2, kSeries3},
        CommandCase{"ExtraLinesIgnored", kMemo5 + "\nnotes by the user\n\nx", kMemo3 + "\r\nnot a number",
                    kMemo1 + "\rmore", '.', "", kSeries1, kSeries2, kSeries3},
        CommandCase{"LimitMinusOne", "-1\n100\n100\n100\n0\n2\n0\n0", kMemo3, kMemo1, '.', "", {}, {}, {}},
        // Stopped in reads 1 to 12: nothing drawn.
        CommandCase{"EmptyMemo5", "", kMemo3, kMemo1, '.', "'' is not a valid integer value", {}, {}, {}},
        CommandCase{"BadRise",
                    "3\n100\n100\n100\n0.5 x\n2\n0\n0",
                    kMemo3,
                    kMemo1,
                    '.',
                    "'0.5 x' is not a valid floating point value",
                    {},
                    {},
                    {}},
        CommandCase{"BadDt",
                    kMemo5,
                    "0.5\n0.25\n0.125\n0,5",
                    kMemo1,
                    '.',
                    "'0,5' is not a valid floating point value",
                    {},
                    {},
                    {}},
        // Stopped in the first run.
        CommandCase{
            "DtZero", kMemo5, "0.5\n0.25\n0.125\n0", kMemo1, '.', "Floating point division by zero", {{0, 0}}, {}, {}},
        // Stopped in reads 13 to 16: the first run complete.
        CommandCase{"Memo1ThreeLines",
                    kMemo5,
                    kMemo3,
                    "0.5\n0.25\n0.125",
                    '.',
                    "'' is not a valid floating point value",
                    kSeries1,
                    {},
                    {}},
        CommandCase{"BadScaledKp",
                    kMemo5,
                    kMemo3,
                    "1e5000\n0.25\n0.125\n1",
                    '.',
                    "'1e5000' is not a valid floating point value",
                    kSeries1,
                    {},
                    {}},
        // Stopped in the second run.
        CommandCase{"PotOverflow",
                    kMemo5,
                    kMemo3,
                    "0.5\n0.25\n0.125\n1e4932",
                    '.',
                    "Floating point overflow",
                    kSeries1,
                    {{0, 0}},
                    {{0, 2}}}),
    [](const auto& info) { return info.param.name; });

// The controllers' values alone, as a command reads them: each line in turn,
// the first that does not convert named.
TEST(ReadPidTest, ConvertsTheFourLinesInOrder) {
    const TNormalPidParams normal = ReadNormalPid(TextLines("2\n0,5\n0,05\n0,1\nnot read"), U',');
    EXPECT_EQ(normal.Kp, 2.0L);
    EXPECT_EQ(normal.Ki, 0.5L);
    EXPECT_EQ(normal.Kd, 0.05L);
    EXPECT_EQ(normal.Dt, 0.1L);
    const TScaledPidParams scaled = ReadScaledPid(TextLines(kMemo1), '.');
    EXPECT_EQ(scaled.Pot, 1.0L);
    for (const auto& [lines, error] :
         std::vector<std::pair<std::string, std::string>>{{"x\ny", "'x' is not a valid floating point value"},
                                                          {"1\n2\n3", "'' is not a valid floating point value"}}) {
        try {
            ReadScaledPid(TextLines(lines), '.');
            ADD_FAILURE() << lines;
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), error);
        }
    }
}

TEST(RunCommandSinkTest, SinkFailurePropagates) {
    RecordingSink series1, series2(2), series3;
    EXPECT_THROW(RunCommand(TextLines(kMemo5), TextLines(kMemo3), TextLines(kMemo1), series1, series2, series3, '.'),
                 std::bad_alloc);
    EXPECT_TRUE(SamePoints(series1.points, kSeries1));
    EXPECT_EQ(series2.points.size(), 2u);
}

// The reference click's u by hand, in exact binary fractions. Normal, r = 2,
// Dt = 0.5: at step 0 e = 2, S = e Dt = 1, D = e / Dt = 4, so u = 0.5 * 2 +
// 0.25 * 1 + 0.125 * 4 = 1.75, which moves the output to 1.75 * 0.5 = 0.875;
// the scaled run starts from the S and e the normal one leaves (S =
// 2.127197265625, e = 0.37158203125): u = 0.5 * 2 + 0.25 * 4.127197265625 +
// 0.125 * 1.62841796875 = 2.2353515625, and the output 2.2353515625 + 2.
// The last step's u leads to an output of step 4, which no series holds.
TEST(RunCommandEffortTest, ReferenceClickByHand) {
    RecordingSink series1, series2, series3, normal, scaled;
    for (RecordingSink* s : {&normal, &scaled}) s->points = {{9, 9}};
    RunCommand(TextLines(kMemo5), TextLines(kMemo3), TextLines(kMemo1), series1, series2, series3, '.', nullptr,
               {&normal, &scaled});
    EXPECT_TRUE(SamePoints(series1.points, kSeries1));
    EXPECT_TRUE(SamePoints(series2.points, kSeries2));
    EXPECT_TRUE(SamePoints(series3.points, kSeries3));
    EXPECT_TRUE(SamePoints(normal.points, {{0, 1.75}, {1, 0.734375}, {2, 0.7724609375}, {3, 0.62103271484375}}));
    EXPECT_TRUE(SamePoints(
        scaled.points,
        {{0, 2.2353515625}, {1, -1.17413330078125}, {2, 1.77974700927734375}, {3, -0.93755054473876953125}}));
}

}  // namespace
}  // namespace pidcore
