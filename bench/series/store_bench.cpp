// The point store: appending, per point, at 10^7, 10^8 and 10^9 points (the
// cost per point stays the same however many there are), and emptying a
// store of as many points. The points are a click's, in the batches a run
// hands: the example's scaled output over its first 65536 steps, over and
// over, and a random walk, which codes far worse.
//
//   run: build/bench/series/bench_series
#include "median_reporter.h"
#include "series_points.h"

#include <pidcore/pidcore.h>
#include <pidseries/point_store.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

namespace {

using pidcore::Point;
using pidseries::PointStore;

constexpr std::size_t kBatch = 512;
constexpr std::size_t kPattern = std::size_t{1} << 16;

class CollectingSink final : public pidcore::SeriesSink {
public:
    void Clear() override { points.clear(); }
    void Add(std::span<const Point> batch) override { points.insert(points.end(), batch.begin(), batch.end()); }
    bool Reserve(std::size_t) override { return true; }
    std::vector<Point> points;
};

// Y of the points appended, repeated as far as needed.
std::vector<double> Pattern(int kind) {
    std::vector<double> ys(kPattern);
    if (kind == 0) {
        CollectingSink s1, s2, s3;
        pidcore::RunCommand(pidcore::TextLines(std::to_string(kPattern - 1) + "\n100\n200\n300\n0.1\n10\n5\n25"),
                            pidcore::TextLines("2\n0.5\n0.05\n0.1"), pidcore::TextLines("0.1\n0.1\n0.01\n1"), s1, s2,
                            s3, '.');
        for (std::size_t i = 0; i < kPattern; ++i) ys[i] = s2.points[i].Y;
    } else {
        const auto walk = RandomWalk(kPattern, 7);
        for (std::size_t i = 0; i < kPattern; ++i) ys[i] = walk[i].Y;
    }
    return ys;
}

void Fill(PointStore& store, std::size_t n, const std::vector<double>& ys) {
    Point batch[kBatch];
    for (std::size_t at = 0; at < n; at += kBatch) {
        const std::size_t count = std::min(kBatch, n - at);
        for (std::size_t k = 0; k < count; ++k) batch[k] = {double(at + k), ys[(at + k) % kPattern]};
        store.Append(std::span<const Point>(batch, count));
    }
}

void BM_Append(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::vector<double> ys = Pattern(static_cast<int>(state.range(1)));
    PointStore store(nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        store.Clear();
        state.ResumeTiming();
        Fill(store, n, ys);
    }
    state.counters["ns_per_point"] = benchmark::Counter(double(n) * double(state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["bytes_per_point"] = double(store.Bytes()) / double(n);
}

void BM_Clear(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::vector<double> ys = Pattern(0);
    PointStore store(nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        Fill(store, n, ys);
        state.ResumeTiming();
        store.Clear();
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::int64_t sizes[] = {10'000'000, 100'000'000, 1'000'000'000};
    for (std::int64_t kind : {0, 1})
        for (std::int64_t n : sizes)
            benchmark::RegisterBenchmark("BM_Append", BM_Append)
                ->Args({n, kind})
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
    for (std::int64_t n : sizes)
        benchmark::RegisterBenchmark("BM_Clear", BM_Clear)->Arg(n)->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* kind : {"0", "1"}) {
        const auto small = reporter.Seconds(std::string("BM_Append/100000000/") + kind);
        const auto large = reporter.Seconds(std::string("BM_Append/1000000000/") + kind);
        if (small && large)
            std::cout << "append per point at 10^9 points over 10^8 (" << (kind[0] == '0' ? "example" : "random walk")
                      << "): " << (large->second / 10) / small->second << " in processor time\n";
    }
    benchmark::Shutdown();
    return 0;
}
