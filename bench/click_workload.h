// The click that the benchmarks time: bench_core's parameters at a given
// number of steps, and the simulation alone into plain vectors touched up
// front, as bench_core's are.
#pragma once

#include <pidcore/pidcore.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

// A stable loop that visits all three levels and the ramp.
inline std::string Memo5For(std::int64_t steps) {
    const auto n = static_cast<std::int32_t>(steps);
    char rise[64];
    std::snprintf(rise, sizeof rise, "%.30Lg", 1.0L / n);
    return std::to_string(n - 1) + "\n" + std::to_string(n / 4) + "\n" + std::to_string(n / 2) + "\n" +
           std::to_string(3 * (n / 4)) + "\n" + rise + "\n5\n3\n2";
}
inline const char* const kMemo3 = "2\n0.5\n0.125\n0.01";
inline const char* const kMemo1 = "0.5\n0.0625\n0.125\n0.75";

class VectorSink final : public pidcore::SeriesSink {
public:
    explicit VectorSink(std::size_t capacity) {
        points.resize(capacity);  // touched up front
        points.clear();
    }
    void Clear() override { points.clear(); }
    void Add(std::span<const pidcore::Point> added) override {
        points.insert(points.end(), added.begin(), added.end());
    }
    bool Reserve(std::size_t count) override { return points.capacity() - points.size() >= count; }
    std::vector<pidcore::Point> points;
};

// The simulation alone into vector sinks: the yardstick of the ratios.
inline void RunAlone(benchmark::State& state) {
    const std::int64_t steps = state.range(0);
    const pidcore::TextLines memo5(Memo5For(steps)), memo3(kMemo3), memo1(kMemo1);
    VectorSink series1(steps), series2(steps), series3(steps);
    for (auto _ : state) {
        pidcore::RunCommand(memo5, memo3, memo1, series1, series2, series3, '.');
        benchmark::DoNotOptimize(series3.points.data());
    }
    state.SetItemsProcessed(state.iterations() * steps);
}
