// Series storage: the points in order, the min/max summary and the memory
// budget.
#include "series_points.h"

#include <pidplot/line_series.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pidplot {

using pidseries::MemoryBudget;
using pidseries::PointStore;

TEST(Series, PointsStayInTheOrderTheyCameIn) {
    const std::vector<std::vector<double>> cases = {{0, 1, 2, 3}, {2, 2, 2}, {-5, 0, 0, 1e300}};
    for (const auto& xs : cases) {
        // One point at a time, and all in one span, keep them alike.
        TLineSeries single(Qt::red), whole(Qt::red);
        std::vector<pidcore::Point> points;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            AddPoint(single, xs[i], double(i));
            points.push_back({xs[i], double(i)});
        }
        whole.Add(points);
        for (const TLineSeries* series : {&single, &whole}) {
            ASSERT_EQ(series->Count(), xs.size());
            for (std::size_t k = 0; k < xs.size(); ++k) {
                EXPECT_EQ(series->X(k), xs[k]);
                EXPECT_EQ(series->Y(k), double(k));
            }
        }
    }
}

TEST(Series, MinMaxOfAnyRangeEqualsAPlainScan) {
    TLineSeries series(Qt::red);
    const auto walk = RandomWalk(3 * PointStore::kChunkSize + 1234, 3);
    series.Add(walk);
    const std::size_t n = series.Count();
    const std::pair<std::size_t, std::size_t> ranges[] = {
        {0, 1},
        {0, n},
        {5, 6},
        {31, 33},
        {32, 64},
        {1000, 5000},
        {1023, 1025},
        {PointStore::kChunkSize - 1, PointStore::kChunkSize + 1},
        {7, 2 * PointStore::kChunkSize + 999},
        {n - 40, n},
        {PointStore::kChunkSize, 2 * PointStore::kChunkSize},
    };
    for (const auto& [first, last] : ranges) {
        double lo = walk[first].Y, hi = lo;
        for (std::size_t i = first; i < last; ++i) {
            lo = std::min(lo, walk[i].Y);
            hi = std::max(hi, walk[i].Y);
        }
        EXPECT_EQ(series.Points().MinMaxY(first, last), std::make_pair(lo, hi)) << first << ".." << last;
    }
}

TEST(Series, NaNDoesNotHideTheExtremes) {
    TLineSeries series(Qt::red);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double y : {nan, 3.0, nan, -1.0, nan}) AddPoint(series, series.Count(), y);
    EXPECT_EQ(series.Points().MinMaxY(0, 5), std::make_pair(-1.0, 3.0));
}

TEST(Series, StorageStaysWithinEighteenBytesPerPoint) {
    // 16 bytes of X and Y, plus at most an eighth of that for the summary.
    EXPECT_LE(double(PointStore::ChunkBytes()) / PointStore::kChunkSize, 16.0 * 9 / 8);
}

// A chunk being filled holds the most its points can take; a full one keeps
// only what its points took. So the budget runs out where the next chunk
// cannot be had, and the series keeps every point before it.
TEST(Series, SpentBudgetKeepsThePointsThatFitAndSaysOutOfMemory) {
    const std::size_t chunk = PointStore::kChunkSize;
    MemoryBudget budget(2 * PointStore::ChunkBytes());
    TLineSeries a(Qt::red, &budget), b(Qt::green, &budget);
    a.Add(RandomWalk(chunk, 1));  // one chunk
    EXPECT_LT(a.Points().Bytes(), PointStore::ChunkBytes());
    const auto many = RandomWalk(8 * chunk, 2);
    try {
        b.Add(many);
        FAIL() << "no error";
    } catch (const std::bad_alloc& e) {
        EXPECT_STREQ(e.what(), "Out of memory");
    }
    EXPECT_EQ(a.Count(), chunk);
    EXPECT_GE(b.Count(), chunk);
    EXPECT_EQ(b.Count() % chunk, 0u);  // whole chunks: the points that fitted
    EXPECT_EQ(budget.Used(), a.Points().Bytes() + b.Points().Bytes());
    EXPECT_LT(budget.Limit() - budget.Used(), PointStore::ChunkBytes());
    for (std::size_t i : {std::size_t{0}, chunk - 1, b.Count() - 1}) EXPECT_EQ(b.Y(i), many[i].Y) << i;
    // Clearing gives the memory back to the other series.
    const std::size_t kept = b.Count();
    a.Clear();
    EXPECT_EQ(budget.Used(), b.Points().Bytes());
    EXPECT_NO_THROW(b.Add(std::span(many).subspan(kept, chunk)));
    EXPECT_EQ(b.Count(), kept + chunk);
}

}  // namespace pidplot
