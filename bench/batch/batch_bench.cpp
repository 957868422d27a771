// `pidcompare --batch --csv /dev/null` at 10^7 steps beside the run alone (the
// simulation into bare vectors, as bench_core's BM_RunCommand) and beside the
// table alone: the ratio is what loading the files, keeping the series and
// writing the CSV add to the simulation; and with --effort, beside it.
//
//   run: build/bench/batch/bench_batch --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include "batch_run.h"
#include "click_workload.h"
#include "median_reporter.h"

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

}  // namespace

int main(int argc, char** argv) {
    BENCHMARK(BM_RunAlone)->Arg(10'000'000)->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_BatchCsv)->Args({10'000'000, 0})->Args({10'000'000, 1})->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_CsvTable)->Arg(10'000'000)->Unit(benchmark::kMillisecond);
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
    benchmark::Shutdown();
    return 0;
}
