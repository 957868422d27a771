// The readout under the pointer with 10^3 and with 10^7 points in each of the
// window's three series: the lookup alone (the nearest point of each series)
// and a whole pointer move over the chart (layout kept, lookup, text, popup).
// Prints, after the table, how much longer each takes with the many points.
// The lookup also runs at 10^5 points: past a few thousand, a read seldom
// finds its block of the coded store decoded, which costs the same however
// many blocks there are.
//
//   QT_QPA_PLATFORM is set to offscreen here; run: build/bench/chart/bench_readout
#include "chart_fixture.h"
#include "median_reporter.h"

#include <pidplot/value_readout.h>

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Subject {
    std::unique_ptr<pidui::TChart> chart;
    std::vector<const pidplot::TLineSeries*> series;
};

// One chart per number of points, filled once; the charts go before the
// application does.
using Subjects = std::map<std::size_t, Subject>;

Subject& ChartWith(Subjects& subjects, std::size_t points) {
    Subject& subject = subjects[points];
    if (!subject.chart) {
        subject.chart = std::make_unique<pidui::TChart>();
        subject.chart->resize(760, 558);
        const QColor colours[] = {pidui::kRed, pidui::kGreen, pidui::kBlue};
        for (unsigned s = 0; s < 3; ++s) {
            pidplot::TLineSeries* series = subject.chart->AddSeries(colours[s]);
            series->SetTitle(QString("series %1").arg(s + 1));
            series->Add(RandomWalk(points, s + 1));
            subject.series.push_back(series);
        }
    }
    return subject;
}

// Places spread over the whole range in no order, so that reads seldom find
// their block already decoded.
class Scatter {
public:
    std::size_t Next(std::size_t below) {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::size_t>((state_ >> 33) % below);
    }

private:
    std::uint64_t state_ = 1;
};

void BM_ReadoutAt(benchmark::State& state, Subjects* subjects) {
    const auto points = static_cast<std::size_t>(state.range(0));
    const Subject& subject = ChartWith(*subjects, points);
    Scatter scatter;
    for (auto _ : state) {
        const double x = static_cast<double>(scatter.Next(points)) + 0.3;
        auto readout = pidplot::ReadoutAt(subject.series, x, 0.5);
        benchmark::DoNotOptimize(readout);
    }
}

void BM_Hover(benchmark::State& state, Subjects* subjects) {
    pidui::TChart& chart = *ChartWith(*subjects, static_cast<std::size_t>(state.range(0))).chart;
    const QRect plot = chart.Layout().plot;
    Scatter scatter;
    for (auto _ : state) {
        const QPoint at(plot.left() + static_cast<int>(scatter.Next(plot.width())), plot.center().y());
        SendMouse(chart, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, at);
    }
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Subjects subjects;
    benchmark::RegisterBenchmark("BM_ReadoutAt", BM_ReadoutAt, &subjects)->Arg(1000)->Arg(100000)->Arg(10000000);
    benchmark::RegisterBenchmark("BM_Hover", BM_Hover, &subjects)
        ->Arg(1000)
        ->Arg(10000000)
        ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const struct {
        const char* name;
        const char* small;
        const char* smallName;
    } ratios[] = {{"BM_ReadoutAt", "1000", "10^3"}, {"BM_ReadoutAt", "100000", "10^5"}, {"BM_Hover", "1000", "10^3"}};
    for (const auto& r : ratios) {
        const auto small = reporter.Seconds(std::string(r.name) + "/" + r.small);
        const auto large = reporter.Seconds(std::string(r.name) + "/10000000");
        if (small && large)
            std::cout << r.name << ": 10^7 points per series take " << large->first / small->first << " x the time of "
                      << r.smallName << " (" << large->second / small->second << " x in processor time)\n";
    }
    benchmark::Shutdown();
    return 0;
}
