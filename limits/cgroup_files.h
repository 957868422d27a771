// The files of the control groups this process is in (named by
// /proc/self/cgroup, below /sys/fs/cgroup), read for the limits they set.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pidlimits {

// A whole file's text; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);
// The text of the file name in directory.
std::string ReadCgroupFile(const std::string& directory, std::string_view name);
// A number as a control-group file holds it, a line break or space after it
// allowed; empty for anything else (such as "max").
std::optional<std::size_t> ParseCgroupNumber(std::string_view text);

// Calls visit(directory, unified) for the group that procSelfCgroup (the text
// of /proc/self/cgroup) names and for each group above it, up to the root,
// below cgroupRoot: in the unified (v2) hierarchy, and in the v1 hierarchy of
// controller.
void ForEachCgroup(const std::string& procSelfCgroup, const std::string& cgroupRoot, std::string_view controller,
                   const std::function<void(const std::string& directory, bool unified)>& visit);

}  // namespace pidlimits
