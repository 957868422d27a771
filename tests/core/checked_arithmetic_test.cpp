#include "checked_arithmetic.h"

#include <pidcore/pidcore.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace pidcore {
namespace {

// The fast pass relies on this test alone to know when a value cannot be
// handed to a series, so it must agree with the narrowing at the very edge.
TEST(FitsDoubleTest, AgreesWithNarrowing) {
    const long double max = std::numeric_limits<double>::max();
    const long double edge = kDoubleOverflowThreshold;
    const long double values[] = {0.0L, -0.0L, 1e308L, max, -max, std::nextafter(edge, 0.0L),
                                  -std::nextafter(edge, 0.0L), edge, -edge, 1e400L,
                                  std::numeric_limits<long double>::infinity(),
                                  std::numeric_limits<long double>::quiet_NaN()};
    for (long double v : values)
        EXPECT_EQ(FitsDouble(v), std::isfinite(static_cast<double>(v))) << v;
}

struct TFaultCase {
    std::string name;
    std::function<void()> operation;
    std::string message;  // empty: no fault
};

class CheckedArithmeticTest : public ::testing::TestWithParam<TFaultCase> {};

TEST_P(CheckedArithmeticTest, RaisesTheFaultOfTheOperation) {
    const TFaultCase& c = GetParam();
    std::string message;
    try {
        c.operation();
    } catch (const EMathError& e) {
        message = e.what();
    }
    EXPECT_EQ(message, c.message);
}

using A = TCheckedArithmetic;
const long double kBig = 1e4000L;

INSTANTIATE_TEST_SUITE_P(
    Operations, CheckedArithmeticTest,
    ::testing::Values(
        TFaultCase{"DivideNonzeroByZero", [] { A::Div(-1, 0); }, "Floating point division by zero"},
        TFaultCase{"DivideZeroByZero", [] { A::Div(0, -0.0L); }, "Invalid floating point operation"},
        TFaultCase{"DivideOverflows", [] { A::Div(kBig, 1 / kBig); }, "Floating point overflow"},
        TFaultCase{"DivideUnderflowsQuietly", [] { A::Div(1 / kBig, kBig); }, ""},
        TFaultCase{"MultiplyOverflows", [] { A::Mul(kBig, -kBig); }, "Floating point overflow"},
        TFaultCase{"AddOverflows", [] { A::Add(1.1e4932L, 1.1e4932L); }, "Floating point overflow"},
        TFaultCase{"SubtractOverflows", [] { A::Sub(-1.1e4932L, 1.1e4932L); }, "Floating point overflow"},
        TFaultCase{"DenormalsAreFine", [] { A::Mul(1e-4940L, 1e-5L); }, ""},
        TFaultCase{"NarrowBeyondDouble", [] { CheckedNarrow(1e309L); }, "Floating point overflow"},
        TFaultCase{"NarrowTinyToZero", [] { CheckedNarrow(1e-400L); }, ""}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace pidcore
