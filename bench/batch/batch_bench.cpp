// `pidcompare --batch --csv /dev/null` at 10^7 steps beside the run alone (the
// simulation into bare vectors, as bench_core's BM_RunCommand) and beside the
// table alone: the ratio is what loading the files, keeping the series and
// writing the CSV add to the simulation; and with --effort, beside it. And
// the rows of a sweep that does not simulate (--stability-only) over a
// 1000 x 1000 grid of the normal PID's Kp and Ki, on one and on two threads,
// beside the same rows made bare (the loops' summaries and the row's text,
// the values given): what reading the values from the texts and the pool add.
//
//   run: build/bench/batch/bench_batch --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include "batch_run.h"
#include "click_workload.h"
#include "median_reporter.h"

#include <pidanalysis/stability.h>
#include <pidbatch/sweep.h>
#include <pidcore/pidcore.h>
#include <pidtable/csv_table.h>
#include <pidseries/value_column.h>
#include <pidstorage/atomic_file.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

namespace {

void BM_RunAlone(benchmark::State& state) { RunAlone(state); }

// The whole batch command in a folder of its own: files loaded, the series
// kept, the table written to /dev/null; with the controllers' u when the
// second argument is 1.
void BM_BatchCsv(benchmark::State& state) {
    const std::int64_t steps = state.range(0);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "pidcompare-batch-bench";
    std::filesystem::create_directories(folder);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    pidstorage::SaveFileAtomically("memo1.txt", kMemo1, pidstorage::kParameterFile);
    pidstorage::SaveFileAtomically("memo3.txt", kMemo3, pidstorage::kParameterFile);
    pidstorage::SaveFileAtomically("memo5.txt", Memo5For(steps), pidstorage::kParameterFile);
    pidbatch::BatchOptions options;
    options.csvFile = "/dev/null";
    options.effort = state.range(1) != 0;
    for (auto _ : state)
        if (pidbatchqt::RunBatch(options) != pidbatchqt::kExitCompleted)
            state.SkipWithError("the run did not complete");
    state.SetItemsProcessed(state.iterations() * steps);
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
}

// The table alone, from kept series, to /dev/null.
void BM_CsvTable(benchmark::State& state) {
    const std::int64_t steps = state.range(0);
    pidseries::MemoryBudget budget(std::numeric_limits<std::size_t>::max());
    pidseries::ValueColumn series1(budget), series2(budget), series3(budget);
    pidcore::RunCommand(pidcore::TextLines(Memo5For(steps)), pidcore::TextLines(kMemo3), pidcore::TextLines(kMemo1),
                        series1, series2, series3, '.');
    const pidtable::CsvTable table(series1, series2, series3);
    for (auto _ : state) pidstorage::SaveFileAtomically("/dev/null", table, pidstorage::kScriptOutput);
    state.SetItemsProcessed(state.iterations() * steps);
}

const pidbatch::BoxTexts kStabilityTexts{kMemo1, kMemo3, Memo5For(400)};

pidbatch::SweepRequest StabilityGrid() {
    pidbatch::SweepRequest grid;
    grid.lines = {{{pidbatch::Box::Memo3, 0}, pidbatch::DecimalRange::Parse("0.025", "25", "0.025", '.', 1000)},
                  {{pidbatch::Box::Memo3, 1}, pidbatch::DecimalRange::Parse("0.4", "400", "0.4", '.', 1000)}};
    grid.figures = pidbatch::SweepFigures::StabilityOnly;
    return grid;
}

void BM_StabilityOnlySweep(benchmark::State& state) {
    const pidbatch::SweepRequest grid = StabilityGrid();
    for (auto _ : state) {
        std::size_t bytes = 0;
        pidbatch::RunSweep(kStabilityTexts, grid, '.', static_cast<unsigned>(state.range(0)),
                           [&bytes](std::string_view row) { bytes += row.size(); });
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(grid.Runs()));
}

// The same rows on the calling thread, the loops' values given.
void BM_StabilityRowsBare(benchmark::State& state) {
    const pidbatch::SweepRequest grid = StabilityGrid();
    const pidanalysis::ScaledLoop scaled{0.5L, 0.0625L, 0.125L, 0.75L};
    const auto normal = [](std::size_t i, std::size_t j) {
        return pidanalysis::NormalLoop{0.025L * static_cast<long double>(i + 1), 0.4L * static_cast<long double>(j + 1),
                                       0.125L, 0.01L};
    };
    for (auto _ : state) {
        std::size_t bytes = 0;
        const pidanalysis::LoopSummary fixed = pidanalysis::SummaryOf(scaled);
        for (std::size_t i = 0; i < 1000; ++i)
            for (std::size_t j = 0; j < 1000; ++j)
                bytes += pidanalysis::StabilityOnlyRow({grid.lines[0].values.Text(i), grid.lines[1].values.Text(j)},
                                                       {pidanalysis::SummaryOf(normal(i, j)), fixed})
                             .size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * 1'000'000);
}

}  // namespace

int main(int argc, char** argv) {
    BENCHMARK(BM_RunAlone)->Arg(10'000'000)->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_BatchCsv)->Args({10'000'000, 0})->Args({10'000'000, 1})->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_CsvTable)->Arg(10'000'000)->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_StabilityOnlySweep)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
    BENCHMARK(BM_StabilityRowsBare)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto run = reporter.Seconds("BM_RunAlone/10000000");
    const auto batch = reporter.Seconds("BM_BatchCsv/10000000/0");
    const auto effort = reporter.Seconds("BM_BatchCsv/10000000/1");
    const auto table = reporter.Seconds("BM_CsvTable/10000000");
    if (run && batch)
        std::cout << "--batch --csv /dev/null at 10^7 steps: " << batch->first / run->first
                  << " x BM_RunAlone/10000000\n";
    if (batch && effort) std::cout << "--effort: " << effort->first / batch->first << " x BM_BatchCsv/10000000/0\n";
    if (run && table) std::cout << "the table alone: " << table->first / run->first << " x BM_RunAlone/10000000\n";
    const auto sweep1 = reporter.Seconds("BM_StabilityOnlySweep/1");
    const auto sweep2 = reporter.Seconds("BM_StabilityOnlySweep/2");
    const auto bare = reporter.Seconds("BM_StabilityRowsBare");
    if (sweep2) std::cout << "10^6 stability-only rows on 2 threads: " << sweep2->first / 1e3 << " s wall time\n";
    if (sweep1 && sweep2) std::cout << "on 2 threads: " << sweep1->first / sweep2->first << " x as fast as on 1\n";
    if (sweep1 && bare) std::cout << "on 1 thread: " << sweep1->first / bare->first << " x the bare rows\n";
    benchmark::Shutdown();
    return 0;
}
