#include "memo_double.h"
#include "scratch_directory.h"

#include <pidstorage/parameter_files.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace pidstorage::test {
namespace {

// A box text around the capacity; fits says whether it loads back into a box.
struct FitCase {
    const char* name;
    std::string text;
    bool fits;
};

std::string Filled(std::size_t count, const std::string& tail = "") { return std::string(count, 'a') + tail; }

class MemoCapacityTest : public ScratchDirectoryTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(MemoCapacityTest, FitsWhatTheBoxTakesAfterCuttingAndNormalising) {
    EXPECT_EQ(FitsMemoCapacity(GetParam().text), GetParam().fits);
}

TEST_P(MemoCapacityTest, SaveRefusesBeforeAnyFileIsWritten) {
    const std::vector<std::string> files = {"memo1.txt", "memo3.txt", "memo5.txt"};
    for (const auto& file : files) WriteFile(file, "old " + file);

    // Only the last box is too full: the first two files must not change either.
    try {
        SaveParameterFiles(StringMemo("new 1"), StringMemo("new 3"), StringMemo(GetParam().text));
        EXPECT_TRUE(GetParam().fits) << "no error";
    } catch (const EFileError& e) {
        EXPECT_FALSE(GetParam().fits) << e.what();
        EXPECT_STREQ(e.what(), "Text exceeds memo capacity");
    }

    const std::vector<std::string> expected =
        GetParam().fits ? std::vector<std::string>{"new 1", "new 3", GetParam().text}
                        : std::vector<std::string>{"old memo1.txt", "old memo3.txt", "old memo5.txt"};
    for (std::size_t i = 0; i < files.size(); ++i)
        EXPECT_TRUE(ReadFile(files[i]) == expected[i]) << files[i];  // no 256 KiB dumps
    EXPECT_EQ(DirectoryEntries("."), files);
}

TEST_P(MemoCapacityTest, LoadRefusesExactlyWhatSaveRefuses) {
    // A refused text never reaches a file through us; another program may
    // still write it, and loading must turn it away just the same.
    WriteFile("memo1.txt", GetParam().text);
    WriteFile("memo3.txt", "3");
    WriteFile("memo5.txt", "5");
    StringMemo memo1, memo3, memo5;
    bool loaded = true;
    try {
        LoadParameterFiles(memo1, memo3, memo5);
    } catch (const EFileError& e) {
        EXPECT_EQ(e.what(), "Text exceeds memo capacity: file \"" +
                                (std::filesystem::current_path() / "memo1.txt").string() +
                                "\" holds more than the 256 KiB a value box takes");
        loaded = false;
    }
    EXPECT_EQ(loaded, GetParam().fits);
    if (loaded) {
        EXPECT_LE(memo1.Text().size(), kMemoCapacity);
        // What was loaded is accepted again by the next save.
        EXPECT_NO_THROW(SaveParameterFiles(memo1, memo3, memo5));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, MemoCapacityTest,
    ::testing::Values(FitCase{"Empty", "", true}, FitCase{"Full", Filled(kMemoCapacity), true},
                      FitCase{"OneOver", Filled(kMemoCapacity + 1), false},
                      FitCase{"FullOfCrLf",
                              [] {
                                  std::string text;
                                  for (std::size_t i = 0; i < kMemoCapacity / 2; ++i) text += "\r\n";
                                  return text;
                              }(),
                              true},
                      FitCase{"FullOnlyAfterNormalisingLoneLf", std::string(kMemoCapacity / 2, '\n'), true},
                      FitCase{"OverOnlyAfterNormalisingLoneLf", Filled(kMemoCapacity - 1, "\n"), false},
                      FitCase{"OverOnlyAfterNormalisingLoneCr", "\r" + Filled(kMemoCapacity - 1), false},
                      FitCase{"NulBeforeTheExcess", Filled(kMemoCapacity, std::string("\0", 1) + Filled(100)), true},
                      FitCase{"NulAfterTheExcess", Filled(kMemoCapacity + 1, std::string("\0", 1)), false},
                      FitCase{"NulSplitsCrLfLeavingALoneCr", Filled(kMemoCapacity - 1, std::string("\r\0\n", 3)),
                              false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pidstorage::test
