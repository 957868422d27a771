// The exact number text: the shortest form that reads back as the same
// double, fixed or with an exponent, whichever is shorter; a NaN without its
// sign.
#include <pidtext/number_text.h>

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace pidtext {
namespace {

TEST(ExactText, NamedValues) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {kInf, "inf"},
        {-kInf, "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {-std::numeric_limits<double>::quiet_NaN(), "nan"},
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
        {2 * std::numeric_limits<double>::denorm_min(), "1e-323"},
        {std::numeric_limits<double>::min(), "2.2250738585072014e-308"},
        {-std::numeric_limits<double>::min(), "-2.2250738585072014e-308"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {0.1, "0.1"},
        {0.3, "0.3"},
        {0.1 + 0.2, "0.30000000000000004"},
        {2.0 / 3.0, "0.6666666666666666"},
        {0.001, "0.001"},       // as long as 1e-03: the fixed form wins a tie
        {0.0001, "1e-04"},
        {0.00001, "1e-05"},
        {123456.0, "123456"},
        {1e5, "1e+05"},
        {1e15, "1e+15"},
        {9007199254740993.0, "9007199254740992"},
        {1e22, "1e+22"},
        {1e23, "1e+23"},
        {-1.5e-300, "-1.5e-300"},
        {12.5, "12.5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExactText(c.value), c.text);
        char buffer[kMaxExactText];
        EXPECT_EQ(std::string(buffer, WriteExactText(buffer, c.value)), c.text);
    }
}

}  // namespace
}  // namespace pidtext
