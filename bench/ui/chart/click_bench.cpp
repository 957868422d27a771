// A click of the window as the user makes it (OK pressed on the real window,
// its runs handed to the storing thread, the files saved, the chart drawn)
// beside the same simulation into sinks that keep nothing (`--batch`): the
// ratios are what storing, saving and showing the points add, in processor
// time (both threads) and in wall time. Also the click after a long run, which
// empties the chart, and the memory the series take per point for three kinds
// of data.
//
//   QT_QPA_PLATFORM is set to offscreen here; run: build/bench/ui/chart/bench_click
#include "click_workload.h"
#include "median_reporter.h"

#include <pidbatch/discarding_sink.h>
#include <pidcore/pidcore.h>
#include <pidui/chart.h>
#include <pidui/error_box.h>
#include <pidui/unit1.h>
#include <pidui/value_memo.h>

#include <QPushButton>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using pidcore::Point;

constexpr std::int64_t kNextSteps = 41;  // the next click's Limit: 40

// The simulation alone, as the command line runs it.
void BM_BareRun(benchmark::State& state) {
    const std::int64_t steps = state.range(0);
    const pidcore::TextLines memo5(Memo5For(steps)), memo3(kMemo3), memo1(kMemo1);
    pidbatch::DiscardingSink series1, series2, series3;
    for (auto _ : state) pidcore::RunCommand(memo5, memo3, memo1, series1, series2, series3, '.');
    state.SetItemsProcessed(state.iterations() * steps);
}

// The window in a folder of its own that holds its three parameter files.
class WindowAt {
public:
    WindowAt()
        : folder_(std::filesystem::temp_directory_path() / "pidcompare-click-bench"),
          previous_(std::filesystem::current_path()) {
        std::filesystem::create_directories(folder_);
        for (const auto& [name, text] : {std::pair{"memo1.txt", kMemo1}, {"memo3.txt", kMemo3}, {"memo5.txt", "40"}})
            std::ofstream(folder_ / name) << text;
        std::filesystem::current_path(folder_);
        form_ = std::make_unique<pidui::TForm1>();
        form_->Chart1->resize(760, 558);
    }
    ~WindowAt() {
        form_.reset();
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
    }
    WindowAt(const WindowAt&) = delete;
    WindowAt& operator=(const WindowAt&) = delete;

    void SetSteps(std::int64_t steps) { form_->Memo5->setPlainText(QString::fromStdString(Memo5For(steps))); }
    // OK, and the chart drawn as the repaint after it draws it.
    void Click() {
        form_->Button1->click();
        QImage image = form_->Chart1->Render();
        benchmark::DoNotOptimize(image.bits());
    }
    std::size_t Points() const { return form_->Series3->Count(); }

private:
    std::filesystem::path folder_;
    std::filesystem::path previous_;
    std::unique_ptr<pidui::TForm1> form_;
};

void BM_Click(benchmark::State& state) {
    const std::int64_t steps = state.range(0);
    WindowAt window;
    window.SetSteps(steps);
    for (auto _ : state) window.Click();
    if (window.Points() != static_cast<std::size_t>(steps)) state.SkipWithError("the click did not complete");
    state.SetItemsProcessed(state.iterations() * steps);
}

// The click at Limit 40 after one of state.range(0) steps: the chart emptied
// of the long run's points.
void BM_NextClick(benchmark::State& state) {
    WindowAt window;
    for (auto _ : state) {
        state.PauseTiming();
        window.SetSteps(state.range(0));
        window.Click();
        window.SetSteps(kNextSteps);
        state.ResumeTiming();
        window.Click();
    }
    if (window.Points() != static_cast<std::size_t>(kNextSteps)) state.SkipWithError("the click did not complete");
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
            pidcore::RunCommand(pidcore::TextLines(memo5s[state.range(0)]), pidcore::TextLines("2\n0.5\n0.05\n0.1"),
                                pidcore::TextLines("0.1\n0.1\n0.01\n1"), *series[0], *series[1], *series[2], '.');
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
    pidui::TApplication app(argc, argv);
    // Registered at run time, the bare run beside the click at each Limit (the
    // BENCHMARK macro registers once, where the loop would reach it twice).
    for (const std::int64_t steps : {10'000'000, 100'000'000}) {
        // Processor time of the whole process: the click uses two threads.
        benchmark::RegisterBenchmark("BM_BareRun", BM_BareRun)
            ->Arg(steps)
            ->MeasureProcessCPUTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_Click", BM_Click)
            ->Arg(steps)
            ->MeasureProcessCPUTime()
            ->Unit(benchmark::kMillisecond);
    }
    BENCHMARK(BM_NextClick)->Arg(100'000'000)->Iterations(3)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_BytesPerPoint)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* steps : {"10000000", "100000000"}) {
        const auto bare = reporter.Seconds(std::string("BM_BareRun/") + steps);
        const auto click = reporter.Seconds(std::string("BM_Click/") + steps);
        if (bare && click)
            std::cout << "click of " << steps << " steps over the bare run: processor time "
                      << click->second / bare->second << " x, wall time " << click->first / bare->first << " x\n";
    }
    if (const auto next = reporter.Seconds("BM_NextClick/100000000"))  // in its unit, ms
        std::cout << "next click after 100000000 steps: processor time " << next->second << " ms, wall time "
                  << next->first << " ms\n";
    benchmark::Shutdown();
    return 0;
}
