// A full repaint of the chart at the window's size, with 10^3 and with 10^7
// points in each of the three series, in the automatic, a zoomed and a panned
// view. Prints, after the table, how much longer the large repaint takes.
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

enum class TView { Automatic, Zoomed, Panned };
const char* const kViewNames[] = {"automatic", "zoomed", "panned"};

// One chart per number of points, filled once; each benchmark sets its view.
TChart& ChartWith(std::size_t points, TView view) {
    static std::map<std::size_t, std::unique_ptr<TChart>> charts;
    auto& chart = charts[points];
    if (!chart) {
        chart = std::make_unique<TChart>();
        chart->resize(760, 558);
        const QColor colours[] = {kRed, kGreen, kBlue};
        for (unsigned s = 0; s < 3; ++s) chart->AddSeries(colours[s])->Add(RandomWalk(points, s + 1));
    }
    QRect plot = chart->Layout().plot;
    Drag(*chart, Qt::LeftButton, plot.center(), plot.center() - QPoint(50, 50));  // automatic ranges
    plot = chart->Layout().plot;
    if (view == TView::Zoomed)
        Drag(*chart, Qt::LeftButton, plot.topLeft() + QPoint(plot.width() / 4, plot.height() / 4),
             plot.center() + QPoint(plot.width() / 4, plot.height() / 4));
    if (view == TView::Panned) Drag(*chart, Qt::RightButton, plot.center(), plot.center() + QPoint(-150, 60));
    return *chart;
}

void Repaint(benchmark::State& state, std::size_t points, TView view) {
    TChart& chart = ChartWith(points, view);
    for (auto _ : state) {
        QImage image = chart.Render();
        benchmark::DoNotOptimize(image.bits());
    }
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (int v = 0; v < 3; ++v)
        for (std::size_t points : {std::size_t{1000}, std::size_t{10000000}})
            benchmark::RegisterBenchmark(
                (std::string("Repaint/") + kViewNames[v] + "/" + std::to_string(points)).c_str(),
                [points, v](benchmark::State& state) { Repaint(state, points, TView(v)); })
                ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    TMedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Each view's large repaint over its small one.
    for (const char* view : kViewNames) {
        const auto small = reporter.Seconds(std::string("Repaint/") + view + "/1000");
        const auto large = reporter.Seconds(std::string("Repaint/") + view + "/10000000");
        if (small && large)
            std::cout << "repaint " << view << ": 10^7 points per series take " << large->first / small->first
                      << " x the time of 10^3 (" << large->second / small->second << " x in processor time)\n";
    }
    benchmark::Shutdown();
    return 0;
}
