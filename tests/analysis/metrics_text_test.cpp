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

// Compares the text written for run results with exact expected strings. The results come from
// Feed, from an empty RunMetrics or from fields filled in by hand; StepUp gives ordinary figures,
// NonFinite infinite and NaN ones. Whole tables and JSON texts are compared where the layout
// matters, otherwise Cells picks out one line with the help of Split. Sweep rows are split the
// same way and parsed back to doubles, so a change in column order, number format or quoting shows
// up here.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// A level of zero change, then a step up of 4: the normal controller
// overshoots by 12.5 % and settles, the scaled one never gets to 90 %.
RunMetrics StepUp() { return Feed({0, 0, 4, 4, 4, 4}, {0, 0, 0, 3, 4.5, 4}, {0, 0, 0, 2, 3, 3.5}); }

// Errors of -2e308 (infinite once rounded to double) and NaN.
RunMetrics NonFinite() { return Feed({-1e308, -1e308}, {1e308, 1e308}, {kNaN, kNaN}); }

// Every field, the empty ones at the end included.
std::vector<std::string> Split(const std::string& text, char separator) {
    // Starting with one empty field makes n separators give n + 1 fields: "a,," gives "a" and two
    // empty ones. Quotes have no meaning here, so a quoted CSV value that holds a comma would be
    // cut in two.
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
        // Two spaces must follow the label, so a longer label that begins with the same words is
        // passed over. The first match wins, which for a level's figures is the first level in the
        // table.
        if (!line.starts_with(label + "  ")) continue;
        std::vector<std::string> cells;
        std::istringstream in(line.substr(label.size()));
        // Words end at white space, so "4 (2)" comes out as two cells, "4" and "(2)".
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

// A run that stopped names the run and the step where it stopped, and why,
// above the figures of the steps they cover, never "Whole run": both
// controllers' over the steps all three series reached, or the normal
// controller's alone (the scaled run drew nothing) in a column of its own.
TEST(MetricsTextTest, StoppedRunIsHeadedWhereAndWhy) {
    using pidcore::Controller;
    const RunMetrics alone = FeedNormal({0, 0, 4, 4, 4, 4}, {0, 0, 0, 3, 4.5, 4});
    const struct {
        const char* name;
        RunMetrics metrics;
        RunStop stop;
        std::vector<std::string> lines;  // the first three
    } cases[] = {
        {"in the scaled run",
         StepUp(),
         {Controller::Scaled, "Floating point overflow."},
         {"ПИДР VEL'a stopped at step 6: Floating point overflow.",
          "Steps 0 to 5           Нормальный ПИДР  ПИДР VEL'a", "IAE                                5.5         7.5"}},
        {"in the normal run",
         alone,
         {Controller::Normal, "Floating point overflow."},
         {"Нормальный ПИДР stopped at step 6: Floating point overflow.", "Steps 0 to 5           Нормальный ПИДР",
          "IAE                                5.5"}},
        {"before the scaled run",
         alone,
         {Controller::Scaled, "'x' is not a valid floating point value."},
         {"ПИДР VEL'a stopped at step 0: 'x' is not a valid floating point value.",
          "Steps 0 to 5           Нормальный ПИДР", "IAE                                5.5"}},
        {"before the normal run",
         FeedNormal({}, {}),
         {Controller::Normal, "'x' is not a valid integer value."},
         {"Нормальный ПИДР stopped at step 0: 'x' is not a valid integer value.",
          "No steps               Нормальный ПИДР", "IAE                                  0"}},
    };
    for (const auto& c : cases) {
        const std::string table = MetricsTable(c.metrics, c.stop);
        const std::vector<std::string> lines = Split(table, '\n');
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3), c.lines) << c.name << ":\n" << table;
        EXPECT_EQ(table.find("Whole run"), std::string::npos) << c.name;
        // The normal controller's alone: one figure a row.
        EXPECT_EQ(Cells(table, "ITAE").size(), c.metrics.withScaled ? 2u : 1u) << c.name;
    }
    // Its levels' rows too.
    const std::vector<std::string> lines = Split(MetricsTable(alone, RunStop{Controller::Normal, "x"}), '\n');
    EXPECT_EQ(
        std::vector<std::string>(lines.begin() + 13, lines.begin() + 18),
        (std::vector<std::string>{"Level 2: setpoint 4 from step 2, 4 steps (change +4)",
                                  "Overshoot %                       12.5", "Rise steps                           1",
                                  "Settling steps                       3", "Final error                          0"}));
}

// The JSON of a stopped run says the same, in a member of its own; the
// message is a JSON string whatever bytes it holds. The scaled controller's
// figures of a run whose scaled run drew nothing are null.
TEST(MetricsTextTest, StoppedRunHasItsControllerStepAndMessageInJson) {
    using pidcore::Controller;
    EXPECT_TRUE(MetricsJson(StepUp(), RunStop{Controller::Scaled, "Floating point overflow."})
                    .starts_with(R"({"steps":6,"stopped":{"controller":"scaled","step":6,)"
                                 R"("message":"Floating point overflow."},"normal":)"));
    EXPECT_TRUE(
        MetricsJson(RunMetrics{}, RunStop{Controller::Normal, "'a\"\\\x01\xff\té' is not a valid integer value."})
            .starts_with(R"({"steps":0,"stopped":{"controller":"normal","step":0,"message":"'a\"\\\u0001)"
                         "\uFFFD"  // for the byte 0xFF, which is not UTF-8
                         R"(\u0009é' is not)"));
    EXPECT_EQ(MetricsJson(FeedNormal({1, 1, 1}, {0, 1, 1}), RunStop{Controller::Scaled, "x"}),
              R"({"steps":3,"stopped":{"controller":"scaled","step":0,"message":"x"},)"
              R"("normal":{"iae":1,"ise":1,"itae":0,"max_abs_error":1,"max_error_step":0},"scaled":null,)"
              R"("levels":[{"first_step":0,"length":3,"value":1,"change":1,)"
              R"("normal":{"overshoot_percent":0,"rise_steps":0,"settling_steps":1,"final_error":0},"scaled":null}],)"
              R"("levels_not_reported":0})"
              "\n");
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

// StepUp's levels with the extended figures, or with other limits.
RunMetrics StepUpWith(const MetricsSettings& settings) {
    return FeedWith(settings, {0, 0, 4, 4, 4, 4}, {0, 0, 0, 3, 4.5, 4}, {0, 0, 0, 2, 3, 3.5});
}

// The extended figures follow each level's final error in the table and
// JSON; "never" where the rise did not end, undefined without a change.
TEST(MetricsTextTest, ExtendedFiguresFollowTheFinalError) {
    const RunMetrics m = StepUpWith({2, 10, 90, true});
    const std::string table = MetricsTable(m);
    EXPECT_TRUE(
        table.ends_with("Level 2: setpoint 4 from step 2, 4 steps (change +4)\n"
                        "Overshoot %                       12.5           0\n"
                        "Rise steps                           1       never\n"
                        "Settling steps                       3       never\n"
                        "Final error                          0         0.5\n"
                        "Peak (at step)                 4.5 (4)     3.5 (5)\n"
                        "Undershoot %                         0           0\n"
                        "Settling min                         4       never\n"
                        "Settling max                       4.5       never\n"))
        << table;
    EXPECT_EQ(Cells(table, "Peak (at step)"), (std::vector<std::string>{"-", "-"}));  // level 1: no change
    const std::string json = MetricsJson(m);
    EXPECT_TRUE(json.starts_with(R"({"steps":6,"stopped":null,)"
                                 R"("settings":{"settling_band_percent":2,"rise_limits_percent":[10,90]},"normal":)"))
        << json;
    EXPECT_NE(json.find(R"("normal":{"overshoot_percent":null,"rise_steps":null,"settling_steps":null,)"
                        R"("final_error":0,"peak":null,"peak_step":null,"undershoot_percent":null,)"
                        R"("settling_min":null,"settling_max":null},)"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find(R"("normal":{"overshoot_percent":12.5,"rise_steps":1,"settling_steps":3,"final_error":0,)"
                        R"("peak":4.5,"peak_step":4,"undershoot_percent":0,"settling_min":4,"settling_max":4.5},)"
                        R"("scaled":{"overshoot_percent":0,"rise_steps":"never","settling_steps":"never",)"
                        R"("final_error":0.5,"peak":3.5,"peak_step":5,"undershoot_percent":0,)"
                        R"("settling_min":"never","settling_max":"never"}})"),
              std::string::npos)
        << json;
}

// Limits other than the defaults are named in the rows they change, and in
// JSON's settings; the defaults give the text as it was without settings.
TEST(MetricsTextTest, OtherLimitsAreNamed) {
    const RunMetrics m = StepUpWith({5, 2.5L, 95, false});
    const std::string table = MetricsTable(m);
    EXPECT_TRUE(
        table.ends_with("Level 2: setpoint 4 from step 2, 4 steps (change +4)\n"
                        "Overshoot %                       12.5           0\n"
                        "Rise steps (2.5-95 %)                1       never\n"
                        "Settling steps (±5 %)                3       never\n"
                        "Final error                          0         0.5\n"))
        << table;
    EXPECT_NE(MetricsJson(m).find(R"("stopped":null,"settings":{"settling_band_percent":5,)"
                                  R"("rise_limits_percent":[2.5,95]},"normal":)"),
              std::string::npos);
    EXPECT_EQ(MetricsTable(StepUpWith({})), MetricsTable(StepUp()));
    EXPECT_EQ(MetricsJson(StepUpWith({})), MetricsJson(StepUp()));
}

// --level K's columns, and with the extended figures each controller's five
// more after its final error; a run with no such level leaves them empty.
TEST(SweepTest, LevelColumnsAreNamedAndFilled) {
    const SweepLayout plain{{"value"}, 2, false};
    const SweepLayout extended{{"memo3:0", "memo3:1"}, 2, true};
    EXPECT_EQ(SweepHeader(plain),
              "value,steps,normal_iae,normal_ise,normal_itae,normal_max_abs_error,normal_max_error_step,"
              "scaled_iae,scaled_ise,scaled_itae,scaled_max_abs_error,scaled_max_error_step,"
              "level_first_step,level_length,level_value,level_change,"
              "normal_overshoot_percent,normal_rise_steps,normal_settling_steps,normal_final_error,"
              "scaled_overshoot_percent,scaled_rise_steps,scaled_settling_steps,scaled_final_error,error\n");
    EXPECT_EQ(SweepHeader(extended),
              "memo3:0,memo3:1,steps,normal_iae,normal_ise,normal_itae,normal_max_abs_error,normal_max_error_step,"
              "scaled_iae,scaled_ise,scaled_itae,scaled_max_abs_error,scaled_max_error_step,"
              "level_first_step,level_length,level_value,level_change,"
              "normal_overshoot_percent,normal_rise_steps,normal_settling_steps,normal_final_error,"
              "normal_peak,normal_peak_step,normal_undershoot_percent,normal_settling_min,normal_settling_max,"
              "scaled_overshoot_percent,scaled_rise_steps,scaled_settling_steps,scaled_final_error,"
              "scaled_peak,scaled_peak_step,scaled_undershoot_percent,scaled_settling_min,scaled_settling_max,"
              "error\n");
    const std::string row = SweepRow(extended, {"2", "0.5"}, StepUpWith({2, 10, 90, true}));
    EXPECT_TRUE(row.ends_with(",2,4,4,4,12.5,1,3,0,4.5,4,0,4,4.5,0,never,never,0.5,3.5,5,0,never,never,\n")) << row;
    const std::size_t fields = Split(SweepHeader(extended), ',').size();
    EXPECT_EQ(Split(row, ',').size(), fields);
    EXPECT_EQ(Split(SweepRow(extended, {"2", "0.5"}, RunMetrics{}), ',').size(), fields);
    EXPECT_EQ(Split(SweepErrorRow(extended, {"2", "0.5"}, "x"), ',').size(), fields);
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
    // The 0 after the value is the step count of the empty run. A comma or a quote puts the value
    // in quotes, with inner quotes doubled; $FF has neither and stays bare.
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
    // Thirteen fields need twelve separators. The eleven fields between value and message are
    // empty, the step count included, unlike the row of an empty run, which writes 0 there.
    EXPECT_EQ(errorRow, "\"0,5\",,,,,,,,,,,,\"'x, \"\"y\"\"' is not a valid integer value.\"\n");
}

}  // namespace
}  // namespace pidanalysis
