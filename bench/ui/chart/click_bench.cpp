// A click of the window as the user makes it, into the chart's own series,
// beside the same simulation into bare vectors (bench_core's BM_RunCommand):
// the ratio is what storing, saving and showing the points add. Also the
// memory the series take per point for three kinds of data.
//
//   QT_QPA_PLATFORM is set to offscreen here; run: build/bench/chart/bench_click
#include "click_workload.h"
#include "median_reporter.h"
#include "series_points.h"

#include <pidcore/pidcore.h>
#include <pidstorage/atomic_file.h>
#include <pidui/chart.h>

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

using pidcore::Point;

void BM_RunCommand(benchmark::State& state) { RunAlone(state); }

// The window's click: the series filled, the three boxes saved, the chart drawn.
void BM_Click(benchmark::State& state) {
    const std::int64_t steps = state.range(0);
    const std::string text5 = Memo5For(steps);
    const pidcore::TextLines memo5(text5), memo3(kMemo3), memo1(kMemo1);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "pidcompare-click-bench";
    std::filesystem::create_directories(folder);
    pidui::TChart chart(nullptr);
    chart.resize(760, 558);
    pidplot::TLineSeries* series1 = chart.AddSeries(Qt::red);
    pidplot::TLineSeries* series2 = chart.AddSeries(Qt::green);
    pidplot::TLineSeries* series3 = chart.AddSeries(Qt::blue);
    for (auto _ : state) {
        pidcore::RunCommand(memo5, memo3, memo1, *series1, *series2, *series3, '.');
        pidstorage::SaveFileAtomically((folder / "memo1.txt").string(), kMemo1);
        pidstorage::SaveFileAtomically((folder / "memo3.txt").string(), kMemo3);
        pidstorage::SaveFileAtomically((folder / "memo5.txt").string(), text5);
        QImage image = chart.Render();
        benchmark::DoNotOptimize(image.bits());
    }
    if (series3->Count() != static_cast<std::size_t>(steps)) state.SkipWithError("the click did not complete");
    state.SetItemsProcessed(state.iterations() * steps);
    std::filesystem::remove_all(folder);
}

std::size_t StatusBytes(const char* key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0) return std::stoull(line.substr(std::string(key).size() + 1)) * 1024;
    return 0;
}

// Peak resident memory over what the process held before, per point kept:
// the click's parameters at Limit 10^7 (the example's and a ramp through the
// whole run), and data that does not compress.
void BM_BytesPerPoint(benchmark::State& state) {
    const char* const memo5s[] = {"10000000\n100\n200\n300\n0.1\n10\n5\n25",
                                  "10000000\n1\n2\n10000000\n0.001\n1\n1\n1"};
    std::size_t points = 0, peak = 0;
    for (auto _ : state) {
        pidui::TChart chart(nullptr);
        pidplot::TLineSeries* series[] = {chart.AddSeries(Qt::red), chart.AddSeries(Qt::green),
                                          chart.AddSeries(Qt::blue)};
        std::vector<Point> noise;
        if (state.range(0) == 2) {  // made before the peak is measured
            std::mt19937_64 random(1);
            noise.resize(std::size_t{10'000'000} / 4);
            for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = {double(i), std::bit_cast<double>(random())};
        }
        std::ofstream("/proc/self/clear_refs") << "5";  // restarts the peak
        const std::size_t before = StatusBytes("VmRSS");
        if (state.range(0) < 2) {
            pidcore::RunCommand(pidcore::TextLines(memo5s[state.range(0)]),
                                pidcore::TextLines("2\n0.5\n0.05\n0.1"), pidcore::TextLines("0.1\n0.1\n0.01\n1"),
                                *series[0], *series[1], *series[2], '.');
        } else {
            series[0]->Add(noise);
        }
        peak = StatusBytes("VmHWM") - before;
        points = series[0]->Count() + series[1]->Count() + series[2]->Count();
    }
    state.counters["bytes_per_point"] = double(peak) / double(points);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BENCHMARK(BM_RunCommand)->Arg(10'000'000)->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_Click)->Arg(10'000'000)->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_BytesPerPoint)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto bare = reporter.Seconds("BM_RunCommand/10000000");
    const auto click = reporter.Seconds("BM_Click/10000000");
    if (bare && click) std::cout << "click of 10^7 steps: " << click->first / bare->first << " x BM_RunCommand/10000000\n";
    benchmark::Shutdown();
    return 0;
}
