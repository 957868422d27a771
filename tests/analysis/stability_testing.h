// For the stability tests: figures compared to a relative tolerance, and
// both loops behind one type.
#pragma once

#include <pidanalysis/stability.h>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <iomanip>
#include <optional>
#include <ostream>
#include <variant>
#include <vector>

namespace pidanalysis {

using Loop = std::variant<NormalLoop, ScaledLoop>;

inline LoopStability StabilityOf(const Loop& loop) {
    return std::visit([](const auto& l) { return StabilityOf(l); }, loop);
}
inline LoopSummary SummaryOf(const Loop& loop) {
    return std::visit([](const auto& l) { return SummaryOf(l); }, loop);
}

inline void PrintTo(const Interval& r, std::ostream* os) {
    *os << "(" << static_cast<double>(r.low) << ", " << static_cast<double>(r.high) << ")";
}

// Within tolerance of expected relative to its size; infinities and zeros
// exactly. tolerance 0 asks for the very number.
inline ::testing::AssertionResult Near(long double actual, long double expected, long double tolerance) {
    const bool same = std::isinf(expected) || expected == 0 || tolerance == 0
                          ? actual == expected
                          : std::fabs(actual - expected) <= tolerance * std::fabs(expected);
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::setprecision(21) << actual << ", expected " << expected;
}

inline ::testing::AssertionResult Near(const std::optional<long double>& actual,
                                       const std::optional<long double>& expected, long double tolerance) {
    if (!actual || !expected)
        return actual.has_value() == expected.has_value() ? ::testing::AssertionSuccess()
                                                          : ::testing::AssertionFailure() << "one is missing";
    return Near(*actual, *expected, tolerance);
}

inline ::testing::AssertionResult Near(const std::vector<Interval>& actual, const std::vector<Interval>& expected,
                                       long double tolerance) {
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << actual.size() << " intervals, expected " << expected.size();
    for (std::size_t k = 0; k < actual.size(); ++k) {
        const auto low = Near(actual[k].low, expected[k].low, tolerance);
        const auto high = Near(actual[k].high, expected[k].high, tolerance);
        if (!low) return ::testing::AssertionFailure() << "interval " << k << " low: " << low.message();
        if (!high) return ::testing::AssertionFailure() << "interval " << k << " high: " << high.message();
    }
    return ::testing::AssertionSuccess();
}

}  // namespace pidanalysis
