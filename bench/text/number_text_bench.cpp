// What the exact number text costs a CSV table, beside simulating the run the
// table is of: the values a 10^6-step run's table formats (each series' value
// where it changes; a held value is copied from the text before), and random
// bits for comparison. The ratio it prints is the least the table's numbers
// add to a run's processor time, however they are spread over cores.
#include <pidcore/pidcore.h>
#include <pidtext/number_text.h>

#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iostream>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "median_reporter.h"

namespace {

constexpr std::int64_t kSteps = 1'000'000;

// A stable loop over the three levels and the ramp (the batch benchmark's
// schedule).
struct Click {
    pidcore::TextLines memo5, memo3, memo1;
};

Click ClickOf(std::int64_t n) {
    const std::string schedule = std::to_string(n) + "\n" + std::to_string(n / 4) + "\n" +
                                 std::to_string(n / 2) + "\n" + std::to_string(3 * (n / 4)) + "\n" +
                                 std::to_string(1.0 / static_cast<double>(n)) + "\n5\n3\n2";
    return {pidcore::TextLines(schedule), pidcore::TextLines("2\n0.5\n0.125\n0.01"),
            pidcore::TextLines("0.5\n0.0625\n0.125\n0.75")};
}

// Keeps each value that differs from the one before it.
class ChangeSink final : public pidcore::SeriesSink {
public:
    explicit ChangeSink(std::vector<double>& values) : values_(&values) {}
    void Clear() override {}
    void Add(std::span<const pidcore::Point> points) override {
        for (const pidcore::Point& p : points) {
            const auto bits = std::bit_cast<std::uint64_t>(p.Y);
            if (bits != last_ || values_->empty()) values_->push_back(p.Y);
            last_ = bits;
        }
    }
    bool Reserve(std::size_t) override { return true; }

private:
    std::vector<double>* values_;
    std::uint64_t last_ = 0;
};

std::vector<double> RunValues(const Click& click) {
    std::vector<double> values;
    ChangeSink s1(values), s2(values), s3(values);
    pidcore::RunCommand(click.memo5, click.memo3, click.memo1, s1, s2, s3, '.');
    return values;
}

std::vector<double> RandomValues(std::size_t count) {
    std::mt19937_64 random(20261218);
    std::vector<double> values;
    while (values.size() < count) {
        const double value = std::bit_cast<double>(random());
        if (std::isfinite(value)) values.push_back(value);
    }
    return values;
}

void Format(benchmark::State& state, const std::vector<double>& values) {
    char text[pidtext::kMaxExactText];
    for (auto _ : state) {
        for (const double value : values) {
            benchmark::DoNotOptimize(pidtext::WriteExactText(text, value));
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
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
    const std::vector<double> run = RunValues(click);
    const std::vector<double> random = RandomValues(run.size());
    benchmark::RegisterBenchmark("BM_FormatRun", Format, std::cref(run))->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_FormatRandom", Format, std::cref(random))->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Simulate", Simulate, std::cref(click))->Unit(benchmark::kMillisecond);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto seconds = [&reporter](const char* name) { return reporter.Seconds(name); };
    const auto perNumber = [&](const char* name) {
        if (const auto s = seconds(name))
            std::cout << name << ": " << s->second * 1e6 / static_cast<double>(run.size()) << " ns a number\n";
    };
    std::cout << run.size() << " numbers of a " << kSteps << "-step run's table\n";
    for (const char* name : {"BM_FormatRun", "BM_FormatRandom"}) perNumber(name);
    const auto format = seconds("BM_FormatRun");
    const auto simulate = seconds("BM_Simulate");
    if (format && simulate)
        std::cout << "the table's numbers: " << format->second / simulate->second
                  << " x BM_Simulate in processor time\n";
    return 0;
}
