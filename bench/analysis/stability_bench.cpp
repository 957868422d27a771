// The stability analysis: one loop's whole analysis (ranges included) and
// its summary; 10^6 rows of a sweep that does not simulate (both loops'
// summaries and the CSV row, over a 100 x 100 x 100 grid of the normal
// loop's gains); a 400 x 400 map of the normal loop's spectral radius over Kp
// and Ki; the rows and the map on one and on two threads. Beside them, one
// row of a sweep that simulates the example click (401 steps, its metrics
// and its CSV row), the cost a stability-only row replaces.
#include <pidanalysis/metrics.h>
#include <pidanalysis/stability.h>
#include <pidcore/pidcore.h>
#include <pidtext/number_text.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <iostream>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "median_reporter.h"

namespace {

using pidanalysis::NormalLoop;
using pidanalysis::ScaledLoop;

const NormalLoop kNormal{2, 0.5L, 0.05L, 0.1L};
const ScaledLoop kScaled{0.1L, 0.1L, 0.01L, 1};

template <class Loop>
void Whole(benchmark::State& state, const Loop& loop) {
    for (auto _ : state) benchmark::DoNotOptimize(pidanalysis::StabilityOf(loop));
}

template <class Loop>
void Summary(benchmark::State& state, const Loop& loop) {
    for (auto _ : state) benchmark::DoNotOptimize(pidanalysis::SummaryOf(loop));
}

// n values from low to high, with the texts a sweep would give them.
struct Axis {
    std::vector<long double> values;
    std::vector<std::string> texts;
};

Axis AxisOf(double low, double high, int n) {
    Axis a;
    for (int k = 0; k < n; ++k) {
        const double v = low + (high - low) * k / (n - 1);
        a.values.push_back(v);
        a.texts.push_back(pidtext::ExactText(v));
    }
    return a;
}

constexpr std::int64_t kRows = 1'000'000;

// part(first, last) on `threads` threads, each a contiguous share of count.
template <class Part>
void Shared(std::int64_t count, int threads, Part part) {
    std::vector<std::jthread> workers;
    for (int t = 1; t < threads; ++t)
        workers.emplace_back([=] { part(count * t / threads, count * (t + 1) / threads); });
    part(0, count / threads);
}

// One iteration is the whole grid, on as many threads as the argument says.
void StabilityOnlyRows(benchmark::State& state) {
    const Axis kp = AxisOf(0.1, 25, 100), ki = AxisOf(0, 400, 100), kd = AxisOf(0, 0.9, 100);
    const auto rows = [&](std::int64_t first, std::int64_t last) {
        std::size_t bytes = 0;
        for (std::int64_t row = first; row < last; ++row) {
            const auto i = static_cast<std::size_t>(row / 10000), j = static_cast<std::size_t>(row / 100 % 100),
                       k = static_cast<std::size_t>(row % 100);
            const pidanalysis::SweepStability s{
                pidanalysis::SummaryOf(NormalLoop{kp.values[i], ki.values[j], kd.values[k], 0.1L}),
                pidanalysis::SummaryOf(kScaled)};
            bytes += pidanalysis::StabilityOnlyRow({kp.texts[i], ki.texts[j], kd.texts[k]}, s).size();
        }
        benchmark::DoNotOptimize(bytes);
    };
    for (auto _ : state) Shared(kRows, static_cast<int>(state.range(0)), rows);
    state.SetItemsProcessed(state.iterations() * kRows);
}

constexpr int kSide = 400;

void Map(benchmark::State& state) {
    const Axis kp = AxisOf(0, 25, kSide), ki = AxisOf(0, 400, kSide);
    std::vector<double> radius(static_cast<std::size_t>(kSide) * kSide);
    const auto cells = [&](std::int64_t first, std::int64_t last) {
        for (std::int64_t cell = first; cell < last; ++cell)
            radius[static_cast<std::size_t>(cell)] = static_cast<double>(
                pidanalysis::SummaryOf(NormalLoop{kp.values[cell / kSide], ki.values[cell % kSide], 0.05L, 0.1L})
                    .spectralRadius.value_or(0));
    };
    for (auto _ : state) {
        Shared(std::int64_t{kSide} * kSide, static_cast<int>(state.range(0)), cells);
        benchmark::DoNotOptimize(radius.data());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

class NullSink final : public pidcore::SeriesSink {
public:
    void Clear() override {}
    void Add(std::span<const pidcore::Point> points) override { benchmark::DoNotOptimize(points.data()); }
    bool Reserve(std::size_t) override { return true; }
};

// The metrics of a run as the sweep takes them, from the three series.
class MetricsSinks {
public:
    class Sink final : public pidcore::SeriesSink {
    public:
        void Clear() override { values.clear(); }
        void Add(std::span<const pidcore::Point> points) override {
            for (const pidcore::Point& p : points) values.push_back(p.Y);
        }
        bool Reserve(std::size_t) override { return true; }
        std::vector<double> values;
    };
    Sink normal, scaled, setpoint;

    pidanalysis::RunMetrics Metrics() const {
        pidanalysis::MetricsAccumulator accumulator;
        for (std::size_t i = 0; i < setpoint.values.size(); ++i)
            accumulator.Add({.normal = normal.values[i], .scaled = scaled.values[i], .setpoint = setpoint.values[i]});
        return accumulator.Result();
    }
};

void SimulatedRow(benchmark::State& state) {
    const pidcore::TextLines memo5("400\n100\n200\n300\n0.1\n10\n5\n25"), memo3("2\n0.5\n0.05\n0.1"),
        memo1("0.1\n0.1\n0.01\n1");
    MetricsSinks sinks;
    for (auto _ : state) {
        pidcore::RunCommand(memo5, memo3, memo1, sinks.normal, sinks.scaled, sinks.setpoint, '.');
        benchmark::DoNotOptimize(pidanalysis::SweepRow("2", sinks.Metrics()));
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RegisterBenchmark("BM_WholeNormal", Whole<NormalLoop>, std::cref(kNormal))
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_WholeScaled", Whole<ScaledLoop>, std::cref(kScaled))
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_SummaryNormal", Summary<NormalLoop>, std::cref(kNormal))
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_SummaryScaled", Summary<ScaledLoop>, std::cref(kScaled))
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_StabilityOnlyRows", StabilityOnlyRows)
        ->Unit(benchmark::kMillisecond)
        ->Arg(1)
        ->Arg(2)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_Map", Map)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(2)->UseRealTime();
    benchmark::RegisterBenchmark("BM_SimulatedRow", SimulatedRow)->Unit(benchmark::kMicrosecond);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Real time first, then processor time, per iteration in each
    // benchmark's unit: microseconds for one loop and a simulated row,
    // milliseconds for the grids.
    const auto whole = reporter.Seconds("BM_WholeNormal");
    const auto summary = reporter.Seconds("BM_SummaryNormal");
    const auto rows1 = reporter.Seconds("BM_StabilityOnlyRows/1");
    const auto rows2 = reporter.Seconds("BM_StabilityOnlyRows/2");
    const auto map1 = reporter.Seconds("BM_Map/1");
    const auto map2 = reporter.Seconds("BM_Map/2");
    const auto simulated = reporter.Seconds("BM_SimulatedRow");
    if (whole) std::cout << "whole analysis of the normal example: " << whole->first << " us\n";
    if (whole && summary) std::cout << "whole analysis: " << whole->first / summary->first << " x its summary\n";
    if (rows2) std::cout << "10^6 stability-only rows on 2 threads: " << rows2->first / 1e3 << " s wall time\n";
    if (rows1 && rows2) std::cout << "rows on 2 threads: " << rows1->first / rows2->first << " x as fast as on 1\n";
    if (map2) std::cout << "400 x 400 map on 2 threads: " << map2->first / 1e3 << " s wall time\n";
    if (map1 && map2) std::cout << "map on 2 threads: " << map1->first / map2->first << " x as fast as on 1\n";
    if (rows1 && simulated)
        std::cout << "a stability-only row: " << rows1->first * 1e3 / kRows / simulated->first
                  << " x a simulated row of the example click\n";
    benchmark::Shutdown();
    return 0;
}
