// The value column: Y back bit for bit across its chunks, and a budget that
// runs out keeps the values that fitted.
#include <pidseries/value_column.h>
#include <pidtext/resource_errors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace pidseries {
namespace {

using pidcore::Point;

// n points at X = the step, Y of every bit pattern.
std::vector<Point> Steps(std::size_t n) {
    std::vector<Point> points(n);
    std::uint64_t state = 11;
    for (std::size_t i = 0; i < n; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        points[i] = {double(i), std::bit_cast<double>(state)};
    }
    return points;
}

TEST(ValueColumn, GivesBackEveryYBitForBitAcrossChunks) {
    const auto points = Steps(2 * ValueColumn::kChunkSize + 77);
    MemoryBudget budget(std::numeric_limits<std::size_t>::max());
    ValueColumn column(budget);
    // Spans of odd sizes, so that some reach over two chunks.
    for (std::size_t at = 0; at < points.size(); at += 100'003)
        column.Add(std::span(points).subspan(at, std::min<std::size_t>(100'003, points.size() - at)));
    ASSERT_EQ(column.Count(), points.size());
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < points.size(); ++i)
        wrong += std::bit_cast<std::uint64_t>(column.Y(i)) != std::bit_cast<std::uint64_t>(points[i].Y);
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(budget.Used(), 3 * ValueColumn::kChunkBytes);
    // The next run fills the chunks kept, taking nothing more.
    column.Clear();
    EXPECT_EQ(column.Count(), 0u);
    column.Add(std::span(points).subspan(5, 1000));
    ASSERT_EQ(column.Count(), 1000u);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(column.Y(999)), std::bit_cast<std::uint64_t>(points[1004].Y));
    EXPECT_EQ(budget.Used(), 3 * ValueColumn::kChunkBytes);
}

TEST(ValueColumn, GivesItsChunksBackWhenDestroyed) {
    MemoryBudget budget(std::numeric_limits<std::size_t>::max());
    {
        ValueColumn column(budget);
        column.Add(Steps(ValueColumn::kChunkSize + 1));
        EXPECT_EQ(budget.Used(), ValueColumn::BytesFor(ValueColumn::kChunkSize + 1));
        EXPECT_EQ(budget.Used(), 2 * ValueColumn::kChunkBytes);
    }
    EXPECT_EQ(budget.Used(), 0u);
}

// Reserve takes whole chunks beforehand, or says it cannot; Add then keeps
// the values that fit and throws "Out of memory".
TEST(ValueColumn, SpentBudgetKeepsTheValuesThatFit) {
    MemoryBudget budget(2 * ValueColumn::kChunkBytes);
    ValueColumn column(budget);
    EXPECT_TRUE(column.Reserve(ValueColumn::kChunkSize + 1));
    EXPECT_EQ(budget.Used(), 2 * ValueColumn::kChunkBytes);
    EXPECT_FALSE(column.Reserve(2 * ValueColumn::kChunkSize + 1));
    const auto points = Steps(3 * ValueColumn::kChunkSize);
    EXPECT_THROW(column.Add(points), pidtext::EOutOfMemory);
    ASSERT_EQ(column.Count(), 2 * ValueColumn::kChunkSize);
    const std::size_t last = column.Count() - 1;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(column.Y(last)), std::bit_cast<std::uint64_t>(points[last].Y));
    EXPECT_EQ(budget.Used(), budget.Limit());
}

}  // namespace
}  // namespace pidseries
