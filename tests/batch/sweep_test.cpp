// A sweep's table: one row per run of the grid in grid order, each the
// metrics of the run with those values in their lines, or that run's error;
// shards of it; and the same rows on any number of threads under an
// address-space limit.
#include <pidbatch/sweep.h>

#include "recording_sink.h"

#include <pidanalysis/stability.h>
#include <pidbatch/command_line.h>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// AddressSanitizer is built in: GCC tells it by a macro, clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
#define PIDCOMPARE_ADDRESS_SANITIZER
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PIDCOMPARE_ADDRESS_SANITIZER
#endif
#endif

namespace pidbatch {
namespace {

using pidcore::testing::RecordingSink;

const BoxTexts kTexts{"0,1\r\n0,01\r\n0,05\r\n0,7", "0,1\r\n0,1\r\n0,01\r\n0,3",
                      "2000\r\n500\r\n1000\r\n1500\r\n0,005\r\n10\r\n5\r\n25"};

std::vector<double> Ys(const RecordingSink& sink) {
    std::vector<double> ys;
    for (const pidcore::Point& p : sink.points) ys.push_back(p.Y);
    return ys;
}

// The row of one run, worked out without the sweep: the whole series kept,
// their metrics from the analysis library; with stability, the loops'
// columns given.
std::string ExpectedRow(const pidanalysis::SweepLayout& layout, const std::vector<LineRef>& lines,
                        const std::vector<std::string>& values,
                        const pidanalysis::SweepStability* stability = nullptr) {
    BoxTexts texts = kTexts;
    for (std::size_t i = 0; i < lines.size(); ++i)
        texts.Of(lines[i].box) = WithLine(texts.Of(lines[i].box), lines[i].line, values[i]);
    RecordingSink series1, series2, series3;
    try {
        pidcore::RunCommand(pidcore::TextLines(texts.memo5), pidcore::TextLines(texts.memo3),
                            pidcore::TextLines(texts.memo1), series1, series2, series3, U',');
    } catch (const std::exception& e) {
        const std::string message = std::string(e.what()) + ".";
        if (stability) return pidanalysis::StabilitySweepErrorRow(layout, values, message, *stability);
        return pidanalysis::SweepErrorRow(layout, values, message);
    }
    pidanalysis::MetricsAccumulator metrics;
    const std::vector<double> normal = Ys(series1), scaled = Ys(series2), setpoint = Ys(series3);
    for (std::size_t k = 0; k < normal.size() && k < scaled.size() && k < setpoint.size(); ++k)
        metrics.Add({.normal = normal[k], .scaled = scaled[k], .setpoint = setpoint[k]});
    if (stability) return pidanalysis::StabilitySweepRow(layout, values, metrics.Result(), *stability);
    return pidanalysis::SweepRow(layout, values, metrics.Result());
}

std::string ExpectedRow(const std::string& value, LineRef where) { return ExpectedRow({}, {where}, {value}); }

SweptLine Line(LineRef where, const char* from, const char* to, const char* step) {
    return {where, DecimalRange::Parse(from, to, step, U',', kMaxSweepValues)};
}

// stopped: how many runs RunSweep says did not complete.
std::vector<std::string> Sweep(const SweepRequest& sweep, unsigned threads, std::size_t& stopped) {
    std::vector<std::string> rows;
    stopped = RunSweep(kTexts, sweep, U',', threads, [&](std::string_view row) { rows.emplace_back(row); });
    return rows;
}

std::vector<std::string> Sweep(LineRef where, const char* from, const char* to, const char* step, unsigned threads,
                               std::size_t& stopped) {
    SweepRequest sweep;
    sweep.lines.push_back(Line(where, from, to, step));
    return Sweep(sweep, threads, stopped);
}

TEST(Sweep, RowsInValueOrderWithEachRunsMetricsOrError) {
    // Dt from 0 (division by zero) up: runs of different lengths finish out
    // of order on four threads.
    const LineRef dt{Box::Memo3, 3};
    std::size_t stopped = 0;
    const std::vector<std::string> rows = Sweep(dt, "0", "0,3", "0,02", 4, stopped);
    EXPECT_EQ(stopped, 1u);
    ASSERT_EQ(rows.size(), 17u);
    EXPECT_EQ(rows[0], pidanalysis::SweepHeader());
    const DecimalRange values = DecimalRange::Parse("0", "0,3", "0,02", U',', 100);
    for (std::size_t k = 0; k < values.Count(); ++k)
        EXPECT_EQ(rows[k + 1], ExpectedRow(values.Text(k), dt)) << values.Text(k);
    EXPECT_EQ(rows[1], "0,,,,,,,,,,,,Floating point division by zero.\n");
}

TEST(Sweep, IntegerLineOnOneThreadCompletes) {
    const LineRef limit{Box::Memo5, 0};
    std::size_t stopped = 1;
    const std::vector<std::string> rows = Sweep(limit, "0", "3000", "1000", 1, stopped);
    EXPECT_EQ(stopped, 0u);
    ASSERT_EQ(rows.size(), 5u);
    for (const char* value : {"0", "1000", "2000", "3000"})
        EXPECT_NE(std::find(rows.begin(), rows.end(), ExpectedRow(value, limit)), rows.end()) << value;
}

// A grid of Kp x Ki x Dt, the first line outermost, with the figures of the
// second level: Dt 0 fails, so error rows sit among the others.
SweepRequest Grid() {
    SweepRequest grid;
    grid.lines = {Line({Box::Memo3, 0}, "0,1", "0,3", "0,1"), Line({Box::Memo3, 1}, "0", "0,1", "0,1"),
                  Line({Box::Memo3, 3}, "0", "0,3", "0,3")};
    grid.level = 2;
    return grid;
}

TEST(Sweep, GridRowsEveryCombinationFirstLineOutermost) {
    const SweepRequest grid = Grid();
    std::size_t stopped = 0;
    const std::vector<std::string> rows = Sweep(grid, 3, stopped);
    EXPECT_EQ(stopped, 6u);  // each Kp and Ki with Dt 0
    const pidanalysis::SweepLayout layout = SweepLayoutOf(grid);
    ASSERT_EQ(rows.size(), 13u);
    EXPECT_EQ(rows[0].substr(0, 30), "memo3:0,memo3:1,memo3:3,steps,");
    EXPECT_NE(rows[0].find(",level_first_step,"), std::string::npos);
    EXPECT_EQ(rows[0], pidanalysis::SweepHeader(layout));
    const std::vector<LineRef> lines{{Box::Memo3, 0}, {Box::Memo3, 1}, {Box::Memo3, 3}};
    std::size_t row = 1;
    for (const char* kp : {"0,1", "0,2", "0,3"})
        for (const char* ki : {"0", "0,1"})
            for (const char* dt : {"0", "0,3"})
                EXPECT_EQ(rows.at(row++), ExpectedRow(layout, lines, {kp, ki, dt})) << kp << ' ' << ki << ' ' << dt;
    // The level's figures: the second level starts at Interval1's step.
    EXPECT_NE(rows[2].find(",500,501,-5,-15,"), std::string::npos) << rows[2];
}

// The header and then the rows of shards 1..N in order are the whole sweep
// byte for byte, however many parts and whatever the rows.
TEST(Sweep, ShardsInOrderAreTheWholeSweep) {
    SweepRequest grid = Grid();
    std::size_t stopped = 0;
    std::string whole;
    for (const std::string& row : Sweep(grid, 2, stopped)) whole += row;
    for (const std::size_t parts : {1, 2, 5, 12, 13, 40}) {
        std::string joined;
        for (std::size_t part = 1; part <= parts; ++part) {
            grid.shard = {part, parts};
            const std::vector<std::string> rows = Sweep(grid, 2, stopped);
            ASSERT_FALSE(rows.empty());
            EXPECT_EQ(rows[0], pidanalysis::SweepHeader(SweepLayoutOf(grid)));
            for (std::size_t k = part == 1 ? 0 : 1; k < rows.size(); ++k) joined += rows[k];
        }
        EXPECT_EQ(joined, whole) << parts << " parts";
    }
}

TEST(Sweep, ALevelTheRunDoesNotReachLeavesItsFieldsEmpty) {
    SweepRequest sweep;
    sweep.lines.push_back(Line({Box::Memo5, 0}, "100", "100", "1"));  // one level only
    sweep.level = 2;
    std::size_t stopped = 1;
    const std::vector<std::string> rows = Sweep(sweep, 1, stopped);
    EXPECT_EQ(stopped, 0u);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], ExpectedRow(SweepLayoutOf(sweep), {{Box::Memo5, 0}}, {"100"}));
    EXPECT_NE(rows[1].find(std::string(12, ',') + '\n'), std::string::npos) << rows[1];
}

// Dt x the scaled PID's Kp, 6 rows: Dt 0 stops the run and leaves the normal
// PID no loop. The loops' values of a row as literals, not read from texts.
SweepRequest LoopGrid(SweepFigures figures) {
    SweepRequest grid;
    grid.lines = {Line({Box::Memo3, 3}, "0", "0,3", "0,3"), Line({Box::Memo1, 0}, "0,1", "0,3", "0,1")};
    grid.figures = figures;
    return grid;
}

const long double kDts[] = {0, 0.3L};
const long double kScaledKps[] = {0.1L, 0.2L, 0.3L};

pidanalysis::SweepStability LoopGridStability(std::size_t row) {
    const long double dt = kDts[row / 3], kp = kScaledKps[row % 3];
    return {pidanalysis::SummaryOf(pidanalysis::NormalLoop{0.1L, 0.1L, 0.01L, dt}),
            pidanalysis::SummaryOf(pidanalysis::ScaledLoop{kp, 0.01L, 0.05L, 0.7L})};
}

// Each row is the metrics sweep's, the loops' figures of its values before
// the error, a run that stopped holding them too.
TEST(SweepStability, RowsAreTheMetricsRowsWithTheLoopsFiguresBeforeTheError) {
    const SweepRequest grid = LoopGrid(SweepFigures::MetricsAndStability);
    std::size_t stopped = 0;
    const std::vector<std::string> rows = Sweep(grid, 3, stopped);
    EXPECT_EQ(stopped, 3u);
    const pidanalysis::SweepLayout layout = SweepLayoutOf(grid);
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0], pidanalysis::StabilitySweepHeader(layout));
    for (std::size_t k = 0; k < 6; ++k) {
        const pidanalysis::SweepStability stability = LoopGridStability(k);
        EXPECT_EQ(rows[k + 1], ExpectedRow(layout, {{Box::Memo3, 3}, {Box::Memo1, 0}}, grid.ValueTexts(k), &stability))
            << k;
    }
    // No loop at Dt 0: the normal PID's three fields are empty.
    EXPECT_TRUE(
        rows[1].ends_with(",,,0.9934593432166254,6.968641114982578,93.8130326745602,"
                          "Floating point division by zero.\n"))
        << rows[1];
}

// Without runs: the values, the same figures and the error column, whatever
// the number of threads.
TEST(SweepStability, StabilityOnlyRowsHoldTheSameFiguresOnAnyNumberOfThreads) {
    const SweepRequest grid = LoopGrid(SweepFigures::StabilityOnly);
    std::size_t failed = 1;
    const std::vector<std::string> rows = Sweep(grid, 1, failed);
    EXPECT_EQ(failed, 0u);
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0],
              "memo3:3,memo1:0,normal_spectral_radius,normal_gain_margin,normal_phase_margin,"
              "scaled_spectral_radius,scaled_gain_margin,scaled_phase_margin,error\n");
    for (std::size_t k = 0; k < 6; ++k)
        EXPECT_EQ(rows[k + 1], pidanalysis::StabilityOnlyRow(grid.ValueTexts(k), LoopGridStability(k))) << k;
    for (const unsigned threads : {2u, 4u}) EXPECT_EQ(Sweep(grid, threads, failed), rows) << threads;
}

// A value that does not convert: the first in the runs' order (memo3's,
// then memo1's) is the row's error; the other loop keeps its figures.
TEST(SweepStability, AValueThatDoesNotConvertIsTheRowsError) {
    struct Case {
        const char* name;
        std::vector<LineSetting> settings;
        const char* message;
        bool normalFigures;
    };
    for (const Case& c : {Case{"scaled", {{{Box::Memo1, 2}, "x"}}, "'x' is not a valid floating point value.", true},
                          Case{"both",
                               {{{Box::Memo1, 2}, "x"}, {{Box::Memo3, 1}, "y"}},
                               "'y' is not a valid floating point value.",
                               false}}) {
        BoxTexts texts = kTexts;
        ApplySettings(texts, c.settings);
        const SweepRequest grid = LoopGrid(SweepFigures::StabilityOnly);
        std::vector<std::string> rows;
        const std::size_t failed =
            RunSweep(texts, grid, U',', 2, [&](std::string_view row) { rows.emplace_back(row); });
        EXPECT_EQ(failed, 6u) << c.name;
        ASSERT_EQ(rows.size(), 7u) << c.name;
        for (std::size_t k = 0; k < 6; ++k) {
            pidanalysis::SweepStability stability{LoopGridStability(k).normal, std::nullopt};
            if (!c.normalFigures) stability.normal.reset();
            EXPECT_EQ(rows[k + 1], pidanalysis::StabilityOnlyRow(grid.ValueTexts(k), stability, c.message))
                << c.name << ' ' << k;
        }
    }
}

std::size_t VmSize() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmSize:")) return std::stoull(line.substr(7)) * 1024;
    return 0;
}

// Runs check in a child process whose address space may grow by headroom
// bytes; the child's exit status: 0 when check returns 0, 2 when the limit
// cannot be set.
int StatusUnderAddressSpaceLimit(std::size_t headroom, const std::function<int()>& check) {
    const pid_t child = fork();
    if (child == -1) return -1;
    if (child == 0) {
        const rlimit limit{VmSize() + headroom, RLIM_INFINITY};
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
        _exit(check());
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Under an address-space limit each worker's thread counts too: many threads
// give the rows one thread gives, and a run too long for the memory gets its
// error row while the sweep goes on. (Not under ThreadSanitizer, whose shadow
// memory a limit starves.)
TEST(SweepMemory, SameRowsOnAnyNumberOfThreadsUnderAnAddressSpaceLimit) {
    SweepRequest sweep;
    // Runs of 10^6 steps: room for two at a time besides the reserve.
    sweep.lines = {Line({Box::Memo5, 0}, "1000000", "1000003", "1"), Line({Box::Memo3, 0}, "0,1", "0,2", "0,1")};
    EXPECT_EQ(StatusUnderAddressSpaceLimit(std::size_t{500} << 20,
                                           [&] {
                                               std::size_t stopped = 1;
                                               const std::vector<std::string> one = Sweep(sweep, 1, stopped);
                                               if (stopped != 0 || one.size() != 9) return 3;
                                               return Sweep(sweep, 64, stopped) == one && stopped == 0 ? 0 : 4;
                                           }),
              0);
    // Room for less than 24 MiB of points: a run of 10^8 steps takes more
    // even coded (a chunk's summaries alone take a third of a byte a step).
    SweepRequest tooLong;
    tooLong.lines = {Line({Box::Memo5, 0}, "1000", "100001000", "100000000")};
    EXPECT_EQ(StatusUnderAddressSpaceLimit(
                  std::size_t{280} << 20,
                  [&] {
                      std::size_t stopped = 0;
                      const std::vector<std::string> rows = Sweep(tooLong, 64, stopped);
                      if (stopped != 1 || rows.size() != 3 || rows[1] != ExpectedRow("1000", {Box::Memo5, 0})) return 5;
                      return rows[2].ends_with(",Out of memory.\n") ? 0 : 6;
                  }),
              0);
}

// A worker keeps a long run's Series1 coded, as the run alone keeps it: a
// run of 4 * 10^6 steps, whose plain column (32 MB) does not fit in less than
// 24 MiB of points, gives its row there as it does without a limit.
TEST(SweepMemory, AWorkerNeedsNoMoreThanTheRunItMakes) {
    SweepRequest sweep;
    sweep.lines = {Line({Box::Memo5, 0}, "4000000", "4000000", "1")};
    std::size_t stopped = 1;
    const std::vector<std::string> rows = Sweep(sweep, 1, stopped);
    ASSERT_EQ(stopped, 0u);
    EXPECT_EQ(
        StatusUnderAddressSpaceLimit(std::size_t{280} << 20,
                                     [&] {
                                         std::size_t limitedStopped = 1;
                                         return Sweep(sweep, 1, limitedStopped) == rows && limitedStopped == 0 ? 0 : 3;
                                     }),
        0);
}

// A failure outside a run (here its texts cannot be copied) gives that value
// its error row, and the sweep goes on to the next value.
TEST(SweepMemory, AValueWhoseTextsCannotBeCopiedGetsItsErrorRow) {
#if defined(PIDCOMPARE_ADDRESS_SANITIZER)
    GTEST_SKIP() << "AddressSanitizer ends the process when an allocation fails";
#endif
    BoxTexts texts = kTexts;
    texts.memo1 += "\r\n" + std::string(std::size_t{256} << 20, 'x');  // a note after the lines read
    SweepRequest sweep;
    sweep.lines = {Line({Box::Memo3, 0}, "0,1", "0,2", "0,1")};
    // Room for the runs and a worker, not for a second copy of the texts.
    EXPECT_EQ(StatusUnderAddressSpaceLimit(
                  std::size_t{128} << 20,
                  [&] {
                      std::vector<std::string> rows;
                      const std::size_t stopped =
                          RunSweep(texts, sweep, U',', 1, [&](std::string_view row) { rows.emplace_back(row); });
                      if (stopped != 2 || rows.size() != 3) return 3;
                      for (const char* value : {"0,1", "0,2"})
                          if (std::find(rows.begin(), rows.end(),
                                        pidanalysis::SweepErrorRow({}, {value}, "Out of memory.")) == rows.end())
                              return 4;
                      return 0;
                  }),
              0);
}

}  // namespace
}  // namespace pidbatch
