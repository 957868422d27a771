// The stability figures as a table for people, as JSON and as a sweep's CSV
// columns, with the metrics' number text and missing values.
#include <pidanalysis/metrics.h>
#include <pidanalysis/stability.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "metrics_testing.h"

namespace pidanalysis {
namespace {

const LoopStability kNormal = StabilityOf(NormalLoop{2, 0.5L, 0.05L, 0.1L});
const LoopStability kScaled = StabilityOf(ScaledLoop{0.1L, 0.1L, 0.01L, 1});

// The cells of the table's row that starts with label: the columns stand two
// spaces or more apart.
std::vector<std::string> Row(const std::string& table, const std::string& label) {
    const std::size_t start = table.find("\n" + label + "  ");
    if (start == std::string::npos) return {};
    const std::size_t end = table.find('\n', start + 1);
    std::vector<std::string> cells;
    std::string cell, gap;
    for (const char c : table.substr(start + 1 + label.size(), end - start - 1 - label.size())) {
        if (c != ' ') {
            if (gap.size() >= 2 && !cell.empty())
                cells.push_back(cell), cell.clear();
            else if (!cell.empty())
                cell += gap;
            gap.clear();
            cell += c;
        } else {
            gap += c;
        }
    }
    if (!cell.empty()) cells.push_back(cell);
    return cells;
}

using Cells = std::vector<std::string>;

TEST(StabilityTextTest, TableSetsTheLoopsSideBySide) {
    EXPECT_EQ(StabilityTable(kNormal, kScaled),
              "Closed loop                              Нормальный ПИДР                      ПИДР VEL'a\n"
              "Polynomial                z^3 - 1.745 z^2 + 0.7 z + 0.05  z^3 - 0.79 z^2 - 0.12 z + 0.01\n"
              "Pole 1                                           0.97142                        0.909814\n"
              "Pole 2                                          0.835206                       -0.180655\n"
              "Pole 3                                        -0.0616267                        0.060841\n"
              "Spectral radius                                  0.97142                        0.909814\n"
              "Verdict                                           stable                          stable\n"
              "Damping ratio                                          -                               -\n"
              "Period steps                                           -                               -\n"
              "Settling steps (2 %)                                 135                              42\n"
              "Gain margin                                      6.61157                         5.88235\n"
              "Gain margin dB                                   16.4061                          15.391\n"
              "Gain margin at rad/step                          3.14159                         3.14159\n"
              "Phase margin degrees                             80.1457                         92.8455\n"
              "Phase margin at rad/step                        0.204393                        0.100956\n"
              "Delay margin steps                               6.84371                         16.0511\n"
              "\n"
              "Stable ranges, the other three values held:\n"
              "Stable Kp                          (-0.00238095, 18.975)                (-1.00099, 0.93)\n"
              "Stable Ki                                       (0, 340)                       (0, 1.76)\n"
              "Stable Kd                            (-0.97561, 0.89875)              (-0.916667, 0.425)\n"
              "Stable Dt / Pot                            (0, 0.857983)                    (0, 5.88235)\n"
              "\n"
              "The scaled run starts from the integral and the previous error that the normal run leaves:\n"
              "that shared state changes where the scaled run starts, not the poles of either loop.\n");
}

// An unstable loop: "never", an infinite margin without its frequency, empty
// ranges; beside it a loop whose values did not convert, all "-". Without a
// loop (Pot = 0) only the ranges are there.
TEST(StabilityTextTest, TableShowsWhatIsMissing) {
    EXPECT_EQ(StabilityTable(StabilityOf(NormalLoop{2, 0.5L, 0.05L, -0.1L}), std::nullopt),
              "Closed loop                              Нормальный ПИДР  ПИДР VEL'a\n"
              "Polynomial                z^3 - 2.145 z^2 + 1.1 z + 0.05           -\n"
              "Pole 1                                           1.15624           -\n"
              "Pole 2                                           1.03071           -\n"
              "Pole 3                                         -0.041955           -\n"
              "Spectral radius                                  1.15624           -\n"
              "Verdict                                         unstable           -\n"
              "Damping ratio                                          -           -\n"
              "Period steps                                           -           -\n"
              "Settling steps (2 %)                               never           -\n"
              "Gain margin                                          inf           -\n"
              "Gain margin dB                                       inf           -\n"
              "Gain margin at rad/step                                -           -\n"
              "Phase margin degrees                             -91.167           -\n"
              "Phase margin at rad/step                        0.197454           -\n"
              "Delay margin steps                                     0           -\n"
              "\n"
              "Stable ranges, the other three values held:\n"
              "Stable Kp                          (-18.975, 0.00238095)           -\n"
              "Stable Ki                                           none           -\n"
              "Stable Kd                                           none           -\n"
              "Stable Dt / Pot                            (0, 0.857983)           -\n"
              "\n"
              "The scaled run starts from the integral and the previous error that the normal run leaves:\n"
              "that shared state changes where the scaled run starts, not the poles of either loop.\n");
    const std::string noLoop = StabilityTable(std::nullopt, StabilityOf(ScaledLoop{0.1L, 0.1L, 0.01L, 0}));
    EXPECT_EQ(Row(noLoop, "Polynomial"), (Cells{"-", "-"}));
    EXPECT_EQ(Row(noLoop, "Settling steps (2 %)"), (Cells{"-", "-"}));
    EXPECT_EQ(Row(noLoop, "Stable Kp"), (Cells{"-", "none"}));
    EXPECT_EQ(Row(noLoop, "Stable Dt / Pot"), (Cells{"-", "(0, 5.88235)"}));
}

// A pair of poles, a polynomial with a coefficient of one left out and
// one of zero with its term.
TEST(StabilityTextTest, TableWritesPairsAndPolynomials) {
    const std::string table =
        StabilityTable(StabilityOf(NormalLoop{0, 1, 0, 1}), StabilityOf(ScaledLoop{0.5L, 0.5L, 0.125L, 1}));
    EXPECT_EQ(Row(table, "Polynomial"), (Cells{"z^2 - z + 1", "z^3 + 0.125 z^2 - 0.75 z + 0.125"}));
    EXPECT_EQ(Row(table, "Pole 1"), (Cells{"0.5+0.866025i", "-1"}));
    EXPECT_EQ(Row(table, "Pole 2"), (Cells{"0.5-0.866025i", "0.695194"}));
    EXPECT_EQ(Row(table, "Pole 3"), (Cells{"0.179806"}));  // the first loop has two
    EXPECT_EQ(Row(table, "Verdict"), (Cells{"marginal", "marginal"}));
    EXPECT_EQ(Row(StabilityTable(StabilityOf(NormalLoop{2, 2, -0.5L, 1}), std::nullopt), "Polynomial"),
              (Cells{"z^3 + 1.5 z^2 - 0.5", "-"}));
}

// Numbers in their shortest form that reads back, "inf" for an infinite
// margin or an open end, null for what is undefined, the last range named
// after the loop's fourth value.
TEST(StabilityTextTest, JsonHoldsEveryFigure) {
    EXPECT_EQ(StabilityJson(StabilityOf(NormalLoop{0, 0, 0.5L, 0.1L}), StabilityOf(ScaledLoop{0.1L, 0.1L, 0.01L, 0})),
              "{\"normal\":{\"polynomial\":[1,0.5],\"poles\":[[-0.5,0]],\"spectral_radius\":0.5,\"stable\":true,"
              "\"verdict\":\"stable\",\"damping_ratio\":null,\"period_steps\":null,\"settling_steps\":6,"
              "\"gain_margin\":2,\"gain_margin_db\":6.020599913279624,\"gain_margin_frequency\":3.141592653589793,"
              "\"phase_margin\":\"inf\",\"phase_margin_frequency\":null,\"delay_margin_steps\":\"inf\","
              "\"stable_ranges\":{\"kp\":[[0,10]],\"ki\":[[0,200]],\"kd\":[[-1,0],[0,1]],"
              "\"dt\":[[\"-inf\",0],[0,\"inf\"]]}},"
              "\"scaled\":{\"polynomial\":null,\"poles\":null,\"spectral_radius\":null,\"stable\":null,"
              "\"verdict\":null,\"damping_ratio\":null,\"period_steps\":null,\"settling_steps\":null,"
              "\"gain_margin\":null,\"gain_margin_db\":null,\"gain_margin_frequency\":null,\"phase_margin\":null,"
              "\"phase_margin_frequency\":null,\"delay_margin_steps\":null,"
              "\"stable_ranges\":{\"kp\":[],\"ki\":[],\"kd\":[],\"pot\":[[0,5.882352941176471]]}}}\n");
    const std::string examples = StabilityJson(kNormal, kScaled);
    EXPECT_NE(examples.find("\"poles\":[[0.97142028448081,0],[0.835206429023329,0],[-0.061626713504138925,0]]"),
              std::string::npos)
        << examples;
    EXPECT_EQ(StabilityJson(std::nullopt, std::nullopt), "{\"normal\":null,\"scaled\":null}\n");
}

TEST(StabilityTextTest, JsonWritesMarginalPairsAndNever) {
    const std::string text = StabilityJson(StabilityOf(NormalLoop{0, 1, 0, 1}), std::nullopt);
    EXPECT_NE(text.find("\"poles\":[[0.5,0.8660254037844386],[0.5,-0.8660254037844386]],\"spectral_radius\":1,"
                        "\"stable\":false,\"verdict\":\"marginal\",\"damping_ratio\":0,\"period_steps\":6,"
                        "\"settling_steps\":\"never\""),
              std::string::npos)
        << text;
}

const SweepStability kExamples{SummaryOf(NormalLoop{2, 0.5L, 0.05L, 0.1L}),
                               SummaryOf(ScaledLoop{0.1L, 0.1L, 0.01L, 1})};
constexpr const char* kExampleFields =
    "0.97142028448081,6.6115702479338845,80.14573531663461,0.9098142828863073,5.882352941176471,92.84550729679773";

// The six columns go after the run's figures, the level's included, and
// before "error".
TEST(StabilityTextTest, SweepAddsItsColumnsBeforeTheError) {
    EXPECT_EQ(StabilitySweepHeader({}),
              "value,steps,normal_iae,normal_ise,normal_itae,normal_max_abs_error,normal_max_error_step,"
              "scaled_iae,scaled_ise,scaled_itae,scaled_max_abs_error,scaled_max_error_step,"
              "normal_spectral_radius,normal_gain_margin,normal_phase_margin,"
              "scaled_spectral_radius,scaled_gain_margin,scaled_phase_margin,error\n");
    const SweepLayout level{{"memo3:0", "memo1:3"}, 1};
    EXPECT_TRUE(StabilitySweepHeader(level).starts_with("memo3:0,memo1:3,steps,"));
    EXPECT_TRUE(StabilitySweepHeader(level).ends_with(
        ",scaled_final_error,normal_spectral_radius,normal_gain_margin,normal_phase_margin,"
        "scaled_spectral_radius,scaled_gain_margin,scaled_phase_margin,error\n"));

    const RunMetrics metrics = Feed({1, 1}, {0, 1}, {0, 0.5});
    EXPECT_EQ(StabilitySweepRow({}, {"2"}, metrics, kExamples),
              std::string("2,2,1,1,0,1,0,1.5,1.25,0.5,1,0,") + kExampleFields + ",\n");
    const std::string withLevel = StabilitySweepRow(level, {"2", "1"}, metrics, kExamples);
    EXPECT_TRUE(withLevel.ends_with(std::string(",0.5,") + kExampleFields + ",\n")) << withLevel;
    const std::string header = StabilitySweepHeader(level);
    EXPECT_EQ(std::count(withLevel.begin(), withLevel.end(), ','), std::count(header.begin(), header.end(), ','));
}

// A run that stopped still has its loops' stability; a loop whose values did
// not convert has empty fields, one beyond the range an infinite radius and
// no margins.
TEST(StabilityTextTest, SweepErrorRowKeepsTheStability) {
    const SweepStability unstable{SummaryOf(NormalLoop{20, 0.5L, 0.05L, 0.1L}), std::nullopt};
    EXPECT_EQ(StabilitySweepErrorRow({}, {"20"}, "Floating point overflow", unstable),
              "20,,,,,,,,,,,,1.0981481436441198,0.9512485136741974,inf,,,,Floating point overflow\n");
    const SweepStability beyond{std::nullopt, SummaryOf(ScaledLoop{1e4000L, 0.1L, 0.01L, 1e4000L})};
    EXPECT_EQ(StabilitySweepErrorRow({}, {"x"}, "", beyond), "x,,,,,,,,,,,,,,,inf,,,\n");
}

// A sweep that does not simulate: the value columns, the six, the error.
TEST(StabilityTextTest, StabilityOnlyRowsHaveNoRunFigures) {
    EXPECT_EQ(StabilityOnlyHeader({{"memo3:0", "memo1:3"}, std::nullopt}),
              "memo3:0,memo1:3,normal_spectral_radius,normal_gain_margin,normal_phase_margin,"
              "scaled_spectral_radius,scaled_gain_margin,scaled_phase_margin,error\n");
    EXPECT_EQ(StabilityOnlyRow({"2", "1"}, kExamples), std::string("2,1,") + kExampleFields + ",\n");
    const SweepStability noLoop{SummaryOf(NormalLoop{2, 0.5L, 0.05L, 0}), std::nullopt};
    EXPECT_EQ(StabilityOnlyRow({"0", "a,b"}, noLoop, "'a,b' is not a valid floating point value"),
              "0,\"a,b\",,,,,,,\"'a,b' is not a valid floating point value\"\n");
}

}  // namespace
}  // namespace pidanalysis
