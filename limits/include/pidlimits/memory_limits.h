// How much more memory this process can take before something refuses it:
// the machine, the process's resource limits or its control group.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace pidlimits {

// What the process may still allocate: the smallest of half the physical
// memory, the address-space and data-segment limits and the control group's
// limit, each less what is already used against it.
std::size_t MemoryAllowance();

// The memory one more thread takes before its work allocates anything: its
// stack and the malloc arena it is given, each counted at the address space
// it reserves.
std::size_t ThreadMemory();

// The room left under the memory limits of the control group that
// procSelfCgroup (the text of /proc/self/cgroup) names, read below
// cgroupRoot (normally /sys/fs/cgroup): the smallest "limit - usage" of the
// group and every group above it, for the unified (v2) hierarchy and the v1
// memory controller alike. Empty when no limit applies.
std::optional<std::size_t> CgroupAllowance(const std::string& procSelfCgroup, const std::string& cgroupRoot);

}  // namespace pidlimits
