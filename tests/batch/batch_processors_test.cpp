// How many processors a batch run keeps busy: --jobs, else the usable ones
// at most SLURM_CPUS_PER_TASK when that is a count.
#include <pidbatch/batch_processors.h>

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace pidbatch {
namespace {

struct ProcessorsCase {
    std::optional<unsigned> jobs;
    unsigned usable;
    std::optional<std::string_view> slurm;
    unsigned expected;
};

TEST(BatchProcessors, JobsElseUsableBoundBySlurm) {
    const ProcessorsCase cases[] = {
        {std::nullopt, 16, std::nullopt, 16},
        {std::nullopt, 16, "8", 8},   // task/none: the whole node usable, 8 given
        {std::nullopt, 4, "8", 4},    // the affinity binds tighter
        {std::nullopt, 16, "0", 16},  // not a count of processors: left aside
        {std::nullopt, 16, "", 16},
        {std::nullopt, 16, "8x", 16},
        {std::nullopt, 16, " 8", 16},
        {std::nullopt, 16, "-8", 16},
        {std::nullopt, 16, "99999999999999999999999", 16},
        {3, 16, "8", 3},  // --jobs sets them, whatever else says
        {32, 16, std::nullopt, 32},
        {1, 16, std::nullopt, 1},
    };
    for (const ProcessorsCase& c : cases)
        EXPECT_EQ(BatchProcessors(c.jobs, c.usable, c.slurm), c.expected)
            << c.jobs.value_or(0) << ' ' << c.usable << " '" << c.slurm.value_or("(unset)") << "'";
}

}  // namespace
}  // namespace pidbatch
