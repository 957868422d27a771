// The rows made on the worker and the run's thread are the bytes the rows made
// one after another are, in step order; a failed write ends them; the blocks
// and the worker's thread take their memory from the budget.
#include "rows_in_order.h"

#include <pidtable/csv_table.h>
#include <pidlimits/memory_limits.h>
#include <pidtext/resource_errors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace pidbatch {
namespace {

// Repeats and changes, as settled outputs and a held setpoint do.
struct Columns {
    explicit Columns(std::size_t steps) {
        for (std::size_t k = 0; k < steps; ++k) {
            normal.push_back(std::sin(double(k) * 1e-3));
            scaled.push_back(double(k / 7) * 0.1);
            setpoint.push_back(double(k / 5000));
            normalEffort.push_back(std::cos(double(k) * 1e-3) * 1e-3);
            scaledEffort.push_back(double(k / 3) * -0.5);
        }
    }
    // Steps first to first + count; with their u for a table with effort.
    pidcore::StepColumns Slice(std::size_t first, std::size_t count, bool effort) const {
        return {normal.data() + first,
                scaled.data() + first,
                setpoint.data() + first,
                count,
                effort ? normalEffort.data() + first : nullptr,
                effort ? scaledEffort.data() + first : nullptr};
    }
    std::vector<double> normal, scaled, setpoint, normalEffort, scaledEffort;
};

// Hands all the steps over in slices of the lengths given, in turn.
void AddInSlices(RowsInOrder& rows, const Columns& columns, const std::vector<std::size_t>& lengths,
                 bool effort = false) {
    const std::size_t steps = columns.normal.size();
    for (std::size_t first = 0, k = 0; first < steps; ++k) {
        const std::size_t count = std::min(lengths[k % lengths.size()], steps - first);
        rows.Add(columns.Slice(first, count, effort));
        first += count;
    }
}

std::string OneAfterAnother(const Columns& columns, bool effort = false) {
    std::string text;
    pidtable::CsvRows rows([&text](std::string_view piece) { text += piece; }, {effort, {}});
    for (std::size_t k = 0; k < columns.normal.size(); ++k)
        rows.Row(k, &columns.normal[k], &columns.scaled[k], &columns.setpoint[k], &columns.normalEffort[k],
                 &columns.scaledEffort[k]);
    rows.Finish();
    return text.substr(effort ? pidtable::kEffortCsvHeader.size() : pidtable::kCsvHeader.size());
}

TEST(RowsInOrder, SameBytesAsOneAfterAnother) {
    // Empty, less than a block, whole blocks, many times the ring (where the
    // rows fall behind and the adding thread makes some); in slices of one
    // step, across blocks, of whole blocks; without and with the u.
    const std::vector<std::vector<std::size_t>> slicings = {{1}, {256, 1, 4095, 300}, {4096}, {10000}};
    for (const bool effort : {false, true}) {
        for (const std::size_t steps :
             {std::size_t{0}, std::size_t{1}, std::size_t{4095}, std::size_t{8192}, std::size_t{200001}}) {
            const Columns columns(steps);
            const std::string expected = OneAfterAnother(columns, effort);
            for (const std::vector<std::size_t>& lengths : slicings) {
                pidseries::MemoryBudget budget(std::size_t{1} << 40);
                std::string text;
                {
                    RowsInOrder rows(
                        budget, [&text](std::string_view piece) { text += piece; }, effort);
                    AddInSlices(rows, columns, lengths, effort);
                    rows.Finish();
                }
                EXPECT_EQ(text, expected)
                    << steps << " steps, slices of " << lengths.front() << " first" << (effort ? ", with u" : "");
                EXPECT_EQ(budget.Used(), 0u);
            }
        }
    }
}

TEST(RowsInOrder, FailedWriteEndsTheRowsAndIsRethrown) {
    pidseries::MemoryBudget budget(std::size_t{1} << 40);
    int pieces = 0;
    RowsInOrder rows(budget, [&pieces](std::string_view) {
        if (++pieces == 3) throw std::runtime_error("disk full");
    });
    AddInSlices(rows, Columns(100000), {256});
    EXPECT_THROW(rows.Finish(), std::runtime_error);
    EXPECT_EQ(pieces, 3);  // nothing written after it
}

TEST(RowsInOrder, TakesItsMemoryFromTheBudget) {
    // While the rows are made the blocks and the worker's thread are held,
    // and given back after; a budget without room for them all gets none.
    pidseries::MemoryBudget roomy(std::size_t{1} << 40);
    const std::size_t held = [&roomy] {
        const RowsInOrder rows(roomy, [](std::string_view) {});
        return roomy.Used();
    }();
    EXPECT_GT(held, pidlimits::ThreadMemory());
    EXPECT_EQ(roomy.Used(), 0u);
    pidseries::MemoryBudget enough(held);
    EXPECT_NO_THROW(RowsInOrder(enough, [](std::string_view) {}));
    pidseries::MemoryBudget tooSmall(held - 1);
    EXPECT_THROW(RowsInOrder(tooSmall, [](std::string_view) {}), pidtext::EOutOfMemory);
    EXPECT_EQ(tooSmall.Used(), 0u);
}

}  // namespace
}  // namespace pidbatch
