// A control-group hierarchy of a test's own: the files given, below a
// temporary root that goes with it.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace pidlimits {

struct CgroupFile {
    std::string path;  // below the hierarchy's root
    std::string text;
};

class FakeCgroup {
public:
    explicit FakeCgroup(const std::vector<CgroupFile>& files)
        : root_(std::filesystem::temp_directory_path() / ("cgroup-" + std::to_string(getpid()))) {
        for (const CgroupFile& file : files) {
            std::filesystem::create_directories((root_ / file.path).parent_path());
            std::ofstream(root_ / file.path) << file.text;
        }
    }
    ~FakeCgroup() { std::filesystem::remove_all(root_); }
    FakeCgroup(const FakeCgroup&) = delete;
    FakeCgroup& operator=(const FakeCgroup&) = delete;

    std::string Root() const { return root_.string(); }

private:
    std::filesystem::path root_;
};

}  // namespace pidlimits
