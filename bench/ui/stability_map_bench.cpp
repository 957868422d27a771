// The 400 x 400 stable-region map of the normal example over Kp and Ki, as
// the user meets it: in the stability window, computed a slice at a time from
// the event loop until it is shown; beside it the same grid computed on one
// and on two threads without the event loop, and its drawing alone. The
// command line's map at the image's default size, on one and two threads.
// Run on two cores (taskset -c 12,13) for the goal: at most 0.3 s.
#include "median_reporter.h"
#include "run_loops.h"
#include "save_dialog.h"
#include "stability_map_view.h"

#include <pidplot/chart_image.h>
#include <pidplot/stability_map.h>
#include <pidplot/stability_map_image.h>

#include <QApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <iostream>

namespace {

const pidcore::TNormalPidParams kNormal{2, 0.5L, 0.05L, 0.1L};
const pidcore::TScaledPidParams kScaled{0.1L, 0.1L, 0.01L, 1};
constexpr int kSide = pidui::StabilityMapView::kSamples;

pidplot::RadiusGrid Grid() {
    const pidplot::MapLoop loop = pidplot::MapLoopOf(kNormal);
    return {loop, pidplot::AutomaticMapAxis(loop, 0), pidplot::AutomaticMapAxis(loop, 1), kSide, kSide};
}

// From the values set until the map is shown, as a run's end starts it.
void BM_WindowMap(benchmark::State& state) {
    pidui::SaveDialog dialog;
    pidui::StabilityMapView view(&dialog, nullptr);
    view.resize(520, 480);
    view.show();
    QEventLoop shown;
    QObject::connect(&view, &pidui::StabilityMapView::MapDrawn, &shown, [&shown] { shown.quit(); });
    const pidui::RunLoops loops{kNormal, kScaled};
    for (auto _ : state) {
        view.SetLoops(loops);
        shown.exec();
        // Its first repaint, as the window shows it.
        benchmark::DoNotOptimize(view.Render());
    }
}

void BM_Computed(benchmark::State& state) {
    for (auto _ : state) {
        pidplot::RadiusGrid grid = Grid();
        grid.ComputeAll(static_cast<unsigned>(state.range(0)));
        benchmark::DoNotOptimize(grid.RadiusAt(0, 0));
    }
}

void BM_Drawn(benchmark::State& state) {
    pidplot::RadiusGrid grid = Grid();
    grid.ComputeAll();
    QImage image = pidplot::NewChartImage({520, 480}, 96, 96, 1);
    for (auto _ : state) {
        pidplot::RenderStabilityMap(image, grid, QLocale::c());
        benchmark::DoNotOptimize(image.bits());
    }
}

// `--stability-map` at the chart image's default size (a point for each
// pixel of its plot).
void BM_CommandLineMap(benchmark::State& state) {
    const pidplot::MapLoop loop = pidplot::MapLoopOf(kNormal);
    QImage image = pidplot::NewChartImage({760, 558}, 96, 96, 1);
    for (auto _ : state) {
        pidplot::DrawStabilityMap(image, loop, pidplot::AutomaticMapAxis(loop, 0), pidplot::AutomaticMapAxis(loop, 1),
                                  QLocale::c(), static_cast<unsigned>(state.range(0)));
        benchmark::DoNotOptimize(image.bits());
    }
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RegisterBenchmark("BM_WindowMap", BM_WindowMap)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_Computed", BM_Computed)
        ->Unit(benchmark::kMillisecond)
        ->Arg(1)
        ->Arg(2)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_Drawn", BM_Drawn)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_CommandLineMap", BM_CommandLineMap)
        ->Unit(benchmark::kMillisecond)
        ->Arg(1)
        ->Arg(2)
        ->UseRealTime();
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Real time, in milliseconds per iteration.
    const auto window = reporter.Seconds("BM_WindowMap");
    const auto one = reporter.Seconds("BM_Computed/1");
    const auto two = reporter.Seconds("BM_Computed/2");
    const auto drawn = reporter.Seconds("BM_Drawn");
    const auto line1 = reporter.Seconds("BM_CommandLineMap/1");
    const auto line2 = reporter.Seconds("BM_CommandLineMap/2");
    if (window)
        std::cout << "400 x 400 map in the window, from the values to the map shown: " << window->first / 1e3 << " s\n";
    if (window && one)
        std::cout << "the window's slices: " << window->first / one->first << " x the grid on one thread\n";
    if (one && two) std::cout << "grid on 2 threads: " << one->first / two->first << " x as fast as on 1\n";
    if (drawn && one) std::cout << "drawing: " << drawn->first / one->first * 100 << " % of the grid on one thread\n";
    if (line1 && line2)
        std::cout << "command line's map (760 x 558): " << line1->first / 1e3 << " s on 1 thread, "
                  << line2->first / 1e3 << " s on 2\n";
    benchmark::Shutdown();
    return 0;
}
