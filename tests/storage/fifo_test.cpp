#include "file_handle.h"
#include "memo_double.h"
#include "scratch_directory.h"

#include <pidstorage/parameter_files.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>

namespace pidstorage::test {
namespace {

// A blocked read or write would hang the test; the alarm ends it instead.
constexpr unsigned kHangSeconds = 30;

class FifoTest : public ScratchDirectoryTest {
protected:
    void SetUp() override {
        ScratchDirectoryTest::SetUp();
        ASSERT_EQ(::mkfifo("memo1.txt", 0666), 0);
        WriteFile("memo3.txt", "old 3");
        WriteFile("memo5.txt", "old 5");
        ::alarm(kHangSeconds);
    }
    void TearDown() override {
        ::alarm(0);
        ScratchDirectoryTest::TearDown();
    }

    // A reader that never reads, with the smallest pipe buffer there is.
    void OpenIdleReader() {
        reader_ = FileHandle(::open("memo1.txt", O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        ASSERT_TRUE(reader_.IsOpen());
        ASSERT_GT(::fcntl(reader_.Get(), F_SETPIPE_SZ, 4096), 0);
    }

    FileHandle reader_;
};

// ---- Loading: a FIFO holds no text of its own, whoever writes it ----------

struct FifoLoadCase {
    const char* name;
    bool writerHoldsItOpen;
    std::string written;
};

class FifoLoadTest : public FifoTest, public ::testing::WithParamInterface<FifoLoadCase> {};

TEST_P(FifoLoadTest, IsRefusedWithoutWaitingForTheWriter) {
    FileHandle writer;
    if (GetParam().writerHoldsItOpen) {
        OpenIdleReader();  // a writer may only open a FIFO someone reads
        writer = FileHandle(::open("memo1.txt", O_WRONLY | O_CLOEXEC));
        ASSERT_TRUE(writer.IsOpen());
        const std::string& bytes = GetParam().written;
        ASSERT_EQ(::write(writer.Get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    StringMemo memo1, memo3, memo5;
    try {
        LoadParameterFiles(memo1, memo3, memo5);
        ADD_FAILURE() << "no error";
    } catch (const EFileError& e) {
        EXPECT_EQ(e.what(),
                  FileMessage("Cannot open file", "memo1.txt", "It is a FIFO (a named pipe), not a regular file"));
    }
    EXPECT_FALSE(memo1.Touched());
    EXPECT_FALSE(memo5.Touched());
}

INSTANTIATE_TEST_SUITE_P(Writers, FifoLoadTest,
                         ::testing::Values(FifoLoadCase{"WroteAndHoldsItOpen", true, "1\n2"},
                                           FifoLoadCase{"HoldsItOpenWithoutWriting", true, ""},
                                           FifoLoadCase{"NoWriter", false, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Saving into a FIFO fails instead of waiting for a reader -------------

TEST_F(FifoTest, SaveWithNoReaderCannotCreateTheFile) {
    try {
        SaveParameterFiles(StringMemo("1"), StringMemo("3"), StringMemo("5"));
        ADD_FAILURE() << "no error";
    } catch (const EFileError& e) {
        EXPECT_EQ(e.what(), FileMessage("Cannot create file", "memo1.txt", ENXIO));
    }
    EXPECT_EQ(ReadFile("memo3.txt"), "old 3");
}

TEST_F(FifoTest, SaveToAReaderThatDoesNotReadFailsToWrite) {
    OpenIdleReader();
    try {
        SaveParameterFiles(StringMemo(std::string(3 * 4096, '1')), StringMemo("3"), StringMemo("5"));
        ADD_FAILURE() << "no error";
    } catch (const EFileError& e) {
        EXPECT_EQ(e.what(), FileMessage("Stream write error in file", "memo1.txt", EAGAIN));
    }
    EXPECT_EQ(ReadFile("memo3.txt"), "old 3");
    struct stat status {};
    ASSERT_EQ(::lstat("memo1.txt", &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

}  // namespace
}  // namespace pidstorage::test
