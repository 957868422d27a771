// Files that existed at start-up but did not reach their boxes: the first save
// keeps each one's bytes as "<name>~" before it replaces them.
#include "child_process.h"
#include "memo_double.h"
#include "scratch_directory.h"

#include <pidstorage/parameter_files.h>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <vector>

namespace pidstorage::test {
namespace {

namespace fs = std::filesystem;

const std::array<std::string, 3> kFiles = {"memo1.txt", "memo3.txt", "memo5.txt"};
const std::string kOverCapacity(kMemoCapacity + 1, 'a');

// Loads the three files, expecting a failure; returns the unloaded files.
UnloadedFiles LoadFailing()
{
    UnloadedFiles unloaded;
    StringMemo memo1, memo3, memo5;
    EXPECT_THROW(LoadParameterFiles(memo1, memo3, memo5, &unloaded), EFileError);
    return unloaded;
}

void Save(const std::string& text, UnloadedFiles& unloaded)
{
    SaveParameterFiles(StringMemo(text + " 1"), StringMemo(text + " 3"), StringMemo(text + " 5"), &unloaded);
}

struct UnloadedCase {
    const char* name;
    std::function<void()> spoil;  // after each file holds "from <name>"
    std::vector<std::string> unloaded;
};

class UnloadedFilesTest : public ScratchDirectoryTest, public ::testing::WithParamInterface<UnloadedCase> {};

// The first save keeps the bytes the user never saw, replacing an older copy;
// later saves leave the copy alone, and a file that was loaded gets none.
TEST_P(UnloadedFilesTest, FirstSaveKeepsTheFilesNotLoaded)
{
    std::array<std::string, 3> original;
    for (std::size_t i = 0; i < kFiles.size(); ++i)
        WriteFile(kFiles[i], "from " + kFiles[i] + "\r\nnotes below the values");
    WriteFile("memo3.txt~", "older copy");
    GetParam().spoil();
    for (std::size_t i = 0; i < kFiles.size(); ++i)
        original[i] = ReadFile(kFiles[i]);

    UnloadedFiles unloaded = LoadFailing();
    EXPECT_EQ(unloaded.Names(), GetParam().unloaded);

    Save("first", unloaded);
    Save("second", unloaded);
    for (std::size_t i = 0; i < kFiles.size(); ++i) {
        SCOPED_TRACE(kFiles[i]);
        const bool kept = std::find(GetParam().unloaded.begin(), GetParam().unloaded.end(), kFiles[i]) !=
                          GetParam().unloaded.end();
        EXPECT_EQ(ReadFile(kFiles[i]), "second " + std::string(1, kFiles[i][4]));
        if (kept)
            EXPECT_EQ(ReadFile(UnloadedFiles::KeptName(kFiles[i])), original[i]);
        else if (kFiles[i] == "memo3.txt")
            EXPECT_EQ(ReadFile("memo3.txt~"), "older copy");
        else
            EXPECT_FALSE(fs::exists(UnloadedFiles::KeptName(kFiles[i])));
    }
    // Nothing else: no temporary file left behind.
    std::vector<std::string> expected(kFiles.begin(), kFiles.end());
    for (const auto& name : GetParam().unloaded)
        expected.push_back(UnloadedFiles::KeptName(name));
    expected.push_back("memo3.txt~");
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    EXPECT_EQ(DirectoryEntries("."), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnloadedFilesTest,
    ::testing::Values(
        UnloadedCase{"Memo1OverCapacity", [] { WriteFile("memo1.txt", kOverCapacity); },
                      {"memo1.txt", "memo3.txt", "memo5.txt"}},
        UnloadedCase{"Memo3OverCapacity", [] { WriteFile("memo3.txt", kOverCapacity); },
                      {"memo3.txt", "memo5.txt"}},
        UnloadedCase{"Memo1MissingTheOthersThere", [] { fs::remove("memo1.txt"); }, {"memo3.txt", "memo5.txt"}},
        UnloadedCase{"Memo5Missing", [] { fs::remove("memo5.txt"); }, {}}),
    [](const auto& info) { return std::string(info.param.name); });

using KeepTest = ScratchDirectoryTest;

// A file the user may not read (but may replace) is kept too, as a second
// name of the same file. Root reads anything, so this runs as another user.
TEST_F(KeepTest, AFileTheUserMayNotReadIsKeptAtTheFirstSave)
{
    ASSERT_EQ(::chmod(".", 0777), 0);
    const auto result = RunInChild(BecomeUnprivilegedUser, [] {
        for (const auto& file : kFiles)
            WriteFile(file, "from " + file);
        if (::chmod("memo3.txt", 0200) != 0)
            throw std::runtime_error("chmod failed");
        UnloadedFiles unloaded;
        StringMemo memo1, memo3, memo5;
        try {
            LoadParameterFiles(memo1, memo3, memo5, &unloaded);
        } catch (const EFileError&) {
        }
        if (unloaded.Names() != std::vector<std::string>{"memo3.txt", "memo5.txt"})
            throw std::runtime_error("unexpected files not loaded");
        Save("typed", unloaded);
    });
    ASSERT_EQ(result.ExitCode, 0) << result.Message;
    EXPECT_EQ(ReadFile("memo3.txt~"), "from memo3.txt");
    EXPECT_EQ(ReadFile("memo5.txt~"), "from memo5.txt");
    EXPECT_EQ(ReadFile("memo3.txt"), "typed 3");
    EXPECT_FALSE(fs::exists("memo1.txt~"));
}

// A copy that cannot be made stops the save before any file is written; the
// next save, once it can be made, keeps it and saves.
TEST_F(KeepTest, ACopyThatCannotBeMadeStopsTheSave)
{
    for (const auto& file : kFiles)
        WriteFile(file, "from " + file);
    WriteFile("memo3.txt", kOverCapacity);
    fs::create_directory("memo5.txt~");
    UnloadedFiles unloaded = LoadFailing();
    try {
        Save("first", unloaded);
        ADD_FAILURE() << "no error";
    } catch (const EFileError& e) {
        EXPECT_EQ(e.what(), FileMessage("Cannot create file", "memo5.txt~", EISDIR));
    }
    EXPECT_EQ(ReadFile("memo1.txt"), "from memo1.txt");
    EXPECT_EQ(ReadFile("memo3.txt"), kOverCapacity);
    EXPECT_EQ(ReadFile("memo5.txt"), "from memo5.txt");

    fs::remove("memo5.txt~");
    Save("second", unloaded);
    EXPECT_EQ(ReadFile("memo3.txt~"), kOverCapacity);
    EXPECT_EQ(ReadFile("memo5.txt~"), "from memo5.txt");
    EXPECT_EQ(ReadFile("memo5.txt"), "second 5");
}

}  // namespace
}  // namespace pidstorage::test
