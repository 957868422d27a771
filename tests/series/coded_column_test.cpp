// A coded column reads back every value bit for bit, in step order, backwards,
// in ranges and after more points arrived.
#include <pidseries/coded_column.h>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace pidseries {
namespace {

std::vector<pidcore::Point> Points(std::size_t first, std::size_t count) {
    std::vector<pidcore::Point> points;
    std::mt19937_64 random(first);
    for (std::size_t k = first; k < first + count; ++k) {
        // Settled stretches, ramps and any bits.
        const double y = k % 3000 < 1000 ? 0.25 : k % 3000 < 2000 ? double(k) * 1e-3 : std::bit_cast<double>(random());
        points.push_back({double(k), y});
    }
    return points;
}

void ExpectSame(const CodedColumn& column, const std::vector<pidcore::Point>& points, std::size_t step) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(column.Y(step)), std::bit_cast<std::uint64_t>(points[step].Y)) << step;
}

TEST(CodedColumn, ReadsBackInAnyOrder) {
    MemoryBudget budget(std::size_t{1} << 30);
    CodedColumn column(budget);
    const std::vector<pidcore::Point> points = Points(0, 10000);
    column.Add(points);
    ASSERT_EQ(column.Count(), points.size());
    for (std::size_t k = 0; k < points.size(); ++k) ExpectSame(column, points, k);
    for (std::size_t k = points.size(); k-- > 0;) ExpectSame(column, points, k);
    for (std::size_t k = 0; k < points.size(); k += 97) ExpectSame(column, points, k);
}

// Ranges of a block or less, across blocks, into the block still filling,
// read after single values and after other ranges.
TEST(CodedColumn, ReadsRangesBitForBit) {
    MemoryBudget budget(std::size_t{1} << 30);
    CodedColumn column(budget);
    const std::vector<pidcore::Point> points = Points(0, 10000);
    column.Add(points);
    const struct {
        std::size_t first, count;
    } ranges[] = {{0, 1}, {0, 64}, {63, 2}, {64, 64}, {100, 300}, {5000, 4999}, {9950, 50}, {0, 10000}, {7, 0}};
    for (const auto& range : ranges) {
        column.Y((range.first + 5000) % points.size());  // a read elsewhere first
        std::vector<double> values(range.count);
        column.ReadY(range.first, range.count, values.data());
        for (std::size_t k = 0; k < range.count; ++k) {
            ASSERT_EQ(std::bit_cast<std::uint64_t>(values[k]), std::bit_cast<std::uint64_t>(points[range.first + k].Y))
                << range.first << " + " << k;
        }
    }
}

// A read of the block still filling, then more points (which code that block
// and start the next): the values read next are the new ones.
TEST(CodedColumn, ReadsWhatArrivedAfterARead) {
    MemoryBudget budget(std::size_t{1} << 30);
    CodedColumn column(budget);
    std::vector<pidcore::Point> points = Points(0, 4990);
    column.Add(points);
    ExpectSame(column, points, 4970);
    const std::vector<pidcore::Point> more = Points(4990, 200);
    column.Add(more);
    points.insert(points.end(), more.begin(), more.end());
    for (std::size_t k = 4971; k < points.size(); ++k) ExpectSame(column, points, k);
    column.Clear();
    column.Add(more);
    EXPECT_EQ(column.Count(), more.size());
    EXPECT_EQ(std::bit_cast<std::uint64_t>(column.Y(5)), std::bit_cast<std::uint64_t>(more[5].Y));
}

}  // namespace
}  // namespace pidseries
