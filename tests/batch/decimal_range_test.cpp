// The values of a sweep, as line texts, and the ends of a map's ranges.
#include <pidbatch/command_line.h>
#include <pidbatch/decimal_range.h>
#include <pidcore/pidcore.h>

#include "option_values.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace pidbatch {
namespace {

std::vector<std::string> Texts(const DecimalRange& range) {
    std::vector<std::string> texts;
    for (std::size_t k = 0; k < range.Count(); ++k) texts.push_back(range.Text(k));
    return texts;
}

struct RangeCase {
    const char* name;
    const char *from, *to, *step;
    char32_t separator;
    std::vector<std::string> texts;
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class DecimalRangeValues : public ::testing::TestWithParam<RangeCase> {};

TEST_P(DecimalRangeValues, GivesEveryValueExactly) {
    const RangeCase& c = GetParam();
    EXPECT_EQ(Texts(DecimalRange::Parse(c.from, c.to, c.step, c.separator, 100)), c.texts);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecimalRangeValues,
    ::testing::Values(
        // In binary, 0.1 + 2 · 0.1 is above 0.3 and would lose the last value.
        RangeCase{"TenthsReachTheEnd", "0.1", "0.3", "0.1", U'.', {"0.1", "0.2", "0.3"}},
        RangeCase{"IntegersStayIntegers", "100", "400", "150", U'.', {"100", "250", "400"}},
        RangeCase{"WholeValuesOfARealRange", "0.5", "2", "0.5", U',', {"0,5", "1", "1,5", "2"}},
        RangeCase{"ThroughZeroWithSigns", "-0.02", "+0.01", "0.01", U'.', {"-0.02", "-0.01", "0", "0.01"}},
        RangeCase{"EndNotOnAStep", "1", "2", "0.3", U'.', {"1", "1.3", "1.6", "1.9"}},
        RangeCase{"SingleValue", "7", "7", "1", U'.', {"7"}},
        RangeCase{"ExponentsWrittenOut", "1e-3", "2.5E-3", "0.0005", U'.', {"0.001", "0.0015", "0.002", "0.0025"}},
        RangeCase{"LargeExponent",
                  "1e20",
                  "3e20",
                  "1e20",
                  U'.',
                  {"100000000000000000000", "200000000000000000000", "300000000000000000000"}},
        RangeCase{"EitherSeparatorReads", "0,5", "1.5", "0,5", U',', {"0,5", "1", "1,5"}},
        RangeCase{"SeparatorOfSeveralBytes", "0.25", "0.5", "0.25", U'٫', {"0٫25", "0٫5"}},
        RangeCase{"LeadingAndTrailingZeros", "000.500", "01.0", "0.50", U'.', {"0.5", "1"}},
        // Read as a value box reads a real: spaces around, the separator
        // alone, an exponent without digits.
        RangeCase{"AsABoxReadsAReal", " 1 ", "2e", "0,5e ", U',', {"1", "1,5", "2"}},
        RangeCase{"SeparatorAloneIsZero", ".", "1", "1", U'.', {"0", "1"}},
        // A zero's digits are none, however far the others lie from 10^0.
        RangeCase{"ZeroBesideAHugeStep", "0", "0", "225e35", U'.', {"0"}},
        RangeCase{"ManyDigits",
                  "0.123456789012345678901234567890123",
                  "0.123456789012345678901234567890124",
                  "1e-33",
                  U'.',
                  {"0.123456789012345678901234567890123", "0.123456789012345678901234567890124"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadRange {
    const char* name;
    const char *from, *to, *step;
    const char* message;
};

void PrintTo(const BadRange& c, std::ostream* os) { *os << c.name; }

class DecimalRangeUsage : public ::testing::TestWithParam<BadRange> {};

TEST_P(DecimalRangeUsage, IsRefused) {
    const BadRange& c = GetParam();
    try {
        DecimalRange::Parse(c.from, c.to, c.step, U',', 1000);
        ADD_FAILURE() << "accepted";
    } catch (const EUsageError& e) {
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecimalRangeUsage,
    ::testing::Values(BadRange{"ZeroStep", "1", "2", "0", "STEP must be positive"},
                      BadRange{"NegativeStep", "2", "1", "-1", "STEP must be positive"},
                      BadRange{"Backwards", "2", "1", "1", "TO is below FROM"},
                      BadRange{"Empty", "", "1", "1", "FROM '' is not a decimal number"},
                      BadRange{"SignAlone", "1", "-", "1", "TO '-' is not a decimal number"},
                      BadRange{"Hexadecimal", "$10", "1", "1", "is not a decimal number"},
                      BadRange{"SpaceInside", "1", "2", "1 e1", "STEP '1 e1' is not a decimal number"},
                      BadRange{"ExponentPastTheBoxes", "1", "2", "0e5000", "is not a decimal number"},
                      BadRange{"TooManyDigits", "1.0000000000000000000000000000000000001", "2", "1",
                               "more than 36 significant digits"},
                      BadRange{"TooFarApart", "1e30", "2e30", "1e-10", "digits side by side"},
                      BadRange{"TooManyValues", "0", "1000", "1", "more than 1000 values"}),
    [](const auto& info) { return std::string(info.param.name); });

// A range's end of --stability-map: read as the ranges read their numbers,
// and the value a box's line of the same number converts to.
struct DecimalCase {
    const char* name;
    const char* text;
    char32_t separator;
    const char* line;  // the same number as a box's line, with separator; null: none
};

void PrintTo(const DecimalCase& c, std::ostream* os) { *os << c.name; }

class ReadDecimalValues : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(ReadDecimalValues, IsTheValueABoxConvertsTheNumberTo) {
    const DecimalCase& c = GetParam();
    const std::optional<long double> value = ReadDecimal(c.text, c.separator);
    if (c.line == nullptr) {
        EXPECT_FALSE(value) << static_cast<double>(*value);
        return;
    }
    const std::string memo3 = std::string(c.line) + "\n1\n1\n1";
    const long double expected = pidcore::ReadNormalPid(pidcore::TextLines(memo3), c.separator).Kp;
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadDecimalValues,
    ::testing::Values(DecimalCase{"Tenth", "0.1", U'.', "0.1"}, DecimalCase{"SeparatorInUse", "-0,25", U',', "-0,25"},
                      DecimalCase{"FullStopBesideAComma", "2.5e-3", U',', "2,5e-3"},
                      DecimalCase{"SeparatorOfSeveralBytes", "1٫5", U'٫', "1٫5"},
                      DecimalCase{"AsABoxReadsIt", " 3e ", U'.', "3"}, DecimalCase{"SeparatorAlone", ".", U'.', "0"},
                      // Rounded once, to the extended format, not to a double.
                      DecimalCase{"RoundedToExtended", "0.30000000000000000001", U'.', "0.30000000000000000001"},
                      DecimalCase{"ManyDigits", "123456789012345678901234567890.5", U'.',
                                  "123456789012345678901234567890.5"},
                      DecimalCase{"NearTheLargest", "1.1e4932", U'.', "1.1e4932"},
                      DecimalCase{"BeyondTheLargest", "1.2e4932", U'.', nullptr},
                      DecimalCase{"Subnormal", "1e-4940", U'.', "1e-4940"},
                      DecimalCase{"NotANumber", "x", U'.', nullptr}, DecimalCase{"Empty", "", U'.', nullptr},
                      DecimalCase{"ExponentPastTheBoxes", "1e5000", U'.', nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pidbatch
