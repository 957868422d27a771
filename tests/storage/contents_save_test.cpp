// Contents handed over in pieces land as their concatenation, on the path
// through a new file and on the one that rewrites the file in place.
#include "child_process.h"
#include "scratch_directory.h"

#include <pidstorage/atomic_file.h>
#include <pidstorage/file_contents.h>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pidstorage::test {
namespace {

// Pieces of different sizes, an empty one among them; counts how often it
// was asked for them.
class Pieces final : public FileContents {
public:
    void WriteTo(const PieceWriter& write) const override {
        ++asked;
        for (const std::string& piece : pieces) write(piece);
    }
    std::string Whole() const {
        std::string whole;
        for (const std::string& piece : pieces) whole += piece;
        return whole;
    }

    std::vector<std::string> pieces{"step,value\n", "", std::string(70000, 'x'), "\n0,1\n"};
    mutable int asked = 0;
};

using ContentsSaveTest = ScratchDirectoryTest;

TEST_F(ContentsSaveTest, NewAndReplacedFilesHoldThePiecesInOrder) {
    const Pieces contents;
    EXPECT_EQ(ContentsSize(contents), contents.Whole().size());
    SaveFileAtomically("table.csv", contents, kWindowExport);
    EXPECT_EQ(ReadFile("table.csv"), contents.Whole());
    WriteFile("old.csv", std::string(200000, 'o'));
    SaveFileAtomically("old.csv", contents, kWindowExport);
    EXPECT_EQ(ReadFile("old.csv"), contents.Whole());
    EXPECT_EQ(DirectoryEntries("."), (std::vector<std::string>{"old.csv", "table.csv"}));
}

TEST_F(ContentsSaveTest, InPlaceRewriteMeasuresThenWrites) {
    WriteFile("table.csv", "an old table longer than nothing");
    ASSERT_EQ(::chmod("table.csv", 0666), 0);
    ASSERT_EQ(::chmod(".", 0555), 0);
    const Pieces contents;
    // Root may add to any directory, so the save runs as an ordinary user.
    const auto result = RunInChild(BecomeUnprivilegedUser, [&contents] {
        SaveFileAtomically("table.csv", contents, kParameterFile);
        if (contents.asked != 2) throw std::runtime_error("asked " + std::to_string(contents.asked) + " times");
    });
    EXPECT_EQ(result.ExitCode, 0) << result.Message;
    EXPECT_TRUE(ReadFile("table.csv") == contents.Whole());
}

}  // namespace
}  // namespace pidstorage::test
