// The exact number text: the shortest form that reads back as the same
// double, fixed or with an exponent, whichever is shorter; a NaN without its
// sign. Our own writer makes it; the C++ library's std::to_chars is the
// reference it must equal, character for character, on every double.
#include <pidtext/number_text.h>

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace pidtext {
namespace {

std::string Reference(double value) {
    if (std::isnan(value)) return "nan";
    char buffer[64];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// Writes into a buffer of exactly the room promised, so that AddressSanitizer
// sees any write past it.
std::string Written(double value) {
    const auto buffer = std::make_unique<char[]>(kExactTextRoom);
    return std::string(buffer.get(), WriteExactText(buffer.get(), value));
}

// Compares every value, stopping at the tenth difference.
void ExpectAsReference(const std::vector<double>& values) {
    int differences = 0;
    for (const double value : values) {
        const std::string text = Written(value);
        if (text != Reference(value)) {
            ADD_FAILURE() << "bits " << std::hex << std::bit_cast<std::uint64_t>(value) << ": " << text << " for "
                          << Reference(value);
            if (++differences == 10) return;
        }
    }
}

double FromBits(std::uint64_t bits) { return std::bit_cast<double>(bits); }
double FromText(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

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
        {0.001, "0.001"},  // as long as 1e-03: the fixed form wins a tie
        {0.0001, "1e-04"},
        {0.00015, "0.00015"},
        {0.00001, "1e-05"},
        {0.00015201614780152147, "0.00015201614780152147"},  // 22 either way
        {123456.0, "123456"},
        {1e5, "1e+05"},
        {1e15, "1e+15"},
        {1.5, "1.5"},
        {12.5, "12.5"},
        {1234567890123.4568, "1234567890123.4568"},
        {9007199254740993.0, "9007199254740992"},
        {5088143117563430912.0, "5088143117563430912"},  // every digit of the binary value
        {1e22, "1e+22"},
        {1e23, "1e+23"},
        {-1.5e-300, "-1.5e-300"},
        {0.5617313666666667, "0.5617313666666667"},
        {0.2500001, "0.2500001"},
        {-7.0, "-7"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExactText(c.value), c.text);
        EXPECT_EQ(Written(c.value), c.text);
    }
}

// Where the writer's choices turn: powers of ten and two and their
// neighbours, short decimals of every length at every scale (exact ties
// among them), whole numbers about 2^53, the smallest subnormals (whose
// neighbourhoods are widest) and the largest.
TEST(ExactText, AsTheLibraryAtEveryTurn) {
    std::vector<double> values;
    const auto withNeighbours = [&values](double v) {
        for (double x : {std::nextafter(v, 0.0), v, std::nextafter(v, INFINITY)}) {
            values.push_back(x);
            values.push_back(-x);
        }
    };
    for (int e = -323; e <= 308; ++e) withNeighbours(FromText("1e" + std::to_string(e)));
    for (int e = -1074; e <= 1023; ++e) withNeighbours(std::ldexp(1.0, e));
    for (int e = -30; e <= 30; ++e) {
        for (int k = 1; k < 1000; ++k) values.push_back(FromText(std::to_string(k) + "e" + std::to_string(e)));
    }
    for (int e = -325; e <= 308; e += 7) {
        for (const char* digits : {"123456789012345", "1234567890123456", "12345678901234567", "5", "25", "125"})
            values.push_back(FromText(std::string(digits) + "e" + std::to_string(e)));
    }
    for (std::uint64_t bits = 1; bits < 20000; ++bits) values.push_back(FromBits(bits));
    for (std::uint64_t bits = 0x0010000000000000; bits > 0x0010000000000000 - 20000; --bits) {
        values.push_back(FromBits(bits));
    }
    for (std::uint64_t n = 1; n < (std::uint64_t{1} << 63); n = n * 3 + 1) withNeighbours(static_cast<double>(n));
    ExpectAsReference(values);
}

TEST(ExactText, AsTheLibraryOnRandomDoubles) {
    std::mt19937_64 random(20261216);
    std::vector<double> values;
    // Any bits, and the values a run's series hold: near each other, of
    // modest size, with every last digit, and short decimals.
    for (int i = 0; i < 1000000; ++i) values.push_back(FromBits(random()));
    std::uniform_real_distribution<double> modest(-1e4, 1e4);
    for (int i = 0; i < 1000000; ++i) values.push_back(modest(random));
    for (int i = 0; i < 300000; ++i) {
        const std::uint64_t digits = (random() % 100'000'000'000'000'000) >> (random() % 57);
        values.push_back(FromText(std::to_string(digits) + "e" + std::to_string(static_cast<int>(random() % 60) - 30)));
    }
    ExpectAsReference(values);
}

}  // namespace
}  // namespace pidtext
