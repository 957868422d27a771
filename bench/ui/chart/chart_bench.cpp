// A full repaint of the chart at the window's size, with 10^3, 10^7 and 10^8
// points in each of the three series, in the automatic, a zoomed and a panned
// view. Prints, after the table, how much longer the large repaints take.
// The charts of 10^8 points take about 3 GB while the benchmark runs.
//
//   QT_QPA_PLATFORM is set to offscreen here; run: build/bench/chart/bench_chart
#include "chart_fixture.h"
#include "median_reporter.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kSizes[] = {1'000, 10'000'000, 100'000'000};

enum class View { Automatic, Zoomed, Panned };
const char* const kViewNames[] = {"automatic", "zoomed", "panned"};

// One chart per number of points, filled once; each benchmark sets its view.
// The charts belong to main, so that they go before the application does.
using Charts = std::map<std::size_t, std::unique_ptr<pidui::TChart>>;

pidui::TChart& ChartWith(Charts& charts, std::size_t points, View view) {
    auto& chart = charts[points];
    if (!chart) {
        chart = std::make_unique<pidui::TChart>();
        chart->resize(760, 558);
        const QColor colours[] = {pidui::kRed, pidui::kGreen, pidui::kBlue};
        for (unsigned s = 0; s < 3; ++s) chart->AddSeries(colours[s])->Add(RandomWalk(points, s + 1));
    }
    QRect plot = chart->Layout().plot;
    Drag(*chart, Qt::LeftButton, plot.center(), plot.center() - QPoint(50, 50));  // automatic ranges
    plot = chart->Layout().plot;
    if (view == View::Zoomed)
        Drag(*chart, Qt::LeftButton, plot.topLeft() + QPoint(plot.width() / 4, plot.height() / 4),
             plot.center() + QPoint(plot.width() / 4, plot.height() / 4));
    if (view == View::Panned) Drag(*chart, Qt::RightButton, plot.center(), plot.center() + QPoint(-150, 60));
    return *chart;
}

void Repaint(benchmark::State& state, Charts& charts, std::size_t points, View view) {
    pidui::TChart& chart = ChartWith(charts, points, view);
    for (auto _ : state) {
        QImage image = chart.Render();
        benchmark::DoNotOptimize(image.bits());
    }
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Charts charts;
    for (int v = 0; v < 3; ++v)
        for (std::size_t points : kSizes)
            benchmark::RegisterBenchmark(
                (std::string("Repaint/") + kViewNames[v] + "/" + std::to_string(points)).c_str(),
                [&charts, points, v](benchmark::State& state) { Repaint(state, charts, points, View(v)); })
                ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Each view's large repaints over its small one.
    for (const char* view : kViewNames) {
        const auto small = reporter.Seconds(std::string("Repaint/") + view + "/1000");
        for (std::size_t points : {kSizes[1], kSizes[2]}) {
            const auto large = reporter.Seconds(std::string("Repaint/") + view + "/" + std::to_string(points));
            if (small && large)
                std::cout << "repaint " << view << ": " << points << " points per series take "
                          << large->first / small->first << " x the time of 1000 (" << large->second / small->second
                          << " x in processor time)\n";
        }
    }
    benchmark::Shutdown();
    return 0;
}
