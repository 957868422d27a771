#include "cgroup_files.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace pidlimits {
namespace {

void ForEachUpTo(const std::string& root, std::string group,
                 const std::function<void(const std::string& directory, bool unified)>& visit, bool unified) {
    for (;;) {
        visit(root + group, unified);
        if (group.empty() || group == "/") return;
        group.resize(group.rfind('/'));
    }
}

}  // namespace

std::string ReadWholeFile(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string ReadCgroupFile(const std::string& directory, std::string_view name) {
    return ReadWholeFile(directory + "/" + std::string(name));
}

std::optional<std::size_t> ParseCgroupNumber(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

void ForEachCgroup(const std::string& procSelfCgroup, const std::string& cgroupRoot, std::string_view controller,
                   const std::function<void(const std::string& directory, bool unified)>& visit) {
    std::istringstream lines(procSelfCgroup);
    // Each line: hierarchy-ID:controller-list:path.
    for (std::string line; std::getline(lines, line);) {
        const auto first = line.find(':');
        const auto second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        if (line.compare(0, first, "0") == 0 && controllers.empty()) {
            ForEachUpTo(cgroupRoot, path, visit, true);
            continue;
        }
        std::istringstream names(controllers);
        for (std::string name; std::getline(names, name, ',');)
            if (name == controller) ForEachUpTo(cgroupRoot + "/" + std::string(controller), path, visit, false);
    }
}

}  // namespace pidlimits
