// Nearest X in the coded store, against a plain sorted vector.
#include <pidseries/nearest_x.h>
#include <pidseries/point_store.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pidseries {

// The coded store's nearest X is what halving a plain sorted vector finds,
// for X that are the indices (kept implicit) and X that are not.
TEST(NearestX, AgreesWithASortedVector) {
    // Each shape must give X that never fall, since the halving below relies on sorted input. In
    // the bunched one the first 100 points all have X = 0, so an exact hit has many equal
    // candidates.
    const struct {
        std::string name;
        std::size_t count;
        std::function<double(std::size_t)> x;
    } shapes[] = {
        {"steps over two chunks", 70000, [](std::size_t i) { return double(i); }},
        {"squares", 3000, [](std::size_t i) { return double(i) * double(i); }},
        {"bunched with repeats", 3000, [](std::size_t i) { return std::floor(std::pow(i / 100.0, 4)); }},
        {"one point", 1, [](std::size_t) { return 5.0; }},
        {"from far below", 3000, [](std::size_t i) { return i == 0 ? -1e300 : double(i); }},
    };
    for (const auto& shape : shapes) {
        PointStore store(nullptr);
        std::vector<double> xs;
        std::vector<pidcore::Point> points;
        for (std::size_t i = 0; i < shape.count; ++i) {
            xs.push_back(shape.x(i));
            points.push_back({xs.back(), 0});
        }
        store.Append(points);
        // The first X not below x competes with the one before it, and a tie goes to the later:
        // among the squares, 6.5 lies 2.5 from both 4 and 9, so index 3 wins. Of equal X the first
        // is found, except past the end, where the last index is returned.
        const auto expected = [&](double x) {
            const auto after = std::size_t(std::ranges::lower_bound(xs, x) - xs.begin());
            if (after == xs.size()) return after - 1;
            if (after == 0) return after;
            return xs[after] - x <= x - xs[after - 1] ? after : after - 1;
        };
        std::vector<double> queries{-1e308, 1e308, xs.front() - 1, xs.back() + 1};
        std::uint64_t state = 3;
        // The fixed seed repeats the same queries on every run. Each draw asks for a stored X
        // exactly, then for one moved up by at most a seventh of the distance to one past the last
        // X.
        for (int k = 0; k < 3000; ++k) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            const std::size_t i = (state >> 33) % xs.size();
            queries.push_back(xs[i]);
            queries.push_back(xs[i] + double((state >> 20) % 1000) / 999.0 * (xs.back() - xs[i] + 1) / 7);
        }
        for (double x : queries) ASSERT_EQ(IndexOfNearestX(store, x), expected(x)) << shape.name << " at " << x;
    }
    // Tested apart because the reference needs at least one point: with none, after - 1 would wrap
    // around.
    PointStore empty(nullptr);
    EXPECT_FALSE(IndexOfNearestX(empty, 0).has_value());
}

// Where x's distances to the X either side of it differ by far less than
// they are, so that they round to the same long double, the nearer one is
// still found; an exact tie goes to the larger.
TEST(NearestX, FarApartXRoundingToTheSameDistance) {
    const struct {
        double x;
        std::size_t nearest;
    } cases[] = {{-1.0 / 3, 0}, {1.0 / 3, 1}, {0.0, 1}, {-1e-300, 0}};
    PointStore store(nullptr);
    const std::vector<pidcore::Point> points = {{-1e24, 0}, {1e24, 0}};
    store.Append(points);
    for (const auto& c : cases) EXPECT_EQ(IndexOfNearestX(store, c.x), c.nearest) << "at " << c.x;
}

}  // namespace pidseries
