#include "scratch_directory.h"

#include <fstream>
#include <sstream>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace pidstorage::test {

namespace fs = std::filesystem;

void ScratchDirectoryTest::SetUp() {
    previous_ = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "pidstorage-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
    scratch_ = pattern;
    fs::current_path(scratch_);
}

void ScratchDirectoryTest::TearDown() {
    fs::current_path(previous_);
    if (scratch_.empty()) return;
    // Tests lock directories (the scratch one too) against writing; open them
    // again so that an unprivileged run can clean up too.
    std::error_code ignored;
    fs::permissions(scratch_, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (auto it = fs::recursive_directory_iterator(scratch_, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored)) {
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(scratch_, ignored);
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.flush()) << path;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> DirectoryEntries(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string Reason(int errnum) {
    std::string reason = std::strerror(errnum);
    while (!reason.empty() && (reason.back() == '.' || reason.back() == ' ')) reason.pop_back();
    return reason;
}

std::string FileMessage(const std::string& what, const std::string& name, int errnum) {
    return FileMessage(what, name, Reason(errnum));
}

std::string FileMessage(const std::string& what, const std::string& name, const std::string& reason) {
    return what + " \"" + (fs::current_path() / name).string() + "\". " + reason;
}

}  // namespace pidstorage::test
