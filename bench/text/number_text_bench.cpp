// What the exact number text costs a CSV table, beside simulating the run the
// table is of: the values a 10^6-step run's table formats (each series' value
// where it changes; the table copies the others' texts from the row before),
// and random bits for comparison; the C++ library's
// std::to_chars on the same values side by side. The ratio it prints is the
// least the table's numbers add to a run's processor time, however they are
// spread over cores.
#include <pidcore/pidcore.h>
#include <pidtext/number_text.h>

#include <benchmark/benchmark.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iostream>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "click_workload.h"
#include "median_reporter.h"

namespace {

constexpr std::int64_t kSteps = 1'000'000;

// Keeps every value of a series.
class ValueSink final : public pidcore::SeriesSink {
public:
    void Clear() override { values.clear(); }
    void Add(std::span<const pidcore::Point> points) override {
        for (const pidcore::Point& p : points) values.push_back(p.Y);
    }
    bool Reserve(std::size_t) override { return true; }
    std::vector<double> values;
};

// The values of the run bench_core times, at kSteps steps, that its table
// makes a text for: where a series' value differs from its row before (the
// table copies the others' texts).
std::vector<double> RunValues() {
    ValueSink series[3];
    pidcore::RunCommand(pidcore::TextLines(Memo5For(kSteps)), pidcore::TextLines(kMemo3), pidcore::TextLines(kMemo1),
                        series[0], series[1], series[2], '.');
    const auto bits = [&](int c, std::size_t k) { return std::bit_cast<std::uint64_t>(series[c].values[k]); };
    std::vector<double> values;
    for (std::size_t k = 0; k < series[2].values.size(); ++k) {
        for (int c = 0; c < 3; ++c) {
            if (k == 0 || bits(c, k) != bits(c, k - 1)) values.push_back(series[c].values[k]);
        }
    }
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

template <class Write>
void Format(benchmark::State& state, const std::vector<double>& values, Write write) {
    char text[pidtext::kExactTextRoom];
    for (auto _ : state) {
        for (const double value : values) {
            benchmark::DoNotOptimize(write(text, value));
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

char* Ours(char* out, double value) { return pidtext::WriteExactText(out, value); }
// The same text from the C++ library, side by side.
char* Library(char* out, double value) { return std::to_chars(out, out + pidtext::kExactTextRoom, value).ptr; }

void BM_RunAlone(benchmark::State& state) { RunAlone(state); }

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const std::vector<double> run = RunValues();
    const std::vector<double> random = RandomValues(run.size());
    const struct {
        const char* name;
        const std::vector<double>* values;
        char* (*write)(char*, double);
    } formats[] = {{"BM_FormatRun", &run, Ours},
                   {"BM_FormatRandom", &random, Ours},
                   {"BM_LibraryRun", &run, Library},
                   {"BM_LibraryRandom", &random, Library}};
    for (const auto& f : formats) {
        benchmark::RegisterBenchmark(f.name, [&f](benchmark::State& state) {
            Format(state, *f.values, f.write);
        })->Unit(benchmark::kMillisecond);
    }
    BENCHMARK(BM_RunAlone)->Arg(kSteps)->Unit(benchmark::kMillisecond);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto seconds = [&reporter](const char* name) { return reporter.Seconds(name); };
    const auto perNumber = [&](const char* name) {
        if (const auto s = seconds(name))
            std::cout << name << ": " << s->second * 1e6 / static_cast<double>(run.size()) << " ns a number\n";
    };
    std::cout << run.size() << " numbers of a " << kSteps << "-step run's table\n";
    for (const char* name : {"BM_FormatRun", "BM_FormatRandom", "BM_LibraryRun", "BM_LibraryRandom"}) perNumber(name);
    const auto format = seconds("BM_FormatRun");
    const auto simulate = seconds("BM_RunAlone/1000000");
    if (format && simulate)
        std::cout << "the table's numbers: " << format->second / simulate->second
                  << " x BM_RunAlone/1000000 in processor time\n";
    return 0;
}
