// The readout's lookup and numbers at their edges.
#include "series_points.h"

#include <pidplot/readout_text.h>
#include <pidplot/value_readout.h>

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace pidplot {

// Which X the readout reads, and which series give a line there.
TEST(Readout, NearestStepAndTheSeriesThatHaveIt) {
    TLineSeries steps(Qt::red), lone(Qt::blue), empty(Qt::green);
    for (int x = 10; x <= 20; x += 2) AddPoint(steps, x, x * 10);  // 10, 12, ..., 20
    AddPoint(lone, 15, -1);
    const std::vector<const TLineSeries*> all{&steps, &lone, &empty};
    const struct {
        double x;
        double reach;
        std::optional<double> read;  // none: no readout
        std::vector<double> values;
    } cases[] = {
        {12.9, 0.1, 12, {120}},
        {13.0, 0.1, 14, {140}},         // halfway: the larger
        {15.05, 0.1, 15, {-1}},         // the lone point, within reach
        {15.05, 0.01, 16, {160}},       // out of its reach
        {20.9, 0.1, 20, {200}},         // past the end by under half a spacing
        {21.1, 0.1, std::nullopt, {}},  // over none
        {8.5, 2.0, 10, {100}},          // before the start, within reach
        {std::numeric_limits<double>::max(), 0.1, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        const auto readout = ReadoutAt(all, c.x, c.reach);
        ASSERT_EQ(readout.has_value(), c.read.has_value()) << c.x;
        if (!readout) continue;
        EXPECT_EQ(readout->x, *c.read) << c.x;
        std::vector<double> values;
        for (const ReadoutLine& line : readout->lines) values.push_back(line.y);
        EXPECT_EQ(values, c.values) << c.x;
    }
    EXPECT_FALSE(ReadoutAt(std::vector<const TLineSeries*>{&empty}, 0, 1).has_value());
}

TEST(Readout, NumbersReadBackAndKeepTheLocalesSeparators) {
    const QLocale german(QLocale::German, QLocale::Germany);
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {2147483647, "2.147.483.647"},
        {1e6, "1.000.000"},                  // a round step stays plain
        {0.1 + 0.2, "0,30000000000000004"},  // apart from 0,3
        {0.3, "0,3"},
        {1e-4, "0,0001"},
        {9.5e-5, "9,5E-05"},
        {1e15, "1E+15"},
        {-1.7976931348623157e308, "-1,7976931348623157E+308"},
        {0, "0"},
        {std::numeric_limits<double>::infinity(), "inf"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadoutNumber(c.value, german).toStdString(), c.text) << c.value;
    // Even where the locale leaves groups out by default.
    EXPECT_EQ(ReadoutNumber(12345.5, QLocale::c()).toStdString(), "12,345.5");
}

}  // namespace pidplot
