// Label texts and label steps.
#include "axis_labels.h"

#include <gtest/gtest.h>

namespace pidplot {

TEST(AxisLabels, FormatsWithGroupsAndAtMostThreeDecimals) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    const struct {
        double value;
        const char* english;
        const char* german;
    } cases[] = {
        {0, "0", "0"},
        {5, "5", "5"},
        {-2.5, "-2.5", "-2,5"},
        {1234.5, "1,234.5", "1.234,5"},
        {1234567.891, "1,234,567.891", "1.234.567,891"},
        {0.12345, "0.123", "0,123"},
        {0.0004, "0", "0"},
        {-0.0004, "0", "0"},
        {999.9996, "1,000", "1.000"},
        {0.1 + 0.2, "0.3", "0,3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatAxisLabel(c.value, english).toStdString(), c.english) << c.value;
        EXPECT_EQ(FormatAxisLabel(c.value, german).toStdString(), c.german) << c.value;
    }
    // Groups even where the locale would leave them out by default.
    EXPECT_EQ(FormatAxisLabel(12345, QLocale::c()).toStdString(), "12,345");
}

// An axis whose labels would have more than 15 digits before the separator
// writes all of them in the exponent form, with the digits its step needs;
// every smaller axis keeps "#,##0.###".
TEST(AxisLabels, HugeLabelsTakeTheExponentForm) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    const struct {
        std::vector<double> values;
        std::vector<const char*> english;
        std::vector<const char*> german;
    } cases[] = {
        {{-2e250, -1.5e250, -1e250, -5e249, 0},
         {"-2E+250", "-1.5E+250", "-1E+250", "-5E+249", "0"},
         {"-2E+250", "-1,5E+250", "-1E+250", "-5E+249", "0"}},
        {{1e15, 1.2e15, 1.4e15}, {"1E+15", "1.2E+15", "1.4E+15"}, {"1E+15", "1,2E+15", "1,4E+15"}},
        {{-1.5e308, -1e308, -5e307, 0},
         {"-1.5E+308", "-1E+308", "-5E+307", "0"},
         {"-1,5E+308", "-1E+308", "-5E+307", "0"}},
        // A lone label (an empty range) with six digits at most.
        {{-1.8123456789e250}, {"-1.81235E+250"}, {"-1,81235E+250"}},
        // Up to 15 digits, and the largest double below 10^15, stay grouped.
        {{0, 5e14}, {"0", "500,000,000,000,000"}, {"0", "500.000.000.000.000"}},
        {{999999999999999.875}, {"999,999,999,999,999.875"}, {"999.999.999.999.999,875"}},
    };
    for (const auto& c : cases) {
        const std::vector<QString> englishTexts = AxisLabelTexts(c.values, english);
        const std::vector<QString> germanTexts = AxisLabelTexts(c.values, german);
        ASSERT_EQ(englishTexts.size(), c.values.size());
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            EXPECT_EQ(englishTexts[i].toStdString(), c.english[i]) << c.values[i];
            EXPECT_EQ(germanTexts[i].toStdString(), c.german[i]) << c.values[i];
        }
    }
}

TEST(AxisLabels, ValuesAreTheMultiplesOfTheStepInRange) {
    EXPECT_EQ(LabelValues(-0.3, 1.05, 0.5), (std::vector<double>{0, 0.5, 1}));
    EXPECT_EQ(LabelValues(0, 1, 0.1).size(), 11u);  // both ends despite rounding
    EXPECT_EQ(LabelValues(2, 8, 5), (std::vector<double>{5}));
    EXPECT_TRUE(LabelValues(0.3, 0.7, 1).empty());
}

TEST(AxisLabels, StepIsTheSmallestOneTwoFiveThatFits) {
    // Labels 10 pixels in size need 11 pixels from one to the next.
    const auto tenPixels = [](const std::vector<double>&) { return 10.0; };
    const struct {
        double min, max, length, step;
    } cases[] = {
        {0, 10, 100, 2},         // 1 gives 10 px: too close
        {0, 10, 111, 1},         // 11.1 px
        {0, 1000, 500, 50},      // 22 needed, 20 too small
        {0, 3, 1000, 1},         // a range of at least 1 never gets fractions
        {-7, -2, 1000, 1},       //
        {0, 0.5, 500, 0.02},     // 0.011 needed
        {0, 1e-10, 500, 5e-12},  // 2.2e-12 needed
        {0, 1e-14, 500, 1e-12},  // the sequence starts at 1e-12
        {0, 1e6, 100, 200000},   //
    };
    for (const auto& c : cases) {
        const double step = ChooseLabelStep(c.min, c.max, c.length, 1, tenPixels);
        EXPECT_NEAR(step, c.step, c.step * 1e-9) << c.min << ".." << c.max << " over " << c.length;
    }
    EXPECT_EQ(ChooseLabelStep(5, 5, 100, 1, tenPixels), 0);
}

TEST(AxisLabels, WideLabelsNeedWiderSteps) {
    // Label width grows with the number of characters, as text does.
    const auto width = [](const std::vector<double>& values) {
        double widest = 0;
        for (double v : values) widest = std::max<double>(widest, 6.0 * FormatAxisLabel(v, QLocale::c()).size());
        return widest;
    };
    // "100,000" is 42 px wide: steps need 46.2 px, at 0.005 px per unit.
    EXPECT_EQ(ChooseLabelStep(0, 100000, 500, 6, width), 10000);
    EXPECT_EQ(ChooseLabelStep(0, 100, 500, 6, width), 5);  // "100": 19.8 px, 5 per unit
}

}  // namespace pidplot
