// The rows made on several workers are the bytes the rows made one after
// another are, in step order; a failed write ends them; the workers fit the
// budget.
#include "rows_in_order.h"

#include <pidseries/csv_table.h>
#include <pidseries/memory_limits.h>
#include <pidtext/resource_errors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace pidbatch {
namespace {

pidcore::StepValues StepAt(std::size_t k) {
    // Repeats and changes, as settled outputs and a held setpoint do.
    return {std::sin(double(k) * 1e-3), double(k / 7) * 0.1, double(k / 5000)};
}

std::string OneAfterAnother(std::size_t steps) {
    std::string text;
    pidseries::CsvRows rows([&text](std::string_view piece) { text += piece; });
    for (std::size_t k = 0; k < steps; ++k) {
        const pidcore::StepValues v = StepAt(k);
        rows.Row(k, &v.normal, &v.scaled, &v.setpoint);
    }
    rows.Finish();
    return text.substr(pidseries::kCsvHeader.size());
}

TEST(RowsInOrder, SameBytesAsOneAfterAnother) {
    // Empty, less than a block, whole blocks, many times the ring.
    for (const std::size_t steps : {std::size_t{0}, std::size_t{1}, std::size_t{4095}, std::size_t{8192},
                                    std::size_t{200001}}) {
        for (const unsigned workers : {1u, 3u}) {
            pidseries::MemoryBudget budget(std::size_t{1} << 40);
            std::string text;
            {
                RowsInOrder rows(workers, budget, [&text](std::string_view piece) { text += piece; });
                for (std::size_t k = 0; k < steps; ++k) rows.Add(StepAt(k));
                rows.Finish();
            }
            EXPECT_EQ(text, OneAfterAnother(steps)) << steps << " steps, " << workers << " workers";
            EXPECT_EQ(budget.Used(), 0u);
        }
    }
}

TEST(RowsInOrder, FailedWriteEndsTheRowsAndIsRethrown) {
    pidseries::MemoryBudget budget(std::size_t{1} << 40);
    int pieces = 0;
    RowsInOrder rows(2, budget, [&pieces](std::string_view) {
        if (++pieces == 3) throw std::runtime_error("disk full");
    });
    for (std::size_t k = 0; k < 100000; ++k) rows.Add(StepAt(k));
    EXPECT_THROW(rows.Finish(), std::runtime_error);
    EXPECT_EQ(pieces, 3);  // nothing written after it
}

TEST(RowsInOrder, WorkersFitTheBudget) {
    // Room for the blocks only: one worker; none for them: out of memory.
    const std::size_t blocks = [] {
        pidseries::MemoryBudget probe(std::size_t{1} << 40);
        const RowsInOrder rows(1, probe, [](std::string_view) {});
        return probe.Used();
    }();
    pidseries::MemoryBudget tight(blocks + pidseries::ThreadMemory() / 2);
    {
        const RowsInOrder rows(4, tight, [](std::string_view) {});
        EXPECT_EQ(rows.Workers(), 1u);
    }
    pidseries::MemoryBudget roomy(blocks + 3 * pidseries::ThreadMemory());
    EXPECT_EQ(RowsInOrder(4, roomy, [](std::string_view) {}).Workers(), 4u);
    pidseries::MemoryBudget none(blocks - 1);
    EXPECT_THROW(RowsInOrder(1, none, [](std::string_view) {}), pidtext::EOutOfMemory);
    EXPECT_EQ(none.Used(), 0u);
}

}  // namespace
}  // namespace pidbatch
