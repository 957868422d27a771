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

struct IntegerCase {
    std::string line;
    std::optional<std::int32_t> value;  // nothing: the line is rejected
};

void PrintTo(const IntegerCase& c, std::ostream* os) { *os << '"' << c.line << '"'; }

class IntegerConversionTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerConversionTest, AcceptsOrRejects) {
    const IntegerCase& c = GetParam();
    EXPECT_EQ(ParseInteger(c.line), c.value) << '"' << c.line << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Accepted, IntegerConversionTest,
    ::testing::Values(IntegerCase{"0", 0}, IntegerCase{"123", 123}, IntegerCase{"   42", 42}, IntegerCase{"+7", 7},
                      IntegerCase{"-7", -7}, IntegerCase{"-0", 0}, IntegerCase{"000000000000012", 12},
                      IntegerCase{"2147483647", kMax}, IntegerCase{"+2147483647", kMax},
                      IntegerCase{"-2147483648", kMin}, IntegerCase{"-002147483648", kMin}, IntegerCase{"$FF", 255},
                      IntegerCase{"x10", 16}, IntegerCase{"X10", 16}, IntegerCase{"0x1f", 31},
                      IntegerCase{"0XaBc", 0xABC}, IntegerCase{"$0", 0}, IntegerCase{"$7FFFFFFF", kMax},
                      IntegerCase{"$FFFFFFFF", -1}, IntegerCase{"$80000000", kMin}, IntegerCase{"-$80000000", kMin},
                      IntegerCase{"-$FFFFFFFF", 1}, IntegerCase{"  -$10", -16}, IntegerCase{"$000000000FFFFFFFF", -1}));

INSTANTIATE_TEST_SUITE_P(Rejected, IntegerConversionTest,
                         ::testing::Values(IntegerCase{"", {}}, IntegerCase{"   ", {}}, IntegerCase{"2147483648", {}},
                                           IntegerCase{"-2147483649", {}}, IntegerCase{"99999999999999999999999", {}},
                                           IntegerCase{"12 ", {}}, IntegerCase{"\t12", {}}, IntegerCase{"12\t", {}},
                                           IntegerCase{"- 1", {}}, IntegerCase{"--1", {}}, IntegerCase{"+-1", {}},
                                           IntegerCase{"+", {}}, IntegerCase{"1.0", {}}, IntegerCase{"1e3", {}},
                                           IntegerCase{"12a", {}}, IntegerCase{"$", {}}, IntegerCase{"0x", {}},
                                           IntegerCase{"x", {}}, IntegerCase{"$100000000", {}}, IntegerCase{"$1G", {}},
                                           IntegerCase{"$-1", {}}, IntegerCase{"$ 1", {}}, IntegerCase{"h10", {}},
                                           IntegerCase{"0b1", {}}, IntegerCase{"\xef\xbc\x91", {}} /* fullwidth 1 */));

struct RealCase {
    std::string line;
    char32_t separator;
    std::optional<long double> value;  // nothing: the line is rejected
};

void PrintTo(const RealCase& c, std::ostream* os) {
    *os << '"' << c.line << "\" with U+" << std::hex << static_cast<std::uint32_t>(c.separator);
}

class RealConversionTest : public ::testing::TestWithParam<RealCase> {};

TEST_P(RealConversionTest, AcceptsOrRejectsCorrectlyRounded) {
    const RealCase& c = GetParam();
    const std::optional<long double> actual = ParseReal(c.line, c.separator);
    ASSERT_EQ(actual.has_value(), c.value.has_value()) << '"' << c.line << '"';
    if (!actual) return;
    EXPECT_EQ(*actual, *c.value) << '"' << c.line << '"';
    EXPECT_EQ(std::signbit(*actual), std::signbit(*c.value)) << '"' << c.line << '"';
}

constexpr char32_t kArabicSeparator = U'\u066B';  // two bytes in UTF-8

INSTANTIATE_TEST_SUITE_P(
    Accepted, RealConversionTest,
    ::testing::Values(RealCase{"0", '.', 0.0L}, RealCase{"-1.5", '.', -1.5L}, RealCase{"+2.25", '.', 2.25L},
                      RealCase{"   3.5   ", '.', 3.5L}, RealCase{"12 ", '.', 12.0L}, RealCase{".5", '.', 0.5L},
                      RealCase{"5.", '.', 5.0L}, RealCase{".", '.', 0.0L}, RealCase{"-.", '.', -0.0L},
                      RealCase{"-0", '.', -0.0L}, RealCase{"0.1", '.', 0.1L}, RealCase{"1e3", '.', 1000.0L},
                      RealCase{"1E+3", '.', 1000.0L}, RealCase{"2.5e-3", '.', 2.5e-3L}, RealCase{"1e", '.', 1.0L},
                      RealCase{"1e-", '.', 1.0L}, RealCase{"1E+  ", '.', 1.0L}, RealCase{".e7", '.', 0.0L},
                      RealCase{"1e0000000000000000003", '.', 1000.0L}, RealCase{"1e0500", '.', 1e500L},
                      RealCase{"123456789012345678901234567890", '.', 123456789012345678901234567890.0L},
                      // 2^64 + 1 and 2^64 + 3 lie halfway: ties go to the even significand.
                      RealCase{"18446744073709551617", '.', 18446744073709551616.0L},
                      RealCase{"18446744073709551619", '.', 18446744073709551620.0L}, RealCase{"1e4932", '.', 1e4932L},
                      RealCase{"-1e4932", '.', -1e4932L}, RealCase{"0.0001e4935", '.', 1e4931L},
                      RealCase{"1e-4940", '.', 1e-4940L}, RealCase{"1e-4999", '.', 0.0L},
                      RealCase{"-1e-4999", '.', -0.0L}, RealCase{"0,5", ',', 0.5L}, RealCase{",5", ',', 0.5L},
                      RealCase{" -1,25e1 ", ',', -12.5L},
                      RealCase{"0\xd9\xab"
                               "5",
                               kArabicSeparator, 0.5L},
                      RealCase{"7", char32_t{0xD800}, 7.0L}));

INSTANTIATE_TEST_SUITE_P(
    Rejected, RealConversionTest,
    ::testing::Values(RealCase{"", '.', {}}, RealCase{"   ", '.', {}}, RealCase{"+", '.', {}}, RealCase{"e5", '.', {}},
                      RealCase{"1..5", '.', {}}, RealCase{"1.5.", '.', {}}, RealCase{"1 .5", '.', {}},
                      RealCase{"- 1", '.', {}}, RealCase{"--1", '.', {}}, RealCase{"1 e5", '.', {}},
                      RealCase{"1e 5", '.', {}}, RealCase{"1e++5", '.', {}}, RealCase{"1e5e", '.', {}},
                      RealCase{"\t1", '.', {}}, RealCase{"1\t", '.', {}}, RealCase{"1e4933", '.', {}},
                      RealCase{"-1e4933", '.', {}}, RealCase{"1e4999", '.', {}}, RealCase{"1e5000", '.', {}},
                      RealCase{"1e-5000", '.', {}}, RealCase{"0e5000", '.', {}}, RealCase{"inf", '.', {}},
                      RealCase{"nan", '.', {}}, RealCase{"0x10", '.', {}}, RealCase{"1,000", '.', {}},
                      RealCase{"0.5", ',', {}}, RealCase{"0,5", '.', {}},
                      RealCase{"0\xd9\xab"
                               "5",
                               '.',
                               {}},
                      RealCase{"0.5", kArabicSeparator, {}}, RealCase{"0\xd9", kArabicSeparator, {}},
                      RealCase{"1.5", char32_t{0xD800}, {}}));

struct MessageCase {
    bool integer;
    std::string line;
    std::string message;
};

void PrintTo(const MessageCase& c, std::ostream* os) {
    *os << (c.integer ? "integer " : "real ") << '"' << c.line << '"';
}

class ConversionMessageTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ConversionMessageTest, QuotesTheUntrimmedLine) {
    const MessageCase& c = GetParam();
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

INSTANTIATE_TEST_SUITE_P(Messages, ConversionMessageTest,
                         ::testing::Values(MessageCase{true, "", "'' is not a valid integer value"},
                                           MessageCase{true, "  12 ", "'  12 ' is not a valid integer value"},
                                           MessageCase{false, "", "'' is not a valid floating point value"},
                                           MessageCase{false, " 1,5 ", "' 1,5 ' is not a valid floating point value"}));

TEST(ConversionValueTest, ConvertsValidLines) {
    EXPECT_EQ(ConvertInteger("  -$80000000"), kMin);
    EXPECT_EQ(ConvertReal(" 0,25 ", ','), 0.25L);
}

}  // namespace
}  // namespace pidcore
