#include "checked_arithmetic.h"

#include <pidcore/pidcore.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>

namespace pidcore {
namespace {

struct FaultCase {
    std::string name;
    std::function<void()> operation;
    std::string message;  // empty: no fault
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class CheckedArithmeticTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(CheckedArithmeticTest, RaisesTheFaultOfTheOperation) {
    const FaultCase& c = GetParam();
    std::string message;
    try {
        c.operation();
    } catch (const EMathError& e) {
        message = e.what();
    }
    EXPECT_EQ(message, c.message);
}

using A = CheckedArithmetic;
const long double kBig = 1e4000L;
// The smallest magnitude that rounds to infinity as a double: the largest
// double plus half of its last unit (the tie goes to the even, infinite side).
const long double kDoubleEdge = static_cast<long double>(std::numeric_limits<double>::max()) + 0x1p970L;

INSTANTIATE_TEST_SUITE_P(
    Operations, CheckedArithmeticTest,
    ::testing::Values(FaultCase{"DivideNonzeroByZero", [] { A::Div(-1, 0); }, "Floating point division by zero"},
                      FaultCase{"DivideZeroByZero", [] { A::Div(0, -0.0L); }, "Invalid floating point operation"},
                      FaultCase{"DivideOverflows", [] { A::Div(kBig, 1 / kBig); }, "Floating point overflow"},
                      FaultCase{"DivideUnderflowsQuietly", [] { A::Div(1 / kBig, kBig); }, ""},
                      FaultCase{"MultiplyOverflows", [] { A::Mul(kBig, -kBig); }, "Floating point overflow"},
                      FaultCase{"AddOverflows", [] { A::Add(1.1e4932L, 1.1e4932L); }, "Floating point overflow"},
                      FaultCase{"SubtractOverflows", [] { A::Sub(-1.1e4932L, 1.1e4932L); }, "Floating point overflow"},
                      FaultCase{"DenormalsAreFine", [] { A::Mul(1e-4940L, 1e-5L); }, ""},
                      FaultCase{"NarrowBeyondDouble", [] { CheckedNarrow(1e309L); }, "Floating point overflow"},
                      FaultCase{"NarrowJustBelowTheEdge", [] { CheckedNarrow(-std::nextafter(kDoubleEdge, 0.0L)); },
                                ""},
                      FaultCase{"NarrowAtTheEdge", [] { CheckedNarrow(-kDoubleEdge); }, "Floating point overflow"},
                      FaultCase{"NarrowTinyToZero", [] { CheckedNarrow(1e-400L); }, ""}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace pidcore
