#include <pidlimits/memory_limits.h>

#include "cgroup_files.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <sstream>

namespace pidlimits {
namespace {

constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();
// v1 reports "no limit" as the largest page-aligned signed 64-bit value.
constexpr std::size_t kCgroupV1NoLimit = std::size_t{1} << 62;

std::size_t Room(std::size_t limit, std::size_t used) { return limit > used ? limit - used : 0; }

// The kB figure of one line of /proc/self/status, in bytes.
std::size_t StatusBytes(const std::string& status, std::string_view key) {
    std::istringstream lines(status);
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, key.size(), key) != 0 || line.size() <= key.size() || line[key.size()] != ':') continue;
        std::istringstream fields(line.substr(key.size() + 1));
        std::size_t kilobytes = 0;
        fields >> kilobytes;
        return kilobytes * 1024;
    }
    return 0;
}

std::size_t ResourceLimit(int resource) {
    struct rlimit limit {};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kUnlimited;
    return static_cast<std::size_t>(limit.rlim_cur);
}

}  // namespace

std::optional<std::size_t> CgroupAllowance(const std::string& procSelfCgroup, const std::string& cgroupRoot) {
    std::size_t room = kUnlimited;
    ForEachCgroup(procSelfCgroup, cgroupRoot, "memory", [&room](const std::string& directory, bool unified) {
        const auto limit =
            ParseCgroupNumber(ReadCgroupFile(directory, unified ? "memory.max" : "memory.limit_in_bytes"));
        const auto usage =
            ParseCgroupNumber(ReadCgroupFile(directory, unified ? "memory.current" : "memory.usage_in_bytes"));
        if (limit && usage && (unified || *limit < kCgroupV1NoLimit)) room = std::min(room, Room(*limit, *usage));
    });
    if (room == kUnlimited) return std::nullopt;
    return room;
}

std::size_t ThreadMemory() {
    // glibc gives a thread that allocates an arena of its own (up to eight
    // per core), whose heap reserves 64 MiB of address space on a 64-bit
    // system; its stack is the default size with a guard page.
    constexpr std::size_t kArena = std::size_t{64} << 20;
    std::size_t stack = std::size_t{8} << 20;
    std::size_t guard = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    pthread_attr_t attributes;
    if (pthread_getattr_default_np(&attributes) == 0) {
        std::size_t size = 0;
        if (pthread_attr_getstacksize(&attributes, &size) == 0 && size > 0) stack = size;
        pthread_attr_getguardsize(&attributes, &guard);
        pthread_attr_destroy(&attributes);
    }
    return kArena + stack + guard;
}

std::size_t MemoryAllowance() {
    const std::string status = ReadWholeFile("/proc/self/status");
    std::size_t room = kUnlimited;

    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0)
        room = Room(static_cast<std::size_t>(pages) / 2 * static_cast<std::size_t>(pageSize),
                    StatusBytes(status, "VmRSS"));
    room = std::min(room, Room(ResourceLimit(RLIMIT_AS), StatusBytes(status, "VmSize")));
    room = std::min(room, Room(ResourceLimit(RLIMIT_DATA), StatusBytes(status, "VmData")));
    if (const auto cgroup = CgroupAllowance(ReadWholeFile("/proc/self/cgroup"), "/sys/fs/cgroup"))
        room = std::min(room, *cgroup);
    return room;
}

}  // namespace pidlimits
