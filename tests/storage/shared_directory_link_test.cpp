#include "child_process.h"
#include "file_handle.h"
#include "scratch_directory.h"

#include <pidstorage/atomic_file.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>

namespace pidstorage::test {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kRoot = 0;
constexpr uid_t kNobody = 65534;

// Where on the way to victim/memo.txt the link in the folder "shared" sits.
enum class Hop {
    Last,            // shared/memo1.txt -> victim/memo.txt
    SecondHop,       // memo1.txt -> shared/link -> victim/memo.txt
    Folder,          // shared/proj -> victim, the save to shared/proj/memo.txt
    FolderOnTheWay,  // memo1.txt -> shared/proj/memo.txt, shared/proj -> victim
};

// A link to what a save through it would overwrite: the file victim/memo.txt,
// or a FIFO of that name that a reader waits on. Lays out files as root; the
// save itself runs as root or as uid 65534.
struct SharedLinkCase {
    const char* name;
    mode_t sharedMode;
    uid_t sharedOwner;
    uid_t linkOwner;
    bool savedByNobody;
    Hop hop;
    bool fifo;
    bool followed;
};

class SharedDirectoryLinkTest : public ScratchDirectoryTest, public ::testing::WithParamInterface<SharedLinkCase> {};

TEST_P(SharedDirectoryLinkTest, FollowsALinkOnlyWhereTheKernelsProtectionWould) {
    const auto& param = GetParam();
    ASSERT_EQ(::geteuid(), 0u) << "links of other users need root to lay out";
    ASSERT_EQ(::chmod(".", 0755), 0);
    fs::create_directory("victim");
    ASSERT_EQ(::chmod("victim", 0777), 0);
    FileHandle reader;
    if (param.fifo) {
        ASSERT_EQ(::mkfifo("victim/memo.txt", 0666), 0);
        reader = FileHandle(::open("victim/memo.txt", O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    } else {
        WriteFile("victim/memo.txt", "old");
    }
    ASSERT_EQ(::chmod("victim/memo.txt", 0666), 0);

    fs::create_directory("shared");
    const bool folderLink = param.hop == Hop::Folder || param.hop == Hop::FolderOnTheWay;
    const std::string link = folderLink                    ? "shared/proj"
                             : param.hop == Hop::SecondHop ? "shared/link"
                                                           : "shared/memo1.txt";
    fs::create_symlink(fs::absolute(folderLink ? "victim" : "victim/memo.txt"), link);
    ASSERT_EQ(::lchown(link.c_str(), param.linkOwner, param.linkOwner), 0);
    ASSERT_EQ(::chown("shared", param.sharedOwner, param.sharedOwner), 0);
    ASSERT_EQ(::chmod("shared", param.sharedMode), 0);
    std::string name = link;
    if (param.hop == Hop::Folder) name = "shared/proj/memo.txt";
    if (param.hop == Hop::SecondHop || param.hop == Hop::FolderOnTheWay) {
        name = "memo1.txt";
        fs::create_symlink(param.hop == Hop::SecondHop ? "shared/link" : "shared/proj/memo.txt", name);
    }

    const auto result = RunInChild(
        param.savedByNobody ? BecomeUnprivilegedUser : [] {},
        [&name] { SaveFileAtomically(name, "new", kScriptOutput); });

    if (param.followed) {
        EXPECT_EQ(result.ExitCode, 0) << result.Message;
    } else {
        EXPECT_EQ(result.ExitCode, 1);
        EXPECT_EQ(result.Message, FileMessage("Cannot create file", name, EACCES));
    }
    if (param.fifo) {
        char got[8] = {};
        const ssize_t length = ::read(reader.Get(), got, sizeof got);
        EXPECT_EQ(std::string(got, static_cast<std::size_t>(std::max<ssize_t>(length, 0))),
                  param.followed ? "new" : "");
    } else {
        EXPECT_EQ(ReadFile("victim/memo.txt"), param.followed ? "new" : "old");
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(DirectoryEntries("victim"), std::vector<std::string>{"memo.txt"});
}

INSTANTIATE_TEST_SUITE_P(
    Links, SharedDirectoryLinkTest,
    ::testing::Values(
        SharedLinkCase{"AnotherUsersInStickySharedDirectory", 01777, kRoot, kNobody, false, Hop::Last, false, false},
        SharedLinkCase{"TheDirectoryOwnersInStickySharedDirectory", 01777, kNobody, kNobody, false, Hop::Last, false,
                       true},
        SharedLinkCase{"AnotherUsersInSharedDirectoryWithoutStickyBit", 0777, kRoot, kNobody, false, Hop::Last, false,
                       true},
        SharedLinkCase{"AnotherUsersInStickyGroupWritableDirectory", 01775, kRoot, kNobody, false, Hop::Last, false,
                       false},
        SharedLinkCase{"AnotherUsersInGroupSharedDirectory", 03770, kRoot, kNobody, false, Hop::Last, false, false},
        SharedLinkCase{"AnotherUsersInStickyDirectoryOnlyItsOwnerWrites", 01755, kRoot, kNobody, false, Hop::Last,
                       false, true},
        SharedLinkCase{"TheSavingUsersOwnInStickySharedDirectory", 01777, kRoot, kNobody, true, Hop::Last, false, true},
        SharedLinkCase{"AnotherUsersAsSecondHop", 01777, kRoot, kNobody, false, Hop::SecondHop, false, false},
        SharedLinkCase{"TheSavingUsersOwnAsSecondHop", 01777, kRoot, kNobody, true, Hop::SecondHop, false, true},
        SharedLinkCase{"AnotherUsersFolderLink", 01777, kRoot, kNobody, false, Hop::Folder, false, false},
        SharedLinkCase{"AnotherUsersFolderLinkInGroupSharedDirectory", 03770, kRoot, kNobody, false, Hop::Folder, false,
                       false},
        SharedLinkCase{"AnotherUsersFolderLinkToAFifo", 01777, kRoot, kNobody, false, Hop::Folder, true, false},
        SharedLinkCase{"AnotherUsersFolderLinkOnTheWay", 01777, kRoot, kNobody, false, Hop::FolderOnTheWay, false,
                       false},
        SharedLinkCase{"TheSavingUsersOwnFolderLink", 01777, kRoot, kNobody, true, Hop::Folder, false, true},
        SharedLinkCase{"TheSavingUsersOwnFolderLinkToAFifo", 01777, kRoot, kNobody, true, Hop::Folder, true, true},
        SharedLinkCase{"AnotherUsersFolderLinkInPrivateDirectory", 0755, kRoot, kNobody, false, Hop::Folder, false,
                       true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pidstorage::test
