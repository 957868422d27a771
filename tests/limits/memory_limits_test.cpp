// The memory the series may take: control-group limits read from a fake
// hierarchy and the process's own limits.
#include <pidseries/memory_budget.h>
#include <pidlimits/memory_limits.h>

#include "fake_cgroup.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace pidlimits {

namespace {

struct CgroupCase {
    const char* name;
    std::string procSelfCgroup;
    std::vector<CgroupFile> files;
    std::optional<std::size_t> allowance;
};

void PrintTo(const CgroupCase& c, std::ostream* os) { *os << c.name; }

class CgroupAllowanceTest : public ::testing::TestWithParam<CgroupCase> {};

TEST_P(CgroupAllowanceTest, IsTheLeastRoomOfTheGroupAndItsAncestors) {
    const FakeCgroup cgroup(GetParam().files);
    EXPECT_EQ(CgroupAllowance(GetParam().procSelfCgroup, cgroup.Root()), GetParam().allowance);
}

const std::string kV1NoLimit = "9223372036854771712\n";

INSTANTIATE_TEST_SUITE_P(
    Hierarchies, CgroupAllowanceTest,
    ::testing::Values(
        CgroupCase{"V2Unlimited",
                   "0::/user/app\n",
                   {{"user/app/memory.max", "max\n"}, {"user/app/memory.current", "4096\n"}},
                   std::nullopt},
        CgroupCase{
            "V2Limited", "0::/app\n", {{"app/memory.max", "1000000\n"}, {"app/memory.current", "400000\n"}}, 600000},
        CgroupCase{"V2ParentTighter",
                   "0::/user/app\n",
                   {{"user/app/memory.max", "10000000\n"},
                    {"user/app/memory.current", "100\n"},
                    {"user/memory.max", "500000\n"},
                    {"user/memory.current", "300000\n"}},
                   200000},
        CgroupCase{
            "V2UsageAboveLimit", "0::/app\n", {{"app/memory.max", "1000\n"}, {"app/memory.current", "5000\n"}}, 0},
        CgroupCase{"V1Limited",
                   "5:cpu:/\n4:memory:/a/b\n0::/\n",
                   {{"memory/a/b/memory.limit_in_bytes", "1000000\n"},
                    {"memory/a/b/memory.usage_in_bytes", "100000\n"},
                    {"memory/memory.limit_in_bytes", kV1NoLimit},
                    {"memory/memory.usage_in_bytes", "900000000\n"}},
                   900000},
        CgroupCase{"V1Unlimited",
                   "4:memory:/a\n",
                   {{"memory/a/memory.limit_in_bytes", kV1NoLimit}, {"memory/a/memory.usage_in_bytes", "5\n"}},
                   std::nullopt},
        CgroupCase{"V1SharedWithOtherControllers",
                   "3:cpu,memory:/x\n",
                   {{"memory/x/memory.limit_in_bytes", "2000\n"}, {"memory/x/memory.usage_in_bytes", "500\n"}},
                   1500},
        CgroupCase{"GroupNotVisibleHere", "4:memory:/elsewhere/deep\n0::/gone\n", {}, std::nullopt}),
    [](const auto& info) { return info.param.name; });

std::size_t StatusBytes(const char* key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0) return std::stoull(line.substr(std::string(key).size() + 1)) * 1024;
    return 0;
}

}  // namespace

// Under an address-space limit the budget is what is left of it less the
// reserve, so running out ends a run with "Out of memory" rather than leave
// the window without memory to draw.
TEST(MemoryAllowance, FollowsTheAddressSpaceLimit) {
    const std::size_t room = std::size_t{600} << 20;
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        const rlimit limit{StatusBytes("VmSize") + room, RLIM_INFINITY};
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
        const std::size_t allowance = MemoryAllowance();
        const std::size_t budget = pidseries::MemoryBudget::SystemBudget();
        const bool right = allowance <= room && allowance > room - (std::size_t{16} << 20) && budget < allowance &&
                           budget > allowance / 4;
        _exit(right ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(MemoryAllowance, NeverAboveHalfThePhysicalMemory) {
    const double physical = double(sysconf(_SC_PHYS_PAGES)) * double(sysconf(_SC_PAGESIZE));
    EXPECT_LE(double(MemoryAllowance()), physical / 2);
    EXPECT_GT(double(MemoryAllowance()), 0.0);
}

}  // namespace pidlimits
