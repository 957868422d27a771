// A series that keeps what it is handed, for checking what a run produced.
#pragma once

#include <pidcore/pidcore.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <new>
#include <ostream>
#include <vector>

namespace pidcore::testing {

class RecordingSink final : public SeriesSink {
public:
    // budget: how many points fit before Add throws std::bad_alloc, keeping the
    // points that fitted.
    explicit RecordingSink(std::size_t budget = std::numeric_limits<std::size_t>::max()) : budget_(budget) {}

    void Clear() override {
        points.clear();
        ++clears;
    }
    void Add(std::span<const Point> added) override {
        for (const Point& p : added) {
            if (points.size() == budget_) throw std::bad_alloc();
            points.push_back(p);
        }
    }
    bool Reserve(std::size_t count) override { return budget_ - points.size() >= count; }

    std::vector<Point> points;
    int clears = 0;

private:
    std::size_t budget_;
};

// Point lists compared bit for bit (so 0 and -0 differ), naming the first
// difference.
inline ::testing::AssertionResult SamePoints(const std::vector<Point>& actual, const std::vector<Point>& expected) {
    const auto same = [](double a, double b) { return a == b && std::signbit(a) == std::signbit(b); };
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << actual.size() << " points, expected " << expected.size();
    for (std::size_t k = 0; k < actual.size(); ++k) {
        if (!same(actual[k].X, expected[k].X) || !same(actual[k].Y, expected[k].Y))
            return ::testing::AssertionFailure() << "point " << k << " is (" << actual[k].X << ", " << actual[k].Y
                                                 << "), expected (" << expected[k].X << ", " << expected[k].Y << ")";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace pidcore::testing
