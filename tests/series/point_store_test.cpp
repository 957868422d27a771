// The coded point store: every double comes back bit for bit whatever its
// pattern, the summary stays exact, and data that codes well takes few bytes.
#include "series_points.h"

#include <pidseries/point_store.h>
#include <pidtext/resource_errors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

namespace pidseries {

namespace {

using pidcore::Point;

constexpr std::size_t kChunk = PointStore::kChunkSize;
const double kInf = std::numeric_limits<double>::infinity();
const double kMin = std::numeric_limits<double>::denorm_min();

std::uint64_t Bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// n points at X = 0, 1, 2, ... with Y = y(i).
std::vector<Point> Indexed(std::size_t n, const std::function<double(std::size_t)>& y) {
    std::vector<Point> points(n);
    for (std::size_t i = 0; i < n; ++i) points[i] = {double(i), y(i)};
    return points;
}

std::vector<Point> RandomBits(std::size_t n, unsigned seed) {
    std::mt19937_64 random(seed);
    return Indexed(n, [&](std::size_t) { return std::bit_cast<double>(random()); });
}

struct SeriesCase {
    const char* name;
    std::vector<Point> points;
};

std::vector<SeriesCase> Cases() {
    const std::size_t n = 2 * kChunk + 77;  // whole chunks, whole blocks and a part of each
    std::vector<SeriesCase> cases = {
        {"random bits", RandomBits(n, 1)},
        {"random walk", RandomWalk(n, 2)},
        {"constant", Indexed(n, [](std::size_t) { return 25.0; })},
        {"ramp", Indexed(n, [](std::size_t i) { return double(i * 0.001L); })},
        {"NaN payloads and signs", Indexed(n,
                                           [](std::size_t i) {
                                               return std::bit_cast<double>(
                                                   (i % 2 ? 0xFFF0000000000000ull : 0x7FF0000000000000ull) |
                                                   (i * 7919 + 1));
                                           })},
        {"zeros of both signs", Indexed(n, [](std::size_t i) { return i % 3 ? 0.0 : -0.0; })},
        {"infinities and extremes", Indexed(n,
                                            [](std::size_t i) {
                                                const double v[] = {kInf,  -kInf, std::numeric_limits<double>::max(),
                                                                    -kMin, kMin,  1.0};
                                                return v[i % 6];
                                            })},
        {"sub-normals", Indexed(n, [](std::size_t i) { return double(i % 1000) * kMin; })},
        {"alternating signs", Indexed(n, [](std::size_t i) { return (i % 2 ? -1.0 : 1.0) * (1 + double(i)); })},
        {"constant stretches with jumps",
         Indexed(n, [](std::size_t i) { return double((i / 5000) % 3) - 1e300 * (i % 70001 == 0); })},
        {"held NaN between values", Indexed(n,
                                            [](std::size_t i) {
                                                return (i / 200) % 2 ? std::numeric_limits<double>::quiet_NaN()
                                                                     : double(i % 7);
                                            })},
        {"held zeros of either sign", Indexed(n, [](std::size_t i) { return (i / 300) % 2 ? -0.0 : 0.0; })},
    };
    // X: not the index from the first point, from the middle of a block in
    // a later chunk, and an index sequence shifted by -0.0 at its start.
    auto spaced = RandomWalk(n, 3);
    for (std::size_t i = 0; i < n; ++i) spaced[i].X = double(i) * 0.37 - 5;
    auto late = RandomWalk(n, 4);
    for (std::size_t i = kChunk + 300; i < n; ++i) late[i].X = double(i) + 0.5;
    auto negativeZero = Indexed(n, [](std::size_t i) { return double(i % 17); });
    negativeZero[0].X = -0.0;
    cases.push_back({"X spaced", spaced});
    cases.push_back({"X off the index in a later chunk", late});
    cases.push_back({"X starting at -0", negativeZero});
    return cases;
}

}  // namespace

TEST(PointStore, GivesBackEveryPointBitForBit) {
    for (const auto& c : Cases()) {
        // In one span, in spans of odd sizes and one point at a time.
        PointStore whole(nullptr), spans(nullptr), single(nullptr);
        whole.Append(c.points);
        for (std::size_t at = 0; at < c.points.size(); at += 333)
            spans.Append(std::span(c.points).subspan(at, std::min<std::size_t>(333, c.points.size() - at)));
        for (const Point& p : c.points) single.Append(std::span(&p, 1));
        // Read in an order that jumps between blocks and chunks.
        std::vector<std::size_t> order(c.points.size());
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), std::mt19937(5));
        for (const PointStore* store : {&whole, &spans, &single}) {
            ASSERT_EQ(store->Count(), c.points.size()) << c.name;
            std::size_t wrong = 0;
            for (std::size_t i : order)
                wrong += Bits(store->X(i)) != Bits(c.points[i].X) || Bits(store->Y(i)) != Bits(c.points[i].Y);
            EXPECT_EQ(wrong, 0u) << c.name;
        }
    }
}

TEST(PointStore, MinMaxEqualsAPlainScanForEveryPattern) {
    for (const auto& c : Cases()) {
        PointStore store(nullptr);
        store.Append(c.points);
        const std::size_t n = c.points.size();
        const std::pair<std::size_t, std::size_t> ranges[] = {
            {0, n},
            {0, 2 * kChunk},
            {3, 4},
            {100, 300},
            {127, 129},
            {kChunk - 5, kChunk + 200},
            {n - 50, n},
            {n - 1, n},
            // Every level partly, up and down, within a chunk and across one.
            {5, 3 * PointStore::kSummary3 + 1100},
            {kChunk - PointStore::kSummary3 - 70, std::min(n, 2 * kChunk + 5 * PointStore::kSummary3 + 1030)},
        };
        for (const auto& [first, last] : ranges) {
            double lo = kInf, hi = -kInf;
            for (std::size_t i = first; i < last; ++i) {
                lo = std::min(lo, c.points[i].Y);
                hi = std::max(hi, c.points[i].Y);
            }
            const auto [low, high] = store.MinMaxY(first, last);
            if (lo > hi) {
                EXPECT_TRUE(std::isnan(low) && std::isnan(high)) << c.name << " " << first;
            } else {
                EXPECT_EQ(Bits(low), Bits(lo)) << c.name << " " << first << ".." << last;
                EXPECT_EQ(Bits(high), Bits(hi)) << c.name << " " << first << ".." << last;
            }
        }
    }
}

// Points whose X is their index, handed as their Y alone in pieces of any
// size, make the store their points make: after points whose X is not the
// index too (that chunk then codes the index).
TEST(PointStore, IndexedYAloneMakeTheStoreOfTheirPoints) {
    const std::size_t n = 2 * kChunk + 77;
    const auto walk = RandomWalk(n, 7);
    auto offFirst = RandomWalk(n, 8);
    for (std::size_t i = 0; i < 100; ++i) offFirst[i].X = double(i) + 0.5;
    const struct {
        const char* name;
        const std::vector<Point>& points;
        std::size_t direct;               // points appended as points first
        std::vector<std::size_t> pieces;  // then Y alone in these pieces, the rest last
    } cases[] = {
        {"whole", walk, 0, {}},
        {"pieces across blocks", walk, 0, {1, 63, 64, 130, 5000}},
        {"pieces across a chunk", walk, 0, {kChunk - 3, 10}},
        {"after points", walk, 70, {64, 1}},
        {"after X off the index", offFirst, 100, {28, 64, 3}},
    };
    for (const auto& c : cases) {
        PointStore expected(nullptr), actual(nullptr);
        expected.Append(c.points);
        actual.Append(std::span(c.points).first(c.direct));
        std::vector<std::uint64_t> yBits;
        for (const Point& p : c.points) yBits.push_back(Bits(p.Y));
        std::size_t at = c.direct;
        for (const std::size_t piece : c.pieces) {
            actual.AppendIndexed(std::span(yBits).subspan(at, piece));
            at += piece;
        }
        actual.AppendIndexed(std::span(yBits).subspan(at));
        ASSERT_EQ(actual.Count(), n) << c.name;
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < n; ++i)
            wrong += Bits(actual.X(i)) != Bits(expected.X(i)) || Bits(actual.Y(i)) != Bits(expected.Y(i));
        EXPECT_EQ(wrong, 0u) << c.name;
        EXPECT_EQ(actual.Bytes(), expected.Bytes()) << c.name;
        EXPECT_EQ(actual.MinMaxY(3, n - 5), expected.MinMaxY(3, n - 5)) << c.name;
    }
}

// Any one X off its index, wherever it lies in a slice of any length, tells
// the slice apart; -0 counts as off 0.
TEST(PointStore, IsIndexedFindsAnyXOffTheIndex) {
    for (const std::size_t first : {std::size_t{0}, std::size_t{7}, std::size_t{1} << 40}) {
        for (const std::size_t n : {1, 2, 7, 8, 9, 16, 17, 512}) {
            std::vector<Point> points(n);
            for (std::size_t k = 0; k < n; ++k) points[k] = {double(first + k), 1.0};
            EXPECT_TRUE(PointStore::IsIndexed(points, first)) << first << " " << n;
            EXPECT_FALSE(PointStore::IsIndexed(points, first + 1)) << first << " " << n;
            for (std::size_t off = 0; off < n; ++off) {
                auto changed = points;
                changed[off].X = std::nextafter(changed[off].X, kInf);
                EXPECT_FALSE(PointStore::IsIndexed(changed, first)) << first << " " << n << " at " << off;
            }
            if (first == 0) {
                auto negativeZero = points;
                negativeZero[0].X = -0.0;
                EXPECT_FALSE(PointStore::IsIndexed(negativeZero, first)) << n;
            }
        }
    }
}

// What the store holds of the budget, per point, once its chunks are full.
TEST(PointStore, BytesPerPointFollowHowWellTheDataCodes) {
    const std::size_t n = 16 * kChunk;
    const struct {
        const char* name;
        std::vector<Point> points;
        double most;  // bytes a point
    } cases[] = {
        {"constant", Indexed(n, [](std::size_t) { return 25.0; }), 0.5},
        {"ramp", Indexed(n, [](std::size_t i) { return double(i * 0.001L); }), 1.5},
        // Nothing to gain: blocks stay as they are, X still takes nothing.
        {"random bits", RandomBits(n, 9), 8.75},
    };
    for (const auto& c : cases) {
        PointStore store(nullptr);
        store.Append(c.points);
        EXPECT_LE(double(store.Bytes()) / double(n), c.most) << c.name;
    }
    // The most a chunk can take: Y and X both as they are, and the summary.
    EXPECT_LE(double(PointStore::ChunkBytes()) / double(kChunk), 16.0 * 9 / 8);
}

// Reserve takes for the points beforehand all they can need: with the budget
// then spent, adding them still succeeds, whatever their X and Y.
TEST(PointStore, ReservedPointsAlwaysFit) {
    const std::size_t n = kChunk + 1000;
    for (const auto& c : Cases()) {
        MemoryBudget budget(2 * PointStore::ChunkBytes());
        PointStore store(&budget);
        store.Reserve(n);
        EXPECT_EQ(budget.Used(), 2 * PointStore::ChunkBytes()) << c.name;
        EXPECT_NO_THROW(store.Append(std::span(c.points).first(n))) << c.name;
        EXPECT_THROW(store.Reserve(kChunk), pidtext::EOutOfMemory);
        EXPECT_EQ(budget.Used(), store.Bytes());
        store.Clear();
        EXPECT_EQ(budget.Used(), 0u);
    }
}

}  // namespace pidseries
