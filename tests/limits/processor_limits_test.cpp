// The processors the process may use: control-group quotas read from a fake
// hierarchy, and the calling thread's affinity.
#include <pidlimits/processor_limits.h>

#include "fake_cgroup.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace pidlimits {
namespace {

struct QuotaCase {
    const char* name;
    std::string procSelfCgroup;
    std::vector<CgroupFile> files;
    std::optional<unsigned> processors;
};

void PrintTo(const QuotaCase& c, std::ostream* os) { *os << c.name; }

class CgroupProcessorsTest : public ::testing::TestWithParam<QuotaCase> {};

TEST_P(CgroupProcessorsTest, IsTheLeastQuotaOfTheGroupAndItsAncestorsRoundedUp) {
    const FakeCgroup cgroup(GetParam().files);
    EXPECT_EQ(CgroupProcessors(GetParam().procSelfCgroup, cgroup.Root()), GetParam().processors);
}

INSTANTIATE_TEST_SUITE_P(
    Hierarchies, CgroupProcessorsTest,
    ::testing::Values(QuotaCase{"V2NoQuota", "0::/job\n", {{"job/cpu.max", "max 100000\n"}}, std::nullopt},
                      QuotaCase{"V2OneAndAHalf", "0::/job\n", {{"job/cpu.max", "150000 100000\n"}}, 2},
                      QuotaCase{"V2Tiny", "0::/job\n", {{"job/cpu.max", "1000 100000\n"}}, 1},
                      QuotaCase{"V2ParentTighter",
                                "0::/slurm/job\n",
                                {{"slurm/job/cpu.max", "800000 100000\n"}, {"slurm/cpu.max", "300000 100000\n"}},
                                3},
                      QuotaCase{"V1NoQuota",
                                "6:cpu,cpuacct:/job\n",
                                {{"cpu/job/cpu.cfs_quota_us", "-1\n"}, {"cpu/job/cpu.cfs_period_us", "100000\n"}},
                                std::nullopt},
                      QuotaCase{"V1Quota",
                                "6:cpu,cpuacct:/job\n4:memory:/job\n",
                                {{"cpu/job/cpu.cfs_quota_us", "200000\n"}, {"cpu/job/cpu.cfs_period_us", "100000\n"}},
                                2},
                      QuotaCase{"GroupNotVisibleHere", "6:cpu:/elsewhere\n0::/gone\n", {}, std::nullopt}),
    [](const auto& info) { return info.param.name; });

// A thread allowed one processor counts one; allowed all of the process's,
// as many as those (fewer only under a quota).
TEST(UsableProcessors, FollowTheThreadsAffinity) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    int first = 0;
    while (!CPU_ISSET(first, &all)) ++first;
    unsigned alone = 0, together = 0;
    std::thread([&] {
        together = UsableProcessors();
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof one, &one), 0);
        alone = UsableProcessors();
    }).join();
    EXPECT_EQ(alone, 1u);
    EXPECT_GE(together, 1u);
    EXPECT_LE(together, static_cast<unsigned>(CPU_COUNT(&all)));
}

}  // namespace
}  // namespace pidlimits
