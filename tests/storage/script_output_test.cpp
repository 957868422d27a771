// A script's output and the window's exports: FIFOs and devices written
// through without a lock, those another user planted refused, no rewrite in
// place, and every failure named with the file as given and the system's
// reason.
#include "child_process.h"
#include "file_handle.h"
#include "scratch_directory.h"

#include <pidstorage/atomic_file.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <stdexcept>

namespace pidstorage::test {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

std::string SaveError(const std::string& name, const std::string& bytes, SaveRules rules) {
    try {
        SaveFileAtomically(name, bytes, rules);
    } catch (const EFileError& e) {
        return e.what();
    }
    return "";
}

using ScriptOutputTest = ScratchDirectoryTest;

TEST_F(ScriptOutputTest, DeviceIsWrittenThroughWhileAnotherHoldsItsLock) {
    // Another run writing /dev/null at the same moment.
    FileHandle other(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(other.Get(), LOCK_EX | LOCK_NB), 0);
    for (const SaveRules rules : {kScriptOutput, kWindowExport}) EXPECT_EQ(SaveError("/dev/null", "table", rules), "");
}

// A FIFO, device or file under the output's name in "shared", a FIFO readied
// with a reader so that a wrong save could not hang.
enum class Node { Fifo, Device, File };

struct SpecialCase {
    const char* name;
    Node node;
    mode_t sharedMode;
    uid_t owner;      // of the FIFO or device; the save runs as root
    SaveRules rules;  // a script's output, or the window's export
    bool refused;
};

class PlantedNodeTest : public ScratchDirectoryTest, public ::testing::WithParamInterface<SpecialCase> {};

TEST_P(PlantedNodeTest, IsRefusedAsAPlantedLinkIs) {
    const auto& param = GetParam();
    ASSERT_EQ(::geteuid(), 0u) << "nodes of other users need root to lay out";
    fs::create_directory("shared");
    ASSERT_EQ(::chmod("shared", param.sharedMode), 0);
    const char* name = "shared/out.csv";
    switch (param.node) {
        case Node::Fifo:
            ASSERT_EQ(::mkfifo(name, 0666), 0);
            break;
        case Node::Device:
            ASSERT_EQ(::mknod(name, S_IFCHR | 0666, ::makedev(1, 3)), 0);
            break;
        case Node::File:
            WriteFile(name, "planted");
            break;
    }
    ASSERT_EQ(::chown(name, param.owner, param.owner), 0);
    FileHandle reader;
    if (param.node == Node::Fifo) reader = FileHandle(::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC));

    const std::string error = SaveError(name, "rows", param.rules);

    EXPECT_EQ(error, param.refused ? FileMessage("Cannot create file", name, EACCES) : "");
    if (param.node == Node::File) {
        // Refused, the planter's file stays as it was; replaced, ours.
        EXPECT_EQ(ReadFile(name), param.refused ? "planted" : "rows");
        struct stat status {};
        ASSERT_EQ(::stat(name, &status), 0);
        EXPECT_EQ(status.st_uid, param.owner);
    }
    if (param.node == Node::Fifo) {
        char got[8] = {};
        const ssize_t length = ::read(reader.Get(), got, sizeof got);
        EXPECT_EQ(std::string(got, static_cast<std::size_t>(std::max<ssize_t>(length, 0))),
                  param.refused ? "" : "rows");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Nodes, PlantedNodeTest,
    ::testing::Values(
        SpecialCase{"AnotherUsersFifoInStickySharedDirectory", Node::Fifo, 01777, kNobody, kScriptOutput, true},
        SpecialCase{"AnotherUsersDeviceInStickySharedDirectory", Node::Device, 01777, kNobody, kScriptOutput, true},
        SpecialCase{"AnotherUsersFifoForTheWindow", Node::Fifo, 01777, kNobody, kWindowExport, true},
        SpecialCase{"AnotherUsersFifoInGroupSharedDirectory", Node::Fifo, 03770, kNobody, kScriptOutput, true},
        SpecialCase{"AnotherUsersFifoInGroupSharedDirectoryForTheWindow", Node::Fifo, 03770, kNobody, kWindowExport,
                    true},
        SpecialCase{"AnotherUsersDeviceInGroupWritableStickyDirectory", Node::Device, 01775, kNobody, kScriptOutput,
                    true},
        SpecialCase{"AnotherUsersFifoInStickyDirectoryOnlyItsOwnerWrites", Node::Fifo, 01755, kNobody, kScriptOutput,
                    false},
        SpecialCase{"OwnFifoInStickySharedDirectory", Node::Fifo, 01777, 0, kScriptOutput, false},
        SpecialCase{"AnotherUsersFifoInPrivateDirectory", Node::Fifo, 0755, kNobody, kScriptOutput, false},
        // Replaced, root's output would be the planter's to read and change.
        SpecialCase{"AnotherUsersFileInStickySharedDirectory", Node::File, 01777, kNobody, kScriptOutput, true},
        SpecialCase{"AnotherUsersFileInGroupSharedDirectoryForTheWindow", Node::File, 03770, kNobody, kWindowExport,
                    true},
        SpecialCase{"AnotherUsersFileInPrivateDirectory", Node::File, 0755, kNobody, kScriptOutput, false},
        SpecialCase{"OwnFileInStickySharedDirectory", Node::File, 01777, 0, kScriptOutput, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A writable file in a folder that takes no new file: a script's output and
// the window's exports are not rewritten in place, the parameter files are.
struct ReadOnlyFolderCase {
    const char* name;
    SaveRules rules;
    bool replaced;
};

class ReadOnlyFolderTest : public ScratchDirectoryTest, public ::testing::WithParamInterface<ReadOnlyFolderCase> {};

TEST_P(ReadOnlyFolderTest, SaysSoAndLeavesTheOldFileWhole) {
    const auto& param = GetParam();
    WriteFile("out.csv", "old rows");
    ASSERT_EQ(::chmod("out.csv", 0666), 0);
    ASSERT_EQ(::chmod(".", 0555), 0);
    const SaveRules rules = param.rules;
    const auto result = RunInChild(BecomeUnprivilegedUser, [rules] { SaveFileAtomically("out.csv", "new", rules); });
    ASSERT_EQ(::chmod(".", 0755), 0);

    if (param.replaced) {
        EXPECT_EQ(result.ExitCode, 0) << result.Message;
    } else {
        EXPECT_EQ(result.ExitCode, 1);
        EXPECT_EQ(result.Message, "Cannot replace file \"" + (fs::current_path() / "out.csv").string() +
                                      "\" atomically. Permission denied in its folder; the old file is left as it was");
    }
    EXPECT_EQ(ReadFile("out.csv"), param.replaced ? "new" : "old rows");
}

INSTANTIATE_TEST_SUITE_P(Rules, ReadOnlyFolderTest,
                         ::testing::Values(ReadOnlyFolderCase{"ScriptOutput", kScriptOutput, false},
                                           ReadOnlyFolderCase{"WindowExport", kWindowExport, false},
                                           ReadOnlyFolderCase{"ParameterFile", kParameterFile, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The window never waits: a FIFO nobody reads fails its export or save at
// once, and gets nothing.
struct NoReaderCase {
    const char* name;
    SaveRules rules;
};

class NoReaderTest : public ScratchDirectoryTest, public ::testing::WithParamInterface<NoReaderCase> {};

TEST_P(NoReaderTest, FailsAtOnce) {
    ASSERT_EQ(::mkfifo("out.csv", 0666), 0);
    ::alarm(30);  // a save that waited would hang the test; this ends it
    EXPECT_EQ(SaveError("out.csv", "rows", GetParam().rules), FileMessage("Cannot create file", "out.csv", ENXIO));
    ::alarm(0);
    struct stat status {};
    ASSERT_EQ(::lstat("out.csv", &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

INSTANTIATE_TEST_SUITE_P(Rules, NoReaderTest,
                         ::testing::Values(NoReaderCase{"WindowExport", kWindowExport},
                                           NoReaderCase{"ParameterFile", kParameterFile}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptOutputTest, MessagesNameTheFileAsGivenWithTheReason) {
    const std::string absolute = (Scratch() / "missing" / "out.csv").string();
    EXPECT_EQ(SaveError(absolute, "x", kScriptOutput),
              "Cannot create file \"" + absolute + "\". No such file or directory");

    const auto result = RunInChild(
        [] {
            const rlimit limit{4096, 4096};
            ::signal(SIGXFSZ, SIG_IGN);
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("setrlimit failed");
        },
        [] { SaveFileAtomically("out.csv", std::string(3 * 4096, 'r'), kScriptOutput); });
    EXPECT_EQ(result.Message, FileMessage("Stream write error in file", "out.csv", EFBIG));
    EXPECT_EQ(DirectoryEntries("."), std::vector<std::string>{});
}

}  // namespace
}  // namespace pidstorage::test
