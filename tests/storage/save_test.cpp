#include "child_process.h"
#include "memo_double.h"
#include "scratch_directory.h"

#include <pidstorage/atomic_file.h>
#include <pidstorage/parameter_files.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace pidstorage::test {
namespace {

namespace fs = std::filesystem;

using SaveTest = ScratchDirectoryTest;

TEST_F(SaveTest, WritesEachBoxTextExactlyAndReplacesLongerOldFiles) {
    WriteFile("memo5.txt", "an old and much longer text\r\n");
    const StringMemo memo1("1\r\n2"), memo3(""), memo5("lone\nbreaks\rkept\r\n");
    SaveParameterFiles(memo1, memo3, memo5);
    EXPECT_EQ(ReadFile("memo1.txt"), "1\r\n2");
    EXPECT_EQ(ReadFile("memo3.txt"), "");
    EXPECT_EQ(ReadFile("memo5.txt"), "lone\nbreaks\rkept\r\n");
    EXPECT_EQ(DirectoryEntries("."), (std::vector<std::string>{"memo1.txt", "memo3.txt", "memo5.txt"}));
}

TEST_F(SaveTest, SavingTwiceGivesTheSameBytes) {
    const StringMemo memo1("0,1\r\n0,2"),
        memo3(
            "\xEF\xBB\xBF"
            "3"),
        memo5("\xE9\r\n");
    SaveParameterFiles(memo1, memo3, memo5);
    const std::string first[] = {ReadFile("memo1.txt"), ReadFile("memo3.txt"), ReadFile("memo5.txt")};
    SaveParameterFiles(memo1, memo3, memo5);
    EXPECT_EQ(ReadFile("memo1.txt"), first[0]);
    EXPECT_EQ(ReadFile("memo3.txt"), first[1]);
    EXPECT_EQ(ReadFile("memo5.txt"), first[2]);
    EXPECT_EQ(DirectoryEntries("."), (std::vector<std::string>{"memo1.txt", "memo3.txt", "memo5.txt"}));
}

// ---- A parameter file that is a symbolic link stays one -------------------

struct LinkCase {
    const char* name;
    std::function<void()> arrange;  // makes memo1.txt a link ending at "real/memo.txt"
};

class LinkTest : public ScratchDirectoryTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(LinkTest, WritesWhereTheLinkPointsAndKeepsTheLink) {
    fs::create_directory("real");
    GetParam().arrange();
    const std::string link = fs::read_symlink("memo1.txt").string();
    auto entries = DirectoryEntries("real");
    if (!fs::exists("real/memo.txt")) entries.insert(entries.begin(), "memo.txt");

    SaveParameterFiles(StringMemo("new 1"), StringMemo("3"), StringMemo("5"));

    EXPECT_TRUE(fs::is_symlink("memo1.txt"));
    EXPECT_EQ(fs::read_symlink("memo1.txt").string(), link);
    EXPECT_EQ(ReadFile("real/memo.txt"), "new 1");
    EXPECT_EQ(DirectoryEntries("real"), entries);
}

INSTANTIATE_TEST_SUITE_P(Links, LinkTest,
                         ::testing::Values(LinkCase{"Relative",
                                                    [] {
                                                        WriteFile("real/memo.txt", "old");
                                                        fs::create_symlink("real/memo.txt", "memo1.txt");
                                                    }},
                                           LinkCase{"Absolute",
                                                    [] {
                                                        WriteFile("real/memo.txt", "old");
                                                        fs::create_symlink(fs::absolute("real/memo.txt"), "memo1.txt");
                                                    }},
                                           LinkCase{"Chain",
                                                    [] {
                                                        WriteFile("real/memo.txt", "old");
                                                        fs::create_symlink("memo.txt", "real/link");
                                                        fs::create_symlink("real/link", "memo1.txt");
                                                    }},
                                           LinkCase{"DanglingGetsItsTargetCreated",
                                                    [] { fs::create_symlink("real/memo.txt", "memo1.txt"); }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveTest, AFifoInTheFilesPlaceIsWrittenThroughNotReplaced) {
    // Stands for any device a link may name (/dev/null, a terminal): a
    // rename would put a plain file in its place.
    ASSERT_EQ(::mkfifo("pipe", 0666), 0);
    fs::create_symlink("pipe", "memo1.txt");
    const int reader = ::open("pipe", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);

    SaveParameterFiles(StringMemo("1\r\n2"), StringMemo("3"), StringMemo("5"));

    char buffer[16];
    const ssize_t got = ::read(reader, buffer, sizeof buffer);
    ::close(reader);
    EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0), "1\r\n2");
    EXPECT_TRUE(fs::is_fifo("pipe"));
    EXPECT_EQ(fs::read_symlink("memo1.txt"), "pipe");
    EXPECT_EQ(ReadFile("memo3.txt"), "3");
}

// ---- Permissions and owner -------------------------------------------------

struct ModeCase {
    const char* name;
    mode_t umask;
    int oldMode;  // -1: no old file
    mode_t mode;
};

class ModeTest : public ScratchDirectoryTest, public ::testing::WithParamInterface<ModeCase> {
protected:
    void TearDown() override {
        ::umask(saved_);
        ScratchDirectoryTest::TearDown();
    }
    mode_t saved_ = ::umask(022);
};

// Whatever the mode, the owner may read and write a saved file: it must load
// at the next start.
TEST_P(ModeTest, NewFilesFollowTheUmaskAndOldFilesKeepTheirModeWithTheOwnersReading) {
    ::umask(GetParam().umask);
    if (GetParam().oldMode >= 0) {
        WriteFile("memo1.txt", "old");
        ASSERT_EQ(::chmod("memo1.txt", static_cast<mode_t>(GetParam().oldMode)), 0);
    }
    SaveParameterFiles(StringMemo("1"), StringMemo("3"), StringMemo("5"));
    struct stat status {};
    ASSERT_EQ(::stat("memo1.txt", &status), 0);
    EXPECT_EQ(status.st_mode & 07777, GetParam().mode);
    EXPECT_EQ(ReadFile("memo1.txt"), "1");
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ModeTest,
    ::testing::Values(ModeCase{"NewUnderUmask022", 022, -1, 0644}, ModeCase{"NewUnderUmask077", 077, -1, 0600},
                      ModeCase{"NewUnderUmask377", 0377, -1, 0600}, ModeCase{"OldGroupReadable", 022, 0640, 0640},
                      ModeCase{"OldExecutable", 077, 0755, 0755}, ModeCase{"OldOthersOnly", 022, 0604, 0604},
                      ModeCase{"OldWriteOnly", 022, 0200, 0600}, ModeCase{"OldNoAccessForAnyone", 022, 0, 0600},
                      ModeCase{"OldReadableByTheGroupOnly", 022, 0040, 0640}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveTest, KeepsTheOwnerWhenRootSavesAnotherUsersFile) {
    WriteFile("memo1.txt", "old");
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown("memo1.txt", 65534, 65534), 0);
    }
    struct stat before {};
    ASSERT_EQ(::stat("memo1.txt", &before), 0);
    SaveParameterFiles(StringMemo("1"), StringMemo("3"), StringMemo("5"));
    struct stat after {};
    ASSERT_EQ(::stat("memo1.txt", &after), 0);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(ReadFile("memo1.txt"), "1");
}

// Rewritten in place, a file the user may only write gets the owner's
// reading too. As the file's owner, whom the modes bind.
TEST_F(SaveTest, AWriteOnlyFileRewrittenInPlaceBecomesReadable) {
    WriteFile("memo1.txt", "an old text");
    ASSERT_EQ(::chown("memo1.txt", 65534, 65534), 0);
    ASSERT_EQ(::chmod("memo1.txt", 0200), 0);
    ASSERT_EQ(::chmod(".", 0555), 0);
    struct stat before {};
    ASSERT_EQ(::stat("memo1.txt", &before), 0);
    const auto result =
        RunInChild(BecomeUnprivilegedUser, [] { SaveFileAtomically("memo1.txt", "1", kParameterFile); });
    EXPECT_EQ(result.ExitCode, 0) << result.Message;
    struct stat after {};
    ASSERT_EQ(::stat("memo1.txt", &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & 07777, 0600u);
    EXPECT_EQ(ReadFile("memo1.txt"), "1");
}

TEST_F(SaveTest, WritableFilesInADirectoryClosedToTheUserAreStillSaved) {
    for (const char* file : {"memo1.txt", "memo3.txt", "memo5.txt"}) {
        WriteFile(file, "an old text longer than the new one");
        ASSERT_EQ(::chmod(file, 0666), 0);
    }
    ASSERT_EQ(::chmod(".", 0555), 0);
    const auto result = RunInChild(BecomeUnprivilegedUser,
                                   [] { SaveParameterFiles(StringMemo("1"), StringMemo("3"), StringMemo("5")); });
    EXPECT_EQ(result.ExitCode, 0) << result.Message;
    EXPECT_EQ(ReadFile("memo1.txt"), "1");
    EXPECT_EQ(ReadFile("memo3.txt"), "3");
    EXPECT_EQ(ReadFile("memo5.txt"), "5");
}

}  // namespace
}  // namespace pidstorage::test
