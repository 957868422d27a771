// --merge: real parts of a sweep, written by the sweep itself, joined back
// into the whole sweep's output; and each kind of part that does not hold
// named, with nothing handed over.
#include <pidbatch/sweep_merge.h>

#include <pidanalysis/metrics.h>
#include <pidbatch/sweep.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace pidbatch {
namespace {

namespace fs = std::filesystem;

const BoxTexts kTexts{"0,1\r\n0,01\r\n0,05\r\n0,7", "0,1\r\n0,1\r\n0,01\r\n0,3",
                      "400\r\n100\r\n200\r\n300\r\n0,05\r\n10\r\n5\r\n25"};

SweptLine Line(LineRef where, const char* from, const char* to, const char* step) {
    return {where, DecimalRange::Parse(from, to, step, U',', kMaxSweepValues)};
}

// Kp x Ki x Dt, 12 rows: Dt 0 stops every second run.
SweepRequest Grid() {
    SweepRequest grid;
    grid.lines = {Line({Box::Memo3, 0}, "0,1", "0,3", "0,1"), Line({Box::Memo3, 1}, "0", "0,1", "0,1"),
                  Line({Box::Memo3, 3}, "0", "0,3", "0,3")};
    grid.level = 2;
    return grid;
}

std::string Output(const SweepRequest& sweep) {
    std::string text;
    RunSweep(kTexts, sweep, U',', 2, [&](std::string_view piece) { text += piece; });
    return text;
}

void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Read(const std::string& path) {
    std::ostringstream bytes;
    bytes << std::ifstream(path, std::ios::binary).rdbuf();
    return bytes.str();
}

class SweepMerge : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "pidmerge-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The parts as the sweep writes them, shard k into part-k.csv.
    std::vector<std::string> WriteParts(SweepRequest sweep, std::size_t parts) const {
        std::vector<std::string> files;
        for (std::size_t k = 1; k <= parts; ++k) {
            sweep.shard = {k, parts};
            files.push_back(Path("part-" + std::to_string(k) + ".csv"));
            Write(files.back(), Output(sweep));
        }
        return files;
    }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    std::string dir_;
};

TEST_F(SweepMerge, WholePartsAreTheWholeSweepByteForByte) {
    const SweepRequest grid = Grid();
    const std::string whole = Output(grid);
    // More parts than rows too: a part of no rows holds the header alone.
    for (const std::size_t parts : {1, 4, 5, 12, 13}) {
        std::string merged;
        const std::size_t stopped =
            MergeParts(grid, WriteParts(grid, parts), [&](std::string_view piece) { merged += piece; });
        EXPECT_EQ(merged, whole) << parts << " parts";
        EXPECT_EQ(stopped, 6u) << parts << " parts";
    }
}

// The parts of a sweep with the loops' columns, and of one without runs:
// their header is that sweep's, so the parts of another sweep are refused.
TEST_F(SweepMerge, StabilitySweepsPartsAreTheirWholeSweep) {
    struct Case {
        SweepFigures figures;
        std::size_t stopped;
    };
    for (const Case& c : {Case{SweepFigures::MetricsAndStability, 6}, Case{SweepFigures::StabilityOnly, 0}}) {
        SweepRequest grid = Grid();
        grid.figures = c.figures;
        if (c.figures == SweepFigures::StabilityOnly) grid.level.reset();
        const std::string whole = Output(grid);
        std::string merged;
        EXPECT_EQ(MergeParts(grid, WriteParts(grid, 5), [&](std::string_view piece) { merged += piece; }), c.stopped);
        EXPECT_EQ(merged, whole);
        const std::vector<std::string> metricsParts = WriteParts(Grid(), 5);
        try {
            MergeParts(grid, metricsParts, [](std::string_view) {});
            ADD_FAILURE() << "merged";
        } catch (const EPartError& e) {
            EXPECT_NE(std::string(e.what()).find("does not start with this sweep's header"), std::string::npos)
                << e.what();
        }
    }
}

TEST_F(SweepMerge, ALineLongerThanAReadIsWhole) {
    // A row whose error holds a value of 3 MB: longer than a piece read at once.
    SweepRequest sweep;
    sweep.lines = {Line({Box::Memo3, 0}, "1", "2", "1")};
    BoxTexts texts = kTexts;
    const std::string text = std::string(3 << 20, 'x');
    texts.memo1 = text + "\r\n0,01\r\n0,05\r\n0,7";
    std::string whole;
    RunSweep(texts, sweep, U',', 1, [&](std::string_view piece) { whole += piece; });
    ASSERT_GT(whole.size(), std::size_t{6} << 20);
    Write(Path("part-1.csv"), whole);
    std::string merged;
    EXPECT_EQ(MergeParts(sweep, std::vector{Path("part-1.csv")}, [&](std::string_view piece) { merged += piece; }), 2u);
    EXPECT_EQ(merged, whole);
}

struct FaultCase {
    const char* name;
    // Spoils the four parts of Grid() (three rows each), given their files.
    std::function<void(std::vector<std::string>& files, const std::string& dir)> spoil;
    const char* message;  // {dir} stands for the parts' folder
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

std::string Lines(const std::string& text, std::size_t from, std::size_t count) {
    std::istringstream in(text);
    std::string line, kept;
    for (std::size_t k = 0; std::getline(in, line); ++k)
        if (k >= from && k < from + count) kept += line + '\n';
    return kept;
}

class SweepMergeFault : public SweepMerge, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SweepMergeFault, IsNamedAndNothingIsWritten) {
    const FaultCase& c = GetParam();
    std::vector<std::string> files = WriteParts(Grid(), 4);
    c.spoil(files, dir_);
    std::string expected = c.message;
    if (const std::size_t at = expected.find("{dir}"); at != std::string::npos) expected.replace(at, 5, dir_);
    std::string merged;
    try {
        MergeParts(Grid(), files, [&](std::string_view piece) { merged += piece; });
        ADD_FAILURE() << "merged";
    } catch (const EPartError& e) {
        EXPECT_EQ(std::string(e.what()), expected);
    }
    EXPECT_EQ(merged, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SweepMergeFault,
    ::testing::Values(
        FaultCase{"Missing", [](auto& files, auto&) { fs::remove(files[2]); },
                  "Part 3 of 4: Cannot open file \"{dir}/part-3.csv\". No such file or directory"},
        FaultCase{"ADirectory", [](auto& files, auto& dir) { files[3] = dir; },
                  "Part 4 of 4: Cannot open file \"{dir}\". Is a directory"},
        // Read twice: a pipe would be empty the second time.
        FaultCase{"NotAFile", [](auto& files, auto&) { files[1] = "/dev/null"; },
                  "Part 2 of 4: \"/dev/null\" is not a file, which --merge reads twice"},
        FaultCase{"Empty", [](auto& files, auto&) { Write(files[1], ""); },
                  "Part 2 of 4: \"{dir}/part-2.csv\" is empty"},
        // A task killed before its header was out, or in its second row.
        FaultCase{"CutInTheHeader", [](auto& files, auto&) { Write(files[1], Read(files[1]).substr(0, 40)); },
                  "Part 2 of 4: \"{dir}/part-2.csv\" is short: 0 of its 3 rows are whole"},
        FaultCase{"CutInARow",
                  [](auto& files, auto&) {
                      const std::string text = Read(files[3]);
                      Write(files[3], text.substr(0, text.size() - text.size() / 4));
                  },
                  "Part 4 of 4: \"{dir}/part-4.csv\" is short: 2 of its 3 rows are whole"},
        FaultCase{"ARowLess", [](auto& files, auto&) { Write(files[0], Lines(Read(files[0]), 0, 3)); },
                  "Part 1 of 4: \"{dir}/part-1.csv\" is short: 2 of its 3 rows are whole"},
        FaultCase{"ARowMore", [](auto& files, auto&) { Write(files[2], Read(files[2]) + Lines(Read(files[3]), 1, 1)); },
                  "Part 3 of 4: \"{dir}/part-3.csv\" holds more than its 3 rows"},
        FaultCase{"BytesAfterItsRows", [](auto& files, auto&) { Write(files[2], Read(files[2]) + "0,3"); },
                  "Part 3 of 4: \"{dir}/part-3.csv\" holds more than its 3 rows"},
        // Another sweep's header: without the level's columns.
        FaultCase{"OtherHeader",
                  [](auto& files, auto&) {
                      SweepRequest other = Grid();
                      other.level.reset();
                      other.shard = {2, 4};
                      Write(files[1], Output(other));
                  },
                  "Part 2 of 4: \"{dir}/part-2.csv\" does not start with this sweep's header"},
        FaultCase{"PartsInTheWrongOrder", [](auto& files, auto&) { std::swap(files[1], files[2]); },
                  "Part 2 of 4: \"{dir}/part-3.csv\", line 2, is not this sweep's row for "
                  "memo3:0=0,1; memo3:1=0,1; memo3:3=0,3"},
        // The rows of a sweep in which Dt's line is another value.
        FaultCase{"AValueColumnDiffers",
                  [](auto& files, auto&) {
                      std::string text = Read(files[3]);
                      text.replace(text.rfind("\"0,1\",\"0,3\","), 12, "\"0,1\",\"0,4\",");
                      Write(files[3], text);
                  },
                  "Part 4 of 4: \"{dir}/part-4.csv\", line 4, is not this sweep's row for "
                  "memo3:0=0,3; memo3:1=0,1; memo3:3=0,3"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pidbatch
