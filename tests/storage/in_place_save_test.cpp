#include "child_process.h"
#include "scratch_directory.h"

#include <pidstorage/atomic_file.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <stdexcept>

namespace pidstorage::test {
namespace {

// memo1.txt is writable but its directory is not: the save must rewrite the
// file itself instead of renaming a new one over it.
struct InPlaceCase {
    const char* name;
    std::string old;
    std::string bytes;
    rlim_t fileSizeLimit;  // RLIM_INFINITY, or where writes stop as on a full disk
    bool fails;            // with EFBIG: the disk or quota cannot take the bytes
};

class InPlaceSaveTest : public ScratchDirectoryTest, public ::testing::WithParamInterface<InPlaceCase> {};

TEST_P(InPlaceSaveTest, EndsWithTheNewBytesExactlyOrTheOldFileWhole) {
    const auto& param = GetParam();
    WriteFile("memo1.txt", param.old);
    ASSERT_EQ(::chmod("memo1.txt", 0666), 0);
    ASSERT_EQ(::chmod(".", 0555), 0);
    struct stat before {};
    ASSERT_EQ(::stat("memo1.txt", &before), 0);

    // Root may add to any directory, so the save runs as an ordinary user.
    const rlim_t limit = param.fileSizeLimit;
    const auto result = RunInChild(
        [limit] {
            BecomeUnprivilegedUser();
            const rlimit fileSize{limit, limit};
            ::signal(SIGXFSZ, SIG_IGN);
            if (::setrlimit(RLIMIT_FSIZE, &fileSize) != 0) throw std::runtime_error("setrlimit failed");
        },
        [&param] { SaveFileAtomically("memo1.txt", param.bytes, kParameterFile); });

    if (param.fails) {
        EXPECT_EQ(result.ExitCode, 1);
        EXPECT_EQ(result.Message, FileMessage("Stream write error in file", "memo1.txt", EFBIG));
    } else {
        EXPECT_EQ(result.ExitCode, 0) << result.Message;
    }
    const std::string& expected = param.fails ? param.old : param.bytes;
    const std::string contents = ReadFile("memo1.txt");
    EXPECT_EQ(contents.size(), expected.size());
    EXPECT_TRUE(contents == expected);  // no dump of long texts
    struct stat after {};
    ASSERT_EQ(::stat("memo1.txt", &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(DirectoryEntries("."), std::vector<std::string>{"memo1.txt"});
}

constexpr rlim_t kSmallDisk = 4096;

INSTANTIATE_TEST_SUITE_P(
    Files, InPlaceSaveTest,
    ::testing::Values(InPlaceCase{"Shrinks", "an old text longer than the new one\r\n", "1\r\n2", RLIM_INFINITY, false},
                      InPlaceCase{"Grows", "1", std::string(100 * 1024, 'n'), RLIM_INFINITY, false},
                      InPlaceCase{"Empties", "old", "", RLIM_INFINITY, false},
                      InPlaceCase{"DiskFullKeepsTheOldFileWhole", "old\r\ntext", std::string(3 * kSmallDisk, 'n'),
                                  kSmallDisk, true},
                      InPlaceCase{"DiskFullKeepsALongerOldFileWhole", std::string(kSmallDisk - 100, 'o'),
                                  std::string(kSmallDisk + 100, 'n'), kSmallDisk, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pidstorage::test
