// Throughput of the metrics accumulator over a real run's series, beside the
// bare extended-precision error sums (the least any accumulator of IAE, ISE
// and ITAE does: the ratio is the cost of the largest error, the levels and
// the buffering) and beside simulating the same run (what metrics add to a
// batch run); and with the extended level figures (--extended), beside it.
#include <pidanalysis/metrics.h>
#include <pidcore/pidcore.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <iostream>
#include <span>
#include <string>
#include <vector>

#include "median_reporter.h"

namespace {

constexpr std::int64_t kSteps = 10'000'000;

// A stable loop over the three levels and the ramp, in kSteps steps (the
// core benchmark's schedule).
struct Click {
    pidcore::TextLines memo5, memo3, memo1;
};

Click ClickOf(std::int64_t steps) {
    const std::int64_t n = steps;
    const std::string schedule = std::to_string(n - 1) + "\n" + std::to_string(n / 4) + "\n" + std::to_string(n / 2) +
                                 "\n" + std::to_string(3 * (n / 4)) + "\n" + "1e-7\n5\n3\n2";
    return {pidcore::TextLines(schedule), pidcore::TextLines("2\n0.5\n0.125\n0.01"),
            pidcore::TextLines("0.5\n0.0625\n0.125\n0.75")};
}

// Keeps the outputs only, as the accumulator takes them.
class ValueSink final : public pidcore::SeriesSink {
public:
    void Clear() override { values.clear(); }
    void Add(std::span<const pidcore::Point> points) override {
        for (const pidcore::Point& p : points) values.push_back(p.Y);
    }
    bool Reserve(std::size_t) override { return true; }
    std::vector<double> values;
};

struct Series {
    std::vector<double> setpoint, normal, scaled;
};

Series SeriesOf(const Click& click) {
    ValueSink s1, s2, s3;
    pidcore::RunCommand(click.memo5, click.memo3, click.memo1, s1, s2, s3, '.');
    return {std::move(s3.values), std::move(s1.values), std::move(s2.values)};
}

void Accumulate(benchmark::State& state, const Series& s, const pidanalysis::MetricsSettings& settings) {
    for (auto _ : state) {
        pidanalysis::MetricsAccumulator accumulator(settings);
        for (std::size_t i = 0; i < s.setpoint.size(); ++i)
            accumulator.Add({.normal = s.normal[i], .scaled = s.scaled[i], .setpoint = s.setpoint[i]});
        pidanalysis::RunMetrics m = accumulator.Result();
        benchmark::DoNotOptimize(m);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(s.setpoint.size()));
}

// IAE, ISE and ITAE of one controller in extended precision, nothing else.
long double BareSums(const std::vector<double>& setpoint, const std::vector<double>& output) {
    long double iae = 0, ise = 0, itae = 0, i = 0;
    for (std::size_t k = 0; k < setpoint.size(); ++k, i += 1) {
        const long double e = static_cast<long double>(setpoint[k]) - output[k];
        const long double a = std::fabs(e);
        iae += a;
        ise += e * e;
        itae += i * a;
    }
    return iae + ise + itae;
}

void ExtendedSums(benchmark::State& state, const Series& s) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(BareSums(s.setpoint, s.normal));
        benchmark::DoNotOptimize(BareSums(s.setpoint, s.scaled));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(s.setpoint.size()));
}

// The same run simulated, no series kept.
class NullSink final : public pidcore::SeriesSink {
public:
    void Clear() override {}
    void Add(std::span<const pidcore::Point> points) override { benchmark::DoNotOptimize(points.data()); }
    bool Reserve(std::size_t) override { return true; }
};

void Simulate(benchmark::State& state, const Click& click) {
    NullSink s1, s2, s3;
    for (auto _ : state) pidcore::RunCommand(click.memo5, click.memo3, click.memo1, s1, s2, s3, '.');
    state.SetItemsProcessed(state.iterations() * kSteps);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const Click click = ClickOf(kSteps);
    const Series series = SeriesOf(click);
    if (series.setpoint.size() != static_cast<std::size_t>(kSteps)) {
        std::cerr << "the run did not complete\n";
        return 1;
    }
    const pidanalysis::MetricsSettings plain, extended{2, 10, 90, true};
    benchmark::RegisterBenchmark("BM_Accumulate", Accumulate, std::cref(series), plain)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_AccumulateExtended", Accumulate, std::cref(series), extended)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ExtendedSums", ExtendedSums, std::cref(series))->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Simulate", Simulate, std::cref(click))->Unit(benchmark::kMillisecond);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto accumulate = reporter.Seconds("BM_Accumulate");
    const auto accumulateExtended = reporter.Seconds("BM_AccumulateExtended");
    const auto sums = reporter.Seconds("BM_ExtendedSums");
    const auto simulate = reporter.Seconds("BM_Simulate");
    // Times are in milliseconds per run of kSteps steps; real, then processor.
    if (accumulate)
        std::cout << "accumulate: " << accumulate->first * 1e6 / kSteps << " ns per step ("
                  << accumulate->second * 1e6 / kSteps << " ns processor time)\n";
    if (accumulate && sums)
        std::cout << "accumulate: " << accumulate->first / sums->first << " x BM_ExtendedSums ("
                  << accumulate->second / sums->second << " x in processor time)\n";
    if (accumulate && simulate)
        std::cout << "accumulate: " << accumulate->first / simulate->first << " x BM_Simulate ("
                  << accumulate->second / simulate->second << " x in processor time)\n";
    if (accumulate && accumulateExtended)
        std::cout << "extended figures: " << accumulateExtended->first / accumulate->first << " x BM_Accumulate ("
                  << accumulateExtended->second / accumulate->second << " x in processor time)\n";
    benchmark::Shutdown();
    return 0;
}
