// Roots of the loops' polynomials: exact where they are repeated, zero or
// dyadic, full precision elsewhere, over a range of magnitudes wider than
// the double's.
#include "polynomial_roots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "stability_testing.h"

namespace pidanalysis {
namespace {

std::vector<Complex> Sorted(const Roots& roots) {
    std::vector<Complex> v(roots.values.begin(), roots.values.begin() + roots.count);
    std::ranges::sort(v, [](const Complex& a, const Complex& b) {
        return a.real() != b.real() ? a.real() < b.real() : a.imag() < b.imag();
    });
    return v;
}

struct RootsCase {
    const char* name;
    std::vector<long double> lower;  // z^n + lower[n-1] z^(n-1) + ... + lower[0]
    std::vector<Complex> roots;      // in increasing real, then imaginary, part
    long double tolerance;           // 0: exactly
};

void PrintTo(const RootsCase& c, std::ostream* os) { *os << c.name; }

class MonicRootsTest : public ::testing::TestWithParam<RootsCase> {};

TEST_P(MonicRootsTest, FindsEveryRoot) {
    const RootsCase& c = GetParam();
    const std::vector<Complex> roots = Sorted(MonicRoots(c.lower));
    ASSERT_EQ(roots.size(), c.roots.size());
    for (std::size_t k = 0; k < roots.size(); ++k) {
        EXPECT_TRUE(Near(roots[k].real(), c.roots[k].real(), c.tolerance)) << "root " << k;
        EXPECT_TRUE(Near(roots[k].imag(), c.roots[k].imag(), c.tolerance)) << "root " << k;
    }
}

constexpr long double kHalfRoot3 = 0.866025403784438646763723170752936183L;

INSTANTIATE_TEST_SUITE_P(
    Polynomials, MonicRootsTest,
    ::testing::Values(
        RootsCase{"Linear", {0.5L}, {-0.5L}, 0},
        RootsCase{"PairOnTheCircle", {1, 0}, {Complex(0, -1), Complex(0, 1)}, 0},
        RootsCase{"ThreeIntegers", {-6, 11, -6}, {1, 2, 3}, 0},
        RootsCase{"TripleAtMinusOne", {1, 3, 3}, {-1, -1, -1}, 0}, RootsCase{"TripleAtZero", {0, 0, 0}, {0, 0, 0}, 0},
        RootsCase{"DoubleAtZero", {0, 0, -2}, {0, 0, 2}, 0},
        RootsCase{"CubeRootsOfOne", {-1, 0, 0}, {Complex(-0.5L, -kHalfRoot3), Complex(-0.5L, kHalfRoot3), 1}, 1e-18L},
        // (z - 0.1)^2 (z - 0.3) from its rounded coefficients: one double
        // root, not a pair 1e-10 apart.
        RootsCase{"DoubleFromDecimals", {-0.003L, 0.07L, -0.5L}, {0.1L, 0.1L, 0.3L}, 1e-17L},
        // (z - 1)(z - 1 - 2^-20)(z - 2): close, but apart.
        RootsCase{"CloseButApart", {-(2 + 0x1p-19L), 5 + 3 * 0x1p-20L, -(4 + 0x1p-20L)}, {1, 1 + 0x1p-20L, 2}, 1e-15L},
        // (z - 1)^2 + 2^-34: a pair 2^-17 off the real axis.
        RootsCase{"PairNearTheAxis", {1 + 0x1p-34L, -2}, {Complex(1, -0x1p-17L), Complex(1, 0x1p-17L)}, 0},
        // (z - 1e3000)(z - 1)(z - 1e-3000): beyond the double range and six
        // thousand orders of magnitude apart.
        RootsCase{"FarApart", {-1, 1e3000L, -1e3000L}, {1e-3000L, 1, 1e3000L}, 1e-15L}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RealRootsTest, SolvesQuadraticsOfAnySize) {
    EXPECT_EQ(Sorted(RealRoots({1, -3, 2})), (std::vector<Complex>{0.5L, 1}));
    EXPECT_EQ(Sorted(RealRoots({-3, 1, 0})), (std::vector<Complex>{3}));
    EXPECT_EQ(Sorted(RealRoots({0x1p13001L, -3 * 0x1p13000L, 0x1p13000L})), (std::vector<Complex>{1, 2}));
    EXPECT_EQ(Sorted(RealRoots({1, -2, 1})), (std::vector<Complex>{1}));
    EXPECT_EQ(RealRoots({1, 0, 1}).count, 0u);
    EXPECT_EQ(RealRoots({5, 0, 0}).count, 0u);
    EXPECT_EQ(RealRoots({0, 0, 0}).count, 0u);  // holds everywhere: the caller's to say
}

}  // namespace
}  // namespace pidanalysis
