// The metrics as a table for people, as JSON and as CSV rows of a sweep.
#include <pidanalysis/metrics.h>

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "metrics_testing.h"

namespace pidanalysis {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// A level of zero change, then a step up of 4: the normal controller
// overshoots by 12.5 % and settles, the scaled one never gets to 90 %.
RunMetrics StepUp() { return Feed({0, 0, 4, 4, 4, 4}, {0, 0, 0, 3, 4.5, 4}, {0, 0, 0, 2, 3, 3.5}); }

// Errors of -2e308 (infinite once rounded to double) and NaN.
RunMetrics NonFinite() { return Feed({-1e308, -1e308}, {1e308, 1e308}, {kNaN, kNaN}); }

// Every field, the empty ones at the end included.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> fields(1);
    for (const char c : text) {
        if (c == separator)
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

// The words after label on the table's line that starts with it.
std::vector<std::string> Cells(const std::string& table, const std::string& label) {
    for (const std::string& line : Split(table, '\n')) {
        if (!line.starts_with(label + "  ")) continue;
        std::vector<std::string> cells;
        std::istringstream in(line.substr(label.size()));
        for (std::string word; in >> word;) cells.push_back(word);
        return cells;
    }
    return {};
}

TEST(MetricsTextTest, TableAlignsBothControllersPerBlock) {
    EXPECT_EQ(MetricsTable(StepUp()),
              "Whole run: 6 steps     Нормальный ПИДР  ПИДР VEL'a\n"
              "IAE                                5.5         7.5\n"
              "ISE                              17.25       21.25\n"
              "ITAE                                13        20.5\n"
              "Max |error| (at step)            4 (2)       4 (2)\n"
              "\n"
              "Level 1: setpoint 0 from step 0, 2 steps (change 0)\n"
              "Overshoot %                          -           -\n"
              "Rise steps                           -           -\n"
              "Settling steps                       -           -\n"
              "Final error                          0           0\n"
              "\n"
              "Level 2: setpoint 4 from step 2, 4 steps (change +4)\n"
              "Overshoot %                       12.5           0\n"
              "Rise steps                           1       never\n"
              "Settling steps                       3       never\n"
              "Final error                          0         0.5\n");
}

// A run that stopped says where and why above the figures of the steps it
// reached, never "Whole run".
TEST(MetricsTextTest, StoppedRunIsHeadedWhereAndWhy) {
    const std::string table = MetricsTable(StepUp(), "Floating point overflow.");
    EXPECT_TRUE(
        table.starts_with("Run stopped at step 6: Floating point overflow.\n"
                          "Steps 0 to 5           Нормальный ПИДР  ПИДР VEL'a\n"
                          "IAE                                5.5         7.5\n"))
        << table;
    EXPECT_EQ(table.find("Whole run"), std::string::npos);
    const std::vector<std::string> none = Split(MetricsTable(RunMetrics{}, "'x' is not a valid integer value."), '\n');
    EXPECT_EQ(none[0], "Run stopped at step 0: 'x' is not a valid integer value.");
    EXPECT_TRUE(none[1].starts_with("No steps ") && none[1].ends_with("Нормальный ПИДР  ПИДР VEL'a")) << none[1];
}

// The JSON of a stopped run says the same, in a member of its own; the
// message is a JSON string whatever bytes it holds.
TEST(MetricsTextTest, StoppedRunHasItsStepAndMessageInJson) {
    EXPECT_TRUE(MetricsJson(StepUp(), "Floating point overflow.")
                    .starts_with(R"({"steps":6,"stopped":{"step":6,"message":"Floating point overflow."},)"));
    EXPECT_TRUE(MetricsJson(RunMetrics{}, "'a\"\\\x01\xff\té' is not a valid integer value.")
                    .starts_with(R"({"steps":0,"stopped":{"step":0,"message":"'a\"\\\u0001)"
                                 "\uFFFD"  // for the byte 0xFF, which is not UTF-8
                                 R"(\u0009é' is not)"));
}

// A zero is "0" in every form, whatever its sign: an output of 0 that never
// goes beyond a level of -0 reached from above has 0 % overshoot (the
// difference of the peak -0 and the level +0 is -0), and its final error
// -0 - 0 is 0.
TEST(MetricsTextTest, NoNegativeZero) {
    const RunMetrics m = Feed({1, 1, -0.0, -0.0}, {1, 1, 0, 0}, {1, 1, 0, 0});
    const std::string table = MetricsTable(m);
    const std::string json = MetricsJson(m);
    EXPECT_EQ(table.find("-0"), std::string::npos) << table;
    EXPECT_NE(table.find("Level 2: setpoint 0 from step 2, 2 steps (change -1)"), std::string::npos) << table;
    EXPECT_NE(json.find(R"({"first_step":2,"length":2,"value":0,"change":-1,)"
                        R"("normal":{"overshoot_percent":0,"rise_steps":0,"settling_steps":0,"final_error":0},)"),
              std::string::npos)
        << json;
    EXPECT_EQ(json.find("-0"), std::string::npos) << json;
}

TEST(MetricsTextTest, JsonHasEveryFigureWithNullForUndefined) {
    EXPECT_EQ(MetricsJson(StepUp()),
              R"({"steps":6,"stopped":null,)"
              R"("normal":{"iae":5.5,"ise":17.25,"itae":13,"max_abs_error":4,"max_error_step":2},)"
              R"("scaled":{"iae":7.5,"ise":21.25,"itae":20.5,"max_abs_error":4,"max_error_step":2},)"
              R"("levels":[)"
              R"({"first_step":0,"length":2,"value":0,"change":0,)"
              R"("normal":{"overshoot_percent":null,"rise_steps":null,"settling_steps":null,"final_error":0},)"
              R"("scaled":{"overshoot_percent":null,"rise_steps":null,"settling_steps":null,"final_error":0}},)"
              R"({"first_step":2,"length":4,"value":4,"change":4,)"
              R"("normal":{"overshoot_percent":12.5,"rise_steps":1,"settling_steps":3,"final_error":0},)"
              R"("scaled":{"overshoot_percent":0,"rise_steps":"never","settling_steps":"never","final_error":0.5}}],)"
              R"("levels_not_reported":0})"
              "\n");
}

TEST(MetricsTextTest, TableShowsNonFiniteNumbers) {
    const std::string table = MetricsTable(NonFinite());
    EXPECT_EQ(Cells(table, "IAE"), (std::vector<std::string>{"inf", "nan"}));
    EXPECT_EQ(Cells(table, "Max |error| (at step)"), (std::vector<std::string>{"inf", "(0)", "nan", "(0)"}));
    EXPECT_EQ(Cells(table, "Overshoot %"), (std::vector<std::string>{"0", "nan"}));
    EXPECT_EQ(Cells(table, "Final error"), (std::vector<std::string>{"-inf", "nan"}));
    EXPECT_NE(table.find("Level 1: setpoint -1e+308 from step 0, 2 steps (change -inf)\n"), std::string::npos);
}

// Out of range and not a number are told apart from undefined (null) as the
// table and the sweep's rows tell them apart: "inf", "-inf", "nan".
TEST(MetricsTextTest, JsonWritesNonFiniteNumbersAsTheTableDoes) {
    EXPECT_EQ(
        MetricsJson(NonFinite()),
        R"({"steps":2,"stopped":null,)"
        R"("normal":{"iae":"inf","ise":"inf","itae":"inf","max_abs_error":"inf","max_error_step":0},)"
        R"("scaled":{"iae":"nan","ise":"nan","itae":"nan","max_abs_error":"nan","max_error_step":0},)"
        R"("levels":[{"first_step":0,"length":2,"value":-1e+308,"change":"-inf",)"
        R"("normal":{"overshoot_percent":0,"rise_steps":"never","settling_steps":"never","final_error":"-inf"},)"
        R"("scaled":{"overshoot_percent":"nan","rise_steps":"never","settling_steps":"never","final_error":"nan"}}],)"
        R"("levels_not_reported":0})"
        "\n");
}

TEST(MetricsTextTest, EmptyRunSaysItHasNoLevels) {
    const std::string table = MetricsTable(RunMetrics{});
    EXPECT_EQ(Cells(table, "Max |error| (at step)"), (std::vector<std::string>{"-", "-"}));
    EXPECT_TRUE(table.ends_with("\nNo setpoint level held for two steps or more\n"));
    EXPECT_EQ(MetricsJson(RunMetrics{}),
              R"({"steps":0,"stopped":null,)"
              R"("normal":{"iae":0,"ise":0,"itae":0,"max_abs_error":null,"max_error_step":null},)"
              R"("scaled":{"iae":0,"ise":0,"itae":0,"max_abs_error":null,"max_error_step":null},)"
              R"("levels":[],"levels_not_reported":0})"
              "\n");
}

class SweepRoundTripTest : public ::testing::TestWithParam<double> {};

// Every figure of a row reads back to the very double it was written from.
TEST_P(SweepRoundTripTest, RowReadsBackBitForBit) {
    const double v = GetParam();
    RunMetrics m;
    m.steps = 7;
    m.normal = {v, -v, v / 3, LargestError{v, 5}};
    m.scaled = {v * 0.1, v, v, std::nullopt};
    const std::string row = SweepRow("0.25", m);
    ASSERT_TRUE(row.ends_with('\n'));
    const std::vector<std::string> fields = Split(row.substr(0, row.size() - 1), ',');
    const std::string header = SweepHeader();
    const std::vector<std::string> names = Split(header.substr(0, header.size() - 1), ',');
    ASSERT_EQ(fields.size(), 13u);
    ASSERT_EQ(names.size(), fields.size());
    EXPECT_EQ(fields[0], "0.25");
    EXPECT_EQ(fields[1], "7");
    EXPECT_EQ(fields[6], "5");
    EXPECT_EQ(fields[10], "");  // no largest error
    EXPECT_EQ(fields[11], "");
    EXPECT_EQ(names[12], "error");
    EXPECT_EQ(fields[12], "");  // the run completed
    const std::vector<std::pair<std::size_t, double>> written = {{2, v},       {3, -v}, {4, v / 3}, {5, v},
                                                                 {7, v * 0.1}, {8, v},  {9, v}};
    for (const auto& [k, expected] : written) {
        double read = 0;
        const std::string& f = fields[k];
        const auto [end, error] = std::from_chars(f.data(), f.data() + f.size(), read);
        EXPECT_TRUE(error == std::errc() && end == f.data() + f.size()) << names[k] << ": " << f;
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(read)) << names[k] << ": " << f;
        else  // a zero of either sign is written "0"
            EXPECT_EQ(std::bit_cast<std::uint64_t>(read), std::bit_cast<std::uint64_t>(expected == 0 ? 0.0 : expected))
                << names[k] << ": " << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Values, SweepRoundTripTest,
                         ::testing::Values(0.1 + 0.2, 1.0 / 3, 5e-324, 2.2250738585072009e-308,
                                           std::numeric_limits<double>::max(), -0.0, 123456789.0, kInf, kNaN));

TEST(SweepTest, ValueIsQuotedOnlyWhenItHasToBe) {
    const RunMetrics m;
    EXPECT_TRUE(SweepRow("1,5", m).starts_with("\"1,5\",0,"));
    EXPECT_TRUE(SweepRow("say \"hi\"", m).starts_with("\"say \"\"hi\"\"\",0,"));
    EXPECT_TRUE(SweepRow("a\"b,c", m).starts_with("\"a\"\"b,c\",0,"));
    EXPECT_TRUE(SweepRow("$FF", m).starts_with("$FF,0,"));
}

TEST(SweepTest, ErrorRowQuotesLikeTheMetricsRows) {
    const std::string metricsRow = SweepRow("0,5", RunMetrics{});
    const std::string errorRow = SweepErrorRow("0,5", "'x, \"y\"' is not a valid integer value.");
    // The value field as in a metrics row, then as many fields as the header has.
    EXPECT_EQ(errorRow.substr(0, 6), metricsRow.substr(0, 6));
    EXPECT_EQ(errorRow, "\"0,5\",,,,,,,,,,,,\"'x, \"\"y\"\"' is not a valid integer value.\"\n");
}

}  // namespace
}  // namespace pidanalysis
