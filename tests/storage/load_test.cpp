#include "child_process.h"
#include "memo_double.h"
#include "scratch_directory.h"

#include <pidstorage/parameter_files.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <functional>

namespace pidstorage::test {
namespace {

namespace fs = std::filesystem;

const std::array<std::string, 3> kFiles = {"memo1.txt", "memo3.txt", "memo5.txt"};

// ---- Loading and saving back -------------------------------------------

struct RoundTripCase {
    const char* name;
    std::string bytes;  // as another program left the file
    std::string text;   // what the box shows, and what saving writes
};

class RoundTripTest : public ScratchDirectoryTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(RoundTripTest, LoadsNormalisedAndSavesTheBoxTextByteForByte) {
    // Each file its own contents, so that a box filled from the wrong file shows.
    WriteFile("memo1.txt", GetParam().bytes);
    WriteFile("memo3.txt", "3:" + GetParam().bytes);
    WriteFile("memo5.txt", "5:" + GetParam().bytes);
    StringMemo memo1, memo3, memo5;
    LoadParameterFiles(memo1, memo3, memo5);
    EXPECT_EQ(memo1.Text(), GetParam().text);
    EXPECT_EQ(memo3.Text(), "3:" + GetParam().text);
    EXPECT_EQ(memo5.Text(), "5:" + GetParam().text);

    SaveParameterFiles(memo1, memo3, memo5);
    EXPECT_EQ(ReadFile("memo1.txt"), GetParam().text);
    EXPECT_EQ(ReadFile("memo3.txt"), "3:" + GetParam().text);
    EXPECT_EQ(ReadFile("memo5.txt"), "5:" + GetParam().text);

    StringMemo again1, again3, again5;
    LoadParameterFiles(again1, again3, again5);
    EXPECT_EQ(again1.Text(), memo1.Text());
}

INSTANTIATE_TEST_SUITE_P(Files, RoundTripTest,
                         ::testing::Values(RoundTripCase{"CrLfUnchanged", "0,5\r\n2\r\n-1e3", "0,5\r\n2\r\n-1e3"},
                                           RoundTripCase{"LfOnly", "1\n2\n3", "1\r\n2\r\n3"},
                                           RoundTripCase{"CrOnly", "1\r2\r3", "1\r\n2\r\n3"},
                                           RoundTripCase{"LfCrGivesTwoBreaks", "1\n\r2", "1\r\n\r\n2"},
                                           RoundTripCase{"StopsAtNul", std::string("1\r\n2\0\r\n3", 8), "1\r\n2"},
                                           RoundTripCase{"Utf8BomKept",
                                                         "\xEF\xBB\xBF"
                                                         "1\r\n2",
                                                         "\xEF\xBB\xBF"
                                                         "1\r\n2"},
                                           RoundTripCase{"NotUtf8BackByteForByte", "0,5\r\n\xE9t\xE9\r\n\xFF\xFE\x80",
                                                         "0,5\r\n\xE9t\xE9\r\n\xFF\xFE\x80"},
                                           RoundTripCase{"Empty", "", ""},
                                           RoundTripCase{"EndsInBreak", "1\r\n2\n", "1\r\n2\r\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Files that cannot be opened ----------------------------------------

struct OpenFailureCase {
    const char* name;
    int failing;  // index into kFiles
    std::string reason;
    // Puts the faulty thing in place of the file; returns a descriptor to
    // close afterwards, or -1.
    std::function<int(const std::string&)> spoil;
};

class OpenFailureTest : public ScratchDirectoryTest, public ::testing::WithParamInterface<OpenFailureCase> {};

TEST_P(OpenFailureTest, StopsAtTheFirstFailureAndLeavesTheLaterBoxesAlone) {
    const auto& param = GetParam();
    for (const auto& file : kFiles) WriteFile(file, "from " + file);
    const int held = param.spoil(kFiles[param.failing]);

    std::array<StringMemo, 3> memos{StringMemo("before"), StringMemo("before"), StringMemo("before")};
    try {
        LoadParameterFiles(memos[0], memos[1], memos[2]);
        ADD_FAILURE() << "no error";
    } catch (const EFileError& e) {
        EXPECT_EQ(e.what(), FileMessage("Cannot open file", kFiles[param.failing], param.reason));
    }
    if (held >= 0) ::close(held);

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(kFiles[i]);
        EXPECT_EQ(memos[i].Touched(), i < param.failing);
        EXPECT_EQ(memos[i].Text(), i < param.failing ? "from " + kFiles[i] : "before");
    }
}

int Remove(const std::string& file) {
    fs::remove(file);
    return -1;
}

int MakeDirectory(const std::string& file) {
    fs::remove(file);
    fs::create_directory(file);
    return -1;
}

int LockForWriting(const std::string& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    ::flock(fd, LOCK_EX);
    return fd;
}

int MakeLinkLoop(const std::string& file) {
    fs::remove(file);
    fs::create_symlink(file, file);
    return -1;
}

// With a writer that has written and holds it open: what it holds is no file.
int MakeFifo(const std::string& file) {
    fs::remove(file);
    ::mkfifo(file.c_str(), 0666);
    const int reader = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int writer = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (::write(writer, "1\n2", 3) != 3) ADD_FAILURE() << "the writer could not write";
    ::close(reader);
    return writer;
}

// A device that gives NUL bytes for ever.
int LinkToDevZero(const std::string& file) {
    fs::remove(file);
    fs::create_symlink("/dev/zero", file);
    return -1;
}

int MakeSocket(const std::string& file) {
    fs::remove(file);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    file.copy(address.sun_path, sizeof address.sun_path - 1);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) ADD_FAILURE() << "bind failed";
    return fd;
}

INSTANTIATE_TEST_SUITE_P(
    Files, OpenFailureTest,
    ::testing::Values(OpenFailureCase{"Memo1Missing", 0, Reason(ENOENT), Remove},
                      OpenFailureCase{"Memo3Missing", 1, Reason(ENOENT), Remove},
                      OpenFailureCase{"Memo5Missing", 2, Reason(ENOENT), Remove},
                      OpenFailureCase{"Memo1IsADirectory", 0, Reason(EISDIR), MakeDirectory},
                      OpenFailureCase{"Memo3LockedByAWriter", 1, "Another program holds a lock on it", LockForWriting},
                      OpenFailureCase{"Memo5LinkLoop", 2, Reason(ELOOP), MakeLinkLoop},
                      OpenFailureCase{"Memo1IsAFifoAWriterHolds", 0, "It is a FIFO (a named pipe), not a regular file",
                                      MakeFifo},
                      OpenFailureCase{"Memo3IsADevice", 1, "It is a device, not a regular file", LinkToDevZero},
                      OpenFailureCase{"Memo5IsASocket", 2, "It is a socket, not a regular file", MakeSocket}),
    [](const auto& info) { return std::string(info.param.name); });

using LoadTest = ScratchDirectoryTest;

TEST_F(LoadTest, AFileTheUserMayNotReadCannotBeOpened) {
    ASSERT_EQ(::chmod(".", 0755), 0);
    for (const auto& file : kFiles) WriteFile(file, "x");
    ASSERT_EQ(::chmod("memo3.txt", 0200), 0);
    // Root reads anything, so the load runs as an ordinary user.
    const auto result = RunInChild(BecomeUnprivilegedUser, [] {
        StringMemo memo1, memo3, memo5;
        LoadParameterFiles(memo1, memo3, memo5);
    });
    EXPECT_EQ(result.ExitCode, 1) << result.Message;
    EXPECT_EQ(result.Message, FileMessage("Cannot open file", "memo3.txt", EACCES));
}

// ---- Capacity ------------------------------------------------------------

struct CapacityCase {
    const char* name;
    std::string head;
    char fill;
    std::size_t fillCount;   // bytes of fill after head
    std::size_t loadedSize;  // 0: too large
};

class CapacityTest : public ScratchDirectoryTest, public ::testing::WithParamInterface<CapacityCase> {};

TEST_P(CapacityTest, RefusesANormalisedTextAboveCapacityBeforeTheBoxSeesIt) {
    WriteFile("memo1.txt", GetParam().head + std::string(GetParam().fillCount, GetParam().fill));
    WriteFile("memo3.txt", "3");
    WriteFile("memo5.txt", "5");
    StringMemo memo1, memo3, memo5;
    if (GetParam().loadedSize > 0) {
        LoadParameterFiles(memo1, memo3, memo5);
        EXPECT_EQ(memo1.Text().size(), GetParam().loadedSize);
        EXPECT_EQ(memo5.Text(), "5");
        return;
    }
    try {
        LoadParameterFiles(memo1, memo3, memo5);
        ADD_FAILURE() << "no error";
    } catch (const EFileError& e) {
        EXPECT_EQ(e.what(), "Text exceeds memo capacity: file \"" + (fs::current_path() / "memo1.txt").string() +
                                "\" holds more than the 256 KiB a value box takes");
    }
    EXPECT_FALSE(memo1.Touched());
    EXPECT_FALSE(memo3.Touched());
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, CapacityTest,
    ::testing::Values(CapacityCase{"Full", "", 'a', kMemoCapacity, kMemoCapacity},
                      CapacityCase{"OneByteOver", "", 'a', kMemoCapacity + 1, 0},
                      CapacityCase{"FullAfterNormalising", "", '\n', kMemoCapacity / 2, kMemoCapacity},
                      CapacityCase{"OverAfterNormalising", "", '\n', kMemoCapacity / 2 + 1, 0},
                      CapacityCase{"HugeTailAfterNul", std::string("x\0", 2), 'a', kMemoCapacity + 10, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pidstorage::test
