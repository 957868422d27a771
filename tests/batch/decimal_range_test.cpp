// The values of a sweep, as line texts.
#include <pidbatch/command_line.h>
#include <pidbatch/decimal_range.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pidbatch {
namespace {

std::vector<std::string> Texts(const TDecimalRange& range) {
    std::vector<std::string> texts;
    for (std::size_t k = 0; k < range.Count(); ++k) texts.push_back(range.Text(k));
    return texts;
}

struct TRangeCase {
    const char* name;
    const char *from, *to, *step;
    char32_t separator;
    std::vector<std::string> texts;
};

void PrintTo(const TRangeCase& c, std::ostream* os) { *os << c.name; }

class DecimalRange : public ::testing::TestWithParam<TRangeCase> {};

TEST_P(DecimalRange, GivesEveryValueExactly) {
    const TRangeCase& c = GetParam();
    EXPECT_EQ(Texts(TDecimalRange::Parse(c.from, c.to, c.step, c.separator, 100)), c.texts);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecimalRange,
    ::testing::Values(
        // In binary, 0.1 + 2 · 0.1 is above 0.3 and would lose the last value.
        TRangeCase{"TenthsReachTheEnd", "0.1", "0.3", "0.1", U'.', {"0.1", "0.2", "0.3"}},
        TRangeCase{"IntegersStayIntegers", "100", "400", "150", U'.', {"100", "250", "400"}},
        TRangeCase{"WholeValuesOfARealRange", "0.5", "2", "0.5", U',', {"0,5", "1", "1,5", "2"}},
        TRangeCase{"ThroughZeroWithSigns", "-0.02", "+0.01", "0.01", U'.', {"-0.02", "-0.01", "0", "0.01"}},
        TRangeCase{"EndNotOnAStep", "1", "2", "0.3", U'.', {"1", "1.3", "1.6", "1.9"}},
        TRangeCase{"SingleValue", "7", "7", "1", U'.', {"7"}},
        TRangeCase{"ExponentsWrittenOut", "1e-3", "2.5E-3", "0.0005", U'.', {"0.001", "0.0015", "0.002", "0.0025"}},
        TRangeCase{"LargeExponent", "1e20", "3e20", "1e20", U'.',
                   {"100000000000000000000", "200000000000000000000", "300000000000000000000"}},
        TRangeCase{"EitherSeparatorReads", "0,5", "1.5", "0,5", U',', {"0,5", "1", "1,5"}},
        TRangeCase{"SeparatorOfSeveralBytes", "0.25", "0.5", "0.25", U'٫', {"0٫25", "0٫5"}},
        TRangeCase{"LeadingAndTrailingZeros", "000.500", "01.0", "0.50", U'.', {"0.5", "1"}},
        // Read as a value box reads a real: spaces around, the separator
        // alone, an exponent without digits.
        TRangeCase{"AsABoxReadsAReal", " 1 ", "2e", "0,5e ", U',', {"1", "1,5", "2"}},
        TRangeCase{"SeparatorAloneIsZero", ".", "1", "1", U'.', {"0", "1"}},
        TRangeCase{"ManyDigits", "0.123456789012345678901234567890123", "0.123456789012345678901234567890124",
                   "1e-33", U'.', {"0.123456789012345678901234567890123", "0.123456789012345678901234567890124"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct TBadRange {
    const char* name;
    const char *from, *to, *step;
    const char* message;
};

void PrintTo(const TBadRange& c, std::ostream* os) { *os << c.name; }

class DecimalRangeUsage : public ::testing::TestWithParam<TBadRange> {};

TEST_P(DecimalRangeUsage, IsRefused) {
    const TBadRange& c = GetParam();
    try {
        TDecimalRange::Parse(c.from, c.to, c.step, U',', 1000);
        ADD_FAILURE() << "accepted";
    } catch (const EUsageError& e) {
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecimalRangeUsage,
    ::testing::Values(TBadRange{"ZeroStep", "1", "2", "0", "STEP must be positive"},
                      TBadRange{"NegativeStep", "2", "1", "-1", "STEP must be positive"},
                      TBadRange{"Backwards", "2", "1", "1", "TO is below FROM"},
                      TBadRange{"Empty", "", "1", "1", "FROM '' is not a decimal number"},
                      TBadRange{"SignAlone", "1", "-", "1", "TO '-' is not a decimal number"},
                      TBadRange{"Hexadecimal", "$10", "1", "1", "is not a decimal number"},
                      TBadRange{"SpaceInside", "1", "2", "1 e1", "STEP '1 e1' is not a decimal number"},
                      TBadRange{"ExponentPastTheBoxes", "1", "2", "0e5000", "is not a decimal number"},
                      TBadRange{"TooManyDigits", "1.0000000000000000000000000000000000001", "2", "1",
                                "more than 36 significant digits"},
                      TBadRange{"TooFarApart", "1e30", "2e30", "1e-10", "digits side by side"},
                      TBadRange{"TooManyValues", "0", "1000", "1", "more than 1000 values"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pidbatch
