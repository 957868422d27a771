// Files that existed at start-up but did not reach their boxes: the first save
// keeps each one's bytes as "<name>~", or as the next numbered copy beside an
// older one, before it replaces them.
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
UnloadedFiles LoadFailing() {
    UnloadedFiles unloaded;
    StringMemo memo1, memo3, memo5;
    EXPECT_THROW(LoadParameterFiles(memo1, memo3, memo5, &unloaded), EFileError);
    return unloaded;
}

void Save(const std::string& text, UnloadedFiles& unloaded) {
    SaveParameterFiles(StringMemo(text + " 1"), StringMemo(text + " 3"), StringMemo(text + " 5"), &unloaded);
}

struct UnloadedCase {
    const char* name;
    std::function<void()> spoil;  // after each file holds "from <name>"
    std::vector<std::string> unloaded;
};

class UnloadedFilesTest : public ScratchDirectoryTest, public ::testing::WithParamInterface<UnloadedCase> {};

// The first save keeps the bytes the user never saw, beside an older copy
// rather than over it; later saves leave the copies alone, and a file that was
// loaded gets none.
TEST_P(UnloadedFilesTest, FirstSaveKeepsTheFilesNotLoaded) {
    std::array<std::string, 3> original;
    for (std::size_t i = 0; i < kFiles.size(); ++i)
        WriteFile(kFiles[i], "from " + kFiles[i] + "\r\nnotes below the values");
    WriteFile("memo3.txt~", "older copy");
    GetParam().spoil();
    for (std::size_t i = 0; i < kFiles.size(); ++i) original[i] = ReadFile(kFiles[i]);

    UnloadedFiles unloaded = LoadFailing();
    EXPECT_EQ(unloaded.Names(), GetParam().unloaded);
    std::vector<std::string> keptNames;
    for (const auto& name : GetParam().unloaded)
        keptNames.push_back(name == "memo3.txt" ? "memo3.txt.~2~" : name + '~');
    EXPECT_EQ(unloaded.KeptNames(), keptNames);

    Save("first", unloaded);
    Save("second", unloaded);
    for (std::size_t i = 0; i < kFiles.size(); ++i) {
        SCOPED_TRACE(kFiles[i]);
        const auto kept = std::find(GetParam().unloaded.begin(), GetParam().unloaded.end(), kFiles[i]);
        EXPECT_EQ(ReadFile(kFiles[i]), "second " + std::string(1, kFiles[i][4]));
        if (kept != GetParam().unloaded.end()) {
            EXPECT_EQ(ReadFile(keptNames[kept - GetParam().unloaded.begin()]), original[i]);
        }
    }
    EXPECT_EQ(ReadFile("memo3.txt~"), "older copy");
    // Nothing else: no temporary file left behind, no copy of a file loaded.
    std::vector<std::string> expected(kFiles.begin(), kFiles.end());
    expected.insert(expected.end(), keptNames.begin(), keptNames.end());
    expected.push_back("memo3.txt~");
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    EXPECT_EQ(DirectoryEntries("."), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnloadedFilesTest,
    ::testing::Values(
        UnloadedCase{"Memo1OverCapacity",
                     [] { WriteFile("memo1.txt", kOverCapacity); },
                     {"memo1.txt", "memo3.txt", "memo5.txt"}},
        UnloadedCase{"Memo3OverCapacity", [] { WriteFile("memo3.txt", kOverCapacity); }, {"memo3.txt", "memo5.txt"}},
        UnloadedCase{"Memo1MissingTheOthersThere", [] { fs::remove("memo1.txt"); }, {"memo3.txt", "memo5.txt"}},
        UnloadedCase{"Memo5Missing", [] { fs::remove("memo5.txt"); }, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// What lies beside memo5.txt before the save, and the name its copy takes:
// a new one always, numbered as GNU's numbered backups are.
struct NumberingCase {
    const char* name;
    std::vector<std::string> files;  // each holding its own name
    std::vector<std::string> links;  // dangling links
    std::vector<std::string> folders;
    std::string kept;
};

class KeptCopyNumberingTest : public ScratchDirectoryTest, public ::testing::WithParamInterface<NumberingCase> {};

TEST_P(KeptCopyNumberingTest, TakesANameNoFileHadAndLeavesTheOthersAlone) {
    const auto& param = GetParam();
    for (const auto& file : kFiles) WriteFile(file, "from " + file);
    WriteFile("memo5.txt", kOverCapacity);  // the only file not loaded
    for (const auto& file : param.files) WriteFile(file, file);
    for (const auto& link : param.links) fs::create_symlink("nowhere/" + link, link);
    for (const auto& folder : param.folders) fs::create_directory(folder);
    auto entries = DirectoryEntries(".");
    entries.push_back(param.kept);
    std::sort(entries.begin(), entries.end());

    UnloadedFiles unloaded = LoadFailing();
    EXPECT_EQ(unloaded.KeptNames(), std::vector<std::string>{param.kept});
    Save("typed", unloaded);

    EXPECT_TRUE(ReadFile(param.kept) == kOverCapacity);
    for (const auto& file : param.files) EXPECT_EQ(ReadFile(file), file);
    for (const auto& link : param.links) EXPECT_EQ(fs::read_symlink(link), "nowhere/" + link);
    EXPECT_FALSE(fs::exists("nowhere"));
    EXPECT_EQ(DirectoryEntries("."), entries);
}

INSTANTIATE_TEST_SUITE_P(
    Copies, KeptCopyNumberingTest,
    ::testing::Values(NumberingCase{"None", {}, {}, {}, "memo5.txt~"},
                      NumberingCase{"OneKept", {"memo5.txt~"}, {}, {}, "memo5.txt.~2~"},
                      NumberingCase{"AboveTheHighest",
                                    {"memo5.txt~", "memo5.txt.~2~", "memo5.txt.~10~", "memo5.txt.~9~"},
                                    {},
                                    {},
                                    "memo5.txt.~11~"},
                      NumberingCase{"NumberedOnly", {"memo5.txt.~3~"}, {}, {}, "memo5.txt.~4~"},
                      NumberingCase{"ALinkIsTakenNotFollowed", {}, {"memo5.txt~"}, {}, "memo5.txt.~2~"},
                      NumberingCase{"AFolderIsTaken", {}, {}, {"memo5.txt~"}, "memo5.txt.~2~"},
                      NumberingCase{
                          "OtherNamesCountForNothing",
                          {"memo5.txt.~x~", "memo5.txt.~~", "memo5.txt.~2", "memo50.txt.~9~", "memo1.txt.~5~"},
                          {},
                          {},
                          "memo5.txt~"}),
    [](const auto& info) { return std::string(info.param.name); });

using KeepTest = ScratchDirectoryTest;

// Two starts with files that do not load: each start's save keeps what the
// user did not see under a name of its own, the first start's copy untouched.
TEST_F(KeepTest, EachStartsCopyKeepsItsOwnGeneration) {
    for (const auto& file : kFiles) WriteFile(file, "from " + file + "\r\nnotes below the values");
    WriteFile("memo3.txt", kOverCapacity);
    UnloadedFiles first = LoadFailing();
    Save("first", first);
    WriteFile("memo3.txt", kOverCapacity + "b");  // another program's, again too large
    UnloadedFiles second = LoadFailing();
    EXPECT_EQ(second.KeptNames(), (std::vector<std::string>{"memo3.txt.~2~", "memo5.txt.~2~"}));
    Save("second", second);

    EXPECT_TRUE(ReadFile("memo3.txt~") == kOverCapacity);
    EXPECT_EQ(ReadFile("memo5.txt~"), "from memo5.txt\r\nnotes below the values");
    EXPECT_TRUE(ReadFile("memo3.txt.~2~") == kOverCapacity + "b");
    EXPECT_EQ(ReadFile("memo5.txt.~2~"), "first 5");
    EXPECT_EQ(ReadFile("memo5.txt"), "second 5");
}

// A file the user may not read (but may replace) is kept too, as a second
// name of the same file; the file saved in its place its owner may read, so
// the next start loads it and keeps nothing more. Root reads anything, so
// this runs as another user.
TEST_F(KeepTest, AFileTheUserMayNotReadIsKeptAtTheFirstSaveAndLoadsAtTheNext) {
    ASSERT_EQ(::chmod(".", 0777), 0);
    const auto result = RunInChild(BecomeUnprivilegedUser, [] {
        for (const auto& file : kFiles) WriteFile(file, "from " + file);
        if (::chmod("memo3.txt", 0200) != 0) throw std::runtime_error("chmod failed");
        UnloadedFiles unloaded;
        StringMemo memo1, memo3, memo5;
        try {
            LoadParameterFiles(memo1, memo3, memo5, &unloaded);
        } catch (const EFileError&) {}
        if (unloaded.Names() != std::vector<std::string>{"memo3.txt", "memo5.txt"})
            throw std::runtime_error("unexpected files not loaded");
        Save("typed", unloaded);

        UnloadedFiles next;
        StringMemo again1, again3, again5;
        LoadParameterFiles(again1, again3, again5, &next);
        if (again3.Text() != "typed 3" || !next.Names().empty())
            throw std::runtime_error("the next start did not load memo3.txt");
        Save("again", next);
    });
    ASSERT_EQ(result.ExitCode, 0) << result.Message;
    EXPECT_EQ(ReadFile("memo3.txt~"), "from memo3.txt");
    EXPECT_EQ(ReadFile("memo5.txt~"), "from memo5.txt");
    EXPECT_EQ(ReadFile("memo3.txt"), "again 3");
    struct stat status {};
    ASSERT_EQ(::stat("memo3.txt", &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(DirectoryEntries("."),
              (std::vector<std::string>{"memo1.txt", "memo3.txt", "memo3.txt~", "memo5.txt", "memo5.txt~"}));
}

// A copy that cannot be made (a folder that takes no new file) stops the save
// before any file is written, and says that the parameters were not saved;
// the next save, once the folder takes the copy, keeps it and saves. As
// another user, whom the folder's mode binds.
TEST_F(KeepTest, ACopyThatCannotBeMadeStopsTheSaveAndSaysSo) {
    for (const auto& file : kFiles) {
        WriteFile(file, "from " + file);
        ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
    }
    WriteFile("memo3.txt", kOverCapacity);
    ASSERT_EQ(::chown(".", 65534, 65534), 0) << "the folder's owner must be able to close and open it";
    const auto result = RunInChild(BecomeUnprivilegedUser, [] {
        UnloadedFiles unloaded = LoadFailing();
        if (::chmod(".", 0555) != 0) throw std::runtime_error("chmod failed");
        std::string refused = "no error";
        try {
            Save("first", unloaded);
        } catch (const EFileError& e) {
            refused = e.what();
        }
        if (ReadFile("memo1.txt") != "from memo1.txt") throw std::runtime_error("memo1.txt was saved");
        if (::chmod(".", 0755) != 0) throw std::runtime_error("chmod failed");
        Save("second", unloaded);
        throw std::runtime_error(refused);  // the way back to the test
    });
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Message, FileMessage("Cannot create file", "memo3.txt~", EACCES) +
                                  ".\nThe parameters were not saved: memo3.txt did not load when the program "
                                  "started, and it is not replaced before its contents are kept");
    EXPECT_TRUE(ReadFile("memo3.txt~") == kOverCapacity);
    EXPECT_EQ(ReadFile("memo5.txt~"), "from memo5.txt");
    EXPECT_EQ(ReadFile("memo1.txt"), "second 1");
    EXPECT_EQ(ReadFile("memo5.txt"), "second 5");
}

}  // namespace
}  // namespace pidstorage::test
