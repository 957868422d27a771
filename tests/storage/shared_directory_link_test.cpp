#include "child_process.h"
#include "scratch_directory.h"

#include <pidstorage/atomic_file.h>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>

namespace pidstorage::test {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kRoot = 0;
constexpr uid_t kNobody = 65534;

// A link in the directory "shared" pointing at victim/memo.txt, the file a
// save through it would overwrite. Lays out files as root; the save itself
// runs as root or as uid 65534.
struct SharedLinkCase {
    const char* name;
    mode_t sharedMode;
    uid_t sharedOwner;
    uid_t linkOwner;
    bool savedByNobody;
    bool linkIsSecondHop;  // memo1.txt -> shared/link -> victim, else shared/memo1.txt -> victim
    bool followed;
};

class SharedDirectoryLinkTest : public ScratchDirectoryTest,
                                public ::testing::WithParamInterface<SharedLinkCase> {};

TEST_P(SharedDirectoryLinkTest, FollowsALinkOnlyWhereTheKernelsProtectionWould)
{
    const auto& param = GetParam();
    ASSERT_EQ(::geteuid(), 0u) << "links of other users need root to lay out";
    ASSERT_EQ(::chmod(".", 0755), 0);
    fs::create_directory("victim");
    ASSERT_EQ(::chmod("victim", 0777), 0);
    WriteFile("victim/memo.txt", "old");
    ASSERT_EQ(::chmod("victim/memo.txt", 0666), 0);

    fs::create_directory("shared");
    const std::string link = param.linkIsSecondHop ? "shared/link" : "shared/memo1.txt";
    fs::create_symlink(fs::absolute("victim/memo.txt"), link);
    ASSERT_EQ(::lchown(link.c_str(), param.linkOwner, param.linkOwner), 0);
    ASSERT_EQ(::chown("shared", param.sharedOwner, param.sharedOwner), 0);
    ASSERT_EQ(::chmod("shared", param.sharedMode), 0);
    const std::string name = param.linkIsSecondHop ? "memo1.txt" : "shared/memo1.txt";
    if (param.linkIsSecondHop)
        fs::create_symlink("shared/link", name);

    const auto result = RunInChild(param.savedByNobody ? BecomeUnprivilegedUser : [] {},
                                   [&name] { SaveFileAtomically(name, "new"); });

    if (param.followed) {
        EXPECT_EQ(result.ExitCode, 0) << result.Message;
    } else {
        EXPECT_EQ(result.ExitCode, 1);
        EXPECT_EQ(result.Message, FileMessage("Cannot create file", name, EACCES));
    }
    EXPECT_EQ(ReadFile("victim/memo.txt"), param.followed ? "new" : "old");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(DirectoryEntries("victim"), std::vector<std::string>{"memo.txt"});
}

INSTANTIATE_TEST_SUITE_P(
    Links, SharedDirectoryLinkTest,
    ::testing::Values(
        SharedLinkCase{"AnotherUsersInStickySharedDirectory", 01777, kRoot, kNobody, false, false, false},
        SharedLinkCase{"TheDirectoryOwnersInStickySharedDirectory", 01777, kNobody, kNobody, false, false, true},
        SharedLinkCase{"AnotherUsersInSharedDirectoryWithoutStickyBit", 0777, kRoot, kNobody, false, false, true},
        SharedLinkCase{"AnotherUsersInStickyDirectoryOthersMayNotWrite", 01775, kRoot, kNobody, false, false, true},
        SharedLinkCase{"TheSavingUsersOwnInStickySharedDirectory", 01777, kRoot, kNobody, true, false, true},
        SharedLinkCase{"AnotherUsersAsSecondHop", 01777, kRoot, kNobody, false, true, false},
        SharedLinkCase{"TheSavingUsersOwnAsSecondHop", 01777, kRoot, kNobody, true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pidstorage::test
