// How many processors this process may keep busy at once: those its affinity
// allows (taskset, a batch scheduler's cpuset) and its control group's CPU
// quota, not only those the machine has.
#pragma once

#include <optional>
#include <string>

namespace pidlimits {

// The processors of the calling thread's affinity, at most the control
// group's quota rounded up; at least one.
unsigned UsableProcessors();

// The CPU quota of the control group that procSelfCgroup (the text of
// /proc/self/cgroup) names, read below cgroupRoot (normally /sys/fs/cgroup):
// the smallest quota / period, rounded up, of the group and every group above
// it, for the unified (v2) hierarchy's cpu.max and the v1 cpu controller
// alike. Empty when no quota applies.
std::optional<unsigned> CgroupProcessors(const std::string& procSelfCgroup, const std::string& cgroupRoot);

}  // namespace pidlimits
