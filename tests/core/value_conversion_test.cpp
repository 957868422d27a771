#include "value_conversion.h"

#include <pidcore/pidcore.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

namespace pidcore {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

struct TIntegerCase {
    std::string line;
    std::optional<std::int32_t> value;  // nothing: the line is rejected
};

void PrintTo(const TIntegerCase& c, std::ostream* os) { *os << '"' << c.line << '"'; }

class IntegerConversionTest : public ::testing::TestWithParam<TIntegerCase> {};

TEST_P(IntegerConversionTest, AcceptsOrRejects) {
    const TIntegerCase& c = GetParam();
    EXPECT_EQ(ParseInteger(c.line), c.value) << '"' << c.line << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Accepted, IntegerConversionTest,
    ::testing::Values(
        TIntegerCase{"0", 0}, TIntegerCase{"123", 123}, TIntegerCase{"   42", 42},
        TIntegerCase{"+7", 7}, TIntegerCase{"-7", -7}, TIntegerCase{"-0", 0},
        TIntegerCase{"000000000000012", 12}, TIntegerCase{"2147483647", kMax},
        TIntegerCase{"+2147483647", kMax}, TIntegerCase{"-2147483648", kMin},
        TIntegerCase{"-002147483648", kMin}, TIntegerCase{"$FF", 255}, TIntegerCase{"x10", 16},
        TIntegerCase{"X10", 16}, TIntegerCase{"0x1f", 31}, TIntegerCase{"0XaBc", 0xABC},
        TIntegerCase{"$0", 0}, TIntegerCase{"$7FFFFFFF", kMax}, TIntegerCase{"$FFFFFFFF", -1},
        TIntegerCase{"$80000000", kMin}, TIntegerCase{"-$80000000", kMin},
        TIntegerCase{"-$FFFFFFFF", 1}, TIntegerCase{"  -$10", -16},
        TIntegerCase{"$000000000FFFFFFFF", -1}));

INSTANTIATE_TEST_SUITE_P(
    Rejected, IntegerConversionTest,
    ::testing::Values(
        TIntegerCase{"", {}}, TIntegerCase{"   ", {}}, TIntegerCase{"2147483648", {}},
        TIntegerCase{"-2147483649", {}}, TIntegerCase{"99999999999999999999999", {}},
        TIntegerCase{"12 ", {}}, TIntegerCase{"\t12", {}}, TIntegerCase{"12\t", {}},
        TIntegerCase{"- 1", {}}, TIntegerCase{"--1", {}}, TIntegerCase{"+-1", {}},
        TIntegerCase{"+", {}}, TIntegerCase{"1.0", {}}, TIntegerCase{"1e3", {}},
        TIntegerCase{"12a", {}}, TIntegerCase{"$", {}}, TIntegerCase{"0x", {}},
        TIntegerCase{"x", {}}, TIntegerCase{"$100000000", {}}, TIntegerCase{"$1G", {}},
        TIntegerCase{"$-1", {}}, TIntegerCase{"$ 1", {}}, TIntegerCase{"h10", {}},
        TIntegerCase{"0b1", {}}, TIntegerCase{"\xef\xbc\x91", {}} /* fullwidth 1 */));

struct TRealCase {
    std::string line;
    char32_t separator;
    std::optional<long double> value;  // nothing: the line is rejected
};

void PrintTo(const TRealCase& c, std::ostream* os) {
    *os << '"' << c.line << "\" with U+" << std::hex << static_cast<std::uint32_t>(c.separator);
}

class RealConversionTest : public ::testing::TestWithParam<TRealCase> {};

TEST_P(RealConversionTest, AcceptsOrRejectsCorrectlyRounded) {
    const TRealCase& c = GetParam();
    const std::optional<long double> actual = ParseReal(c.line, c.separator);
    ASSERT_EQ(actual.has_value(), c.value.has_value()) << '"' << c.line << '"';
    if (!actual) return;
    EXPECT_EQ(*actual, *c.value) << '"' << c.line << '"';
    EXPECT_EQ(std::signbit(*actual), std::signbit(*c.value)) << '"' << c.line << '"';
}

constexpr char32_t kArabicSeparator = U'\u066B';  // two bytes in UTF-8

INSTANTIATE_TEST_SUITE_P(
    Accepted, RealConversionTest,
    ::testing::Values(
        TRealCase{"0", '.', 0.0L}, TRealCase{"-1.5", '.', -1.5L}, TRealCase{"+2.25", '.', 2.25L},
        TRealCase{"   3.5   ", '.', 3.5L}, TRealCase{"12 ", '.', 12.0L},
        TRealCase{".5", '.', 0.5L}, TRealCase{"5.", '.', 5.0L}, TRealCase{".", '.', 0.0L},
        TRealCase{"-.", '.', -0.0L}, TRealCase{"-0", '.', -0.0L}, TRealCase{"0.1", '.', 0.1L},
        TRealCase{"1e3", '.', 1000.0L}, TRealCase{"1E+3", '.', 1000.0L},
        TRealCase{"2.5e-3", '.', 2.5e-3L}, TRealCase{"1e", '.', 1.0L},
        TRealCase{"1e-", '.', 1.0L}, TRealCase{"1E+  ", '.', 1.0L}, TRealCase{".e7", '.', 0.0L},
        TRealCase{"1e0000000000000000003", '.', 1000.0L}, TRealCase{"1e0500", '.', 1e500L},
        TRealCase{"123456789012345678901234567890", '.', 123456789012345678901234567890.0L},
        // 2^64 + 1 and 2^64 + 3 lie halfway: ties go to the even significand.
        TRealCase{"18446744073709551617", '.', 18446744073709551616.0L},
        TRealCase{"18446744073709551619", '.', 18446744073709551620.0L},
        TRealCase{"1e4932", '.', 1e4932L}, TRealCase{"-1e4932", '.', -1e4932L},
        TRealCase{"0.0001e4935", '.', 1e4931L}, TRealCase{"1e-4940", '.', 1e-4940L},
        TRealCase{"1e-4999", '.', 0.0L}, TRealCase{"-1e-4999", '.', -0.0L},
        TRealCase{"0,5", ',', 0.5L}, TRealCase{",5", ',', 0.5L}, TRealCase{" -1,25e1 ", ',', -12.5L},
        TRealCase{"0\xd9\xab" "5", kArabicSeparator, 0.5L},
        TRealCase{"7", char32_t{0xD800}, 7.0L}));

INSTANTIATE_TEST_SUITE_P(
    Rejected, RealConversionTest,
    ::testing::Values(
        TRealCase{"", '.', {}}, TRealCase{"   ", '.', {}}, TRealCase{"+", '.', {}},
        TRealCase{"e5", '.', {}}, TRealCase{"1..5", '.', {}}, TRealCase{"1.5.", '.', {}},
        TRealCase{"1 .5", '.', {}}, TRealCase{"- 1", '.', {}}, TRealCase{"--1", '.', {}},
        TRealCase{"1 e5", '.', {}}, TRealCase{"1e 5", '.', {}}, TRealCase{"1e++5", '.', {}},
        TRealCase{"1e5e", '.', {}}, TRealCase{"\t1", '.', {}}, TRealCase{"1\t", '.', {}},
        TRealCase{"1e4933", '.', {}}, TRealCase{"-1e4933", '.', {}}, TRealCase{"1e4999", '.', {}},
        TRealCase{"1e5000", '.', {}}, TRealCase{"1e-5000", '.', {}}, TRealCase{"0e5000", '.', {}},
        TRealCase{"inf", '.', {}}, TRealCase{"nan", '.', {}}, TRealCase{"0x10", '.', {}},
        TRealCase{"1,000", '.', {}}, TRealCase{"0.5", ',', {}}, TRealCase{"0,5", '.', {}},
        TRealCase{"0\xd9\xab" "5", '.', {}}, TRealCase{"0.5", kArabicSeparator, {}},
        TRealCase{"0\xd9", kArabicSeparator, {}}, TRealCase{"1.5", char32_t{0xD800}, {}}));

struct TMessageCase {
    bool integer;
    std::string line;
    std::string message;
};

void PrintTo(const TMessageCase& c, std::ostream* os) {
    *os << (c.integer ? "integer " : "real ") << '"' << c.line << '"';
}

class ConversionMessageTest : public ::testing::TestWithParam<TMessageCase> {};

TEST_P(ConversionMessageTest, QuotesTheUntrimmedLine) {
    const TMessageCase& c = GetParam();
    try {
        if (c.integer)
            ConvertInteger(c.line);
        else
            ConvertReal(c.line, '.');
        FAIL() << "no error for \"" << c.line << '"';
    } catch (const EConvertError& e) {
        EXPECT_EQ(std::string(e.what()), c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ConversionMessageTest,
    ::testing::Values(TMessageCase{true, "", "'' is not a valid integer value"},
                      TMessageCase{true, "  12 ", "'  12 ' is not a valid integer value"},
                      TMessageCase{false, "", "'' is not a valid floating point value"},
                      TMessageCase{false, " 1,5 ", "' 1,5 ' is not a valid floating point value"}));

TEST(ConversionValueTest, ConvertsValidLines) {
    EXPECT_EQ(ConvertInteger("  -$80000000"), kMin);
    EXPECT_EQ(ConvertReal(" 0,25 ", ','), 0.25L);
}

}  // namespace
}  // namespace pidcore
