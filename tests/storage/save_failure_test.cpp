#include "child_process.h"
#include "memo_double.h"
#include "scratch_directory.h"

#include <pidstorage/parameter_files.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>

namespace pidstorage::test {
namespace {

namespace fs = std::filesystem;

// Everything a save could have changed about path: type, mode, owner, link
// target, contents.
std::string Snapshot(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return "absent";
    std::string description = std::to_string(status.st_mode) + ' ' + std::to_string(status.st_uid) + ' ';
    if (S_ISLNK(status.st_mode)) return description + "-> " + fs::read_symlink(path).string();
    if (S_ISREG(status.st_mode)) return description + ReadFile(path);
    return description;
}

void SaveNewTexts() { SaveParameterFiles(StringMemo("new 1"), StringMemo("new 3"), StringMemo("new 5")); }

// ---- memo3.txt cannot be created: memo1 is saved, memo3 and memo5 stay ---

struct CreateFailureCase {
    const char* name;
    std::function<int()> spoilMemo3;  // returns a descriptor to close afterwards, or -1
    std::string reason;
    bool unprivileged;  // as an ordinary user: root would write anyway
};

class CreateFailureTest : public ScratchDirectoryTest, public ::testing::WithParamInterface<CreateFailureCase> {};

TEST_P(CreateFailureTest, StopsAfterMemo1AndLeavesTheLaterFilesAsTheyWere) {
    const auto& param = GetParam();
    // Open to all, as a shared directory would be.
    ASSERT_EQ(::chmod(".", 0777), 0);
    for (const char* file : {"memo1.txt", "memo3.txt", "memo5.txt"}) {
        WriteFile(file, std::string("old ") + file);
        ASSERT_EQ(::chmod(file, 0666), 0);
    }
    const int held = param.spoilMemo3();
    const auto entries = DirectoryEntries(".");
    const std::string memo3 = Snapshot("memo3.txt"), memo5 = Snapshot("memo5.txt");

    const auto result = RunInChild(
        param.unprivileged ? BecomeUnprivilegedUser : [] {}, SaveNewTexts);
    if (held >= 0) ::close(held);

    EXPECT_EQ(result.ExitCode, 1) << result.Message;
    EXPECT_EQ(result.Message, FileMessage("Cannot create file", "memo3.txt", param.reason));
    EXPECT_EQ(ReadFile("memo1.txt"), "new 1");
    EXPECT_EQ(Snapshot("memo3.txt"), memo3);
    EXPECT_EQ(Snapshot("memo5.txt"), memo5);
    EXPECT_EQ(DirectoryEntries("."), entries);
}

int ReadOnly() {
    ::chmod("memo3.txt", 0444);
    return -1;
}

int NoAccess() {
    ::chmod("memo3.txt", 0);
    return -1;
}

int LinkIntoAClosedDirectory() {
    fs::remove("memo3.txt");
    fs::create_directory("closed");
    ::chmod("closed", 0555);
    fs::create_symlink("closed/memo3.txt", "memo3.txt");
    return -1;
}

int Directory() {
    fs::remove("memo3.txt");
    fs::create_directory("memo3.txt");
    return -1;
}

int LinkLoop() {
    fs::remove("memo3.txt");
    fs::create_symlink("memo3.txt", "memo3.txt");
    return -1;
}

int LinkIntoAMissingDirectory() {
    fs::remove("memo3.txt");
    fs::create_symlink("missing/memo3.txt", "memo3.txt");
    return -1;
}

int LockedByAnotherWriter() {
    const int fd = ::open("memo3.txt", O_RDONLY | O_CLOEXEC);
    ::flock(fd, LOCK_EX);
    return fd;
}

INSTANTIATE_TEST_SUITE_P(
    Targets, CreateFailureTest,
    ::testing::Values(CreateFailureCase{"ReadOnly", ReadOnly, Reason(EACCES), true},
                      CreateFailureCase{"NoAccess", NoAccess, Reason(EACCES), true},
                      CreateFailureCase{"LinkIntoAClosedDirectory", LinkIntoAClosedDirectory, Reason(EACCES), true},
                      CreateFailureCase{"Directory", Directory, Reason(EISDIR), false},
                      CreateFailureCase{"LinkLoop", LinkLoop, Reason(ELOOP), false},
                      CreateFailureCase{"LinkIntoAMissingDirectory", LinkIntoAMissingDirectory, Reason(ENOENT), false},
                      CreateFailureCase{"LockedByAnotherWriter", LockedByAnotherWriter,
                                        "Another program holds a lock on it", false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- A write that fails half way ------------------------------------------

constexpr rlim_t kFileSizeLimit = 4096;

struct HalfWayCase {
    const char* name;
    int failing;  // 0, 1, 2: which box holds the text that does not fit
};

class HalfWayWriteTest : public ScratchDirectoryTest, public ::testing::WithParamInterface<HalfWayCase> {};

TEST_P(HalfWayWriteTest, KeepsTheOldFileWholeAndLeavesNoTemporaryFile) {
    const char* files[] = {"memo1.txt", "memo3.txt", "memo5.txt"};
    for (const char* file : files) WriteFile(file, std::string("old ") + file);
    const int failing = GetParam().failing;
    const auto result = RunInChild(
        [] {
            // The file system's answer to a full disk or a spent quota: the
            // write stops short and then fails with EFBIG.
            const rlimit limit{kFileSizeLimit, kFileSizeLimit};
            ::signal(SIGXFSZ, SIG_IGN);
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("setrlimit failed");
        },
        [failing] {
            std::string texts[3] = {"new 1", "new 3", "new 5"};
            texts[failing] = std::string(3 * kFileSizeLimit, '7');
            SaveParameterFiles(StringMemo(texts[0]), StringMemo(texts[1]), StringMemo(texts[2]));
        });

    EXPECT_EQ(result.ExitCode, 1) << result.Message;
    EXPECT_EQ(result.Message, FileMessage("Stream write error in file", files[failing], EFBIG));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ReadFile(files[i]),
                  i < failing ? "new " + std::to_string(2 * i + 1) : std::string("old ") + files[i]);
    EXPECT_EQ(DirectoryEntries("."), (std::vector<std::string>{"memo1.txt", "memo3.txt", "memo5.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Boxes, HalfWayWriteTest,
                         ::testing::Values(HalfWayCase{"Memo1", 0}, HalfWayCase{"Memo3", 1}, HalfWayCase{"Memo5", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pidstorage::test
