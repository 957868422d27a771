#include <pidlimits/processor_limits.h>

#include "cgroup_files.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <memory>
#include <sstream>
#include <thread>

namespace pidlimits {
namespace {

constexpr unsigned kUnlimited = std::numeric_limits<unsigned>::max();

unsigned QuotaProcessors(std::size_t quota, std::size_t period) {
    if (period == 0) return kUnlimited;
    return static_cast<unsigned>(std::clamp<std::size_t>((quota + period - 1) / period, 1, kUnlimited - 1));
}

// The processors of the calling thread's affinity mask, however many the
// system has; the machine's count when the mask cannot be read.
unsigned AffinityProcessors() {
    for (int cpus = 1024; cpus <= (1 << 20); cpus *= 2) {
        const std::unique_ptr<cpu_set_t, void (*)(cpu_set_t*)> set(CPU_ALLOC(cpus), [](cpu_set_t* s) { CPU_FREE(s); });
        if (!set) break;
        const std::size_t size = CPU_ALLOC_SIZE(cpus);
        if (sched_getaffinity(0, size, set.get()) == 0) return static_cast<unsigned>(CPU_COUNT_S(size, set.get()));
        if (errno != EINVAL) break;  // EINVAL: a mask too small for the system's
    }
    return std::thread::hardware_concurrency();
}

}  // namespace

std::optional<unsigned> CgroupProcessors(const std::string& procSelfCgroup, const std::string& cgroupRoot) {
    unsigned processors = kUnlimited;
    ForEachCgroup(procSelfCgroup, cgroupRoot, "cpu", [&processors](const std::string& directory, bool unified) {
        if (unified) {
            // "max 100000" or "<quota> <period>".
            std::istringstream fields(ReadCgroupFile(directory, "cpu.max"));
            std::string quota, period;
            fields >> quota >> period;
            const auto q = ParseCgroupNumber(quota), p = ParseCgroupNumber(period);
            if (q && p) processors = std::min(processors, QuotaProcessors(*q, *p));
            return;
        }
        // cpu.cfs_quota_us is -1 where none is set, which reads as no number.
        const auto q = ParseCgroupNumber(ReadCgroupFile(directory, "cpu.cfs_quota_us"));
        const auto p = ParseCgroupNumber(ReadCgroupFile(directory, "cpu.cfs_period_us"));
        if (q && p) processors = std::min(processors, QuotaProcessors(*q, *p));
    });
    if (processors == kUnlimited) return std::nullopt;
    return processors;
}

unsigned UsableProcessors() {
    unsigned processors = AffinityProcessors();
    if (const auto quota = CgroupProcessors(ReadWholeFile("/proc/self/cgroup"), "/sys/fs/cgroup"))
        processors = std::min(processors, *quota);
    return std::max(processors, 1u);
}

}  // namespace pidlimits
