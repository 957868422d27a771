// Throughput of a click's simulation (steps per second) beside a bare loop
// doing the same extended arithmetic and storing the same doubles with no
// fault checks, slices, progress or sinks: the ratio of the two is the cost
// of the core's checks and plumbing.
#include <pidcore/pidcore.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace {

using pidcore::Point;

// Schedule and gains of a stable loop that visits all three levels and the ramp.
struct ClickValues {
    std::int32_t limit, interval1, interval2, interval3;
    long double rise;
    std::int32_t a1, a2, a3;
    long double kp1, ki1, kd1, dt;
    long double kp2, ki2, kd2, pot;
};

ClickValues ValuesFor(std::int64_t steps) {
    const auto n = static_cast<std::int32_t>(steps);
    return {n - 1, n / 4, n / 2,  3 * (n / 4), 1.0L / n, 5,       3,      2,
            2.0L,  0.5L,  0.125L, 0.01L,       0.5L,     0.0625L, 0.125L, 0.75L};
}

// The texts as a user would type them: decimal forms whose conversion
// gives exactly the values above.
std::string Text(long double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.30Lg", v);
    return buffer;
}

// Reserved and touched up front, so that page faults of the first pass are
// not timed.
void Prepare(std::vector<Point>& points, std::size_t capacity) {
    points.resize(capacity);
    points.clear();
}

class VectorSink final : public pidcore::SeriesSink {
public:
    explicit VectorSink(std::size_t capacity) { Prepare(points, capacity); }
    void Clear() override { points.clear(); }
    void Add(std::span<const Point> added) override { points.insert(points.end(), added.begin(), added.end()); }
    bool Reserve(std::size_t count) override { return points.capacity() - points.size() >= count; }
    std::vector<Point> points;
};

// What the window's progress does on most reports: look at the clock and go on.
class ClockProgress final : public pidcore::RunProgress {
public:
    bool Proceed(pidcore::Controller, std::int64_t, std::int64_t) override {
        benchmark::DoNotOptimize(std::chrono::steady_clock::now());
        return true;
    }
};

// The three boxes' texts of a run of steps.
struct ClickTexts {
    pidcore::TextLines memo5, memo3, memo1;
};

ClickTexts TextsFor(std::int64_t steps) {
    const ClickValues v = ValuesFor(steps);
    return {pidcore::TextLines(std::to_string(v.limit) + "\n" + std::to_string(v.interval1) + "\n" +
                               std::to_string(v.interval2) + "\n" + std::to_string(v.interval3) + "\n" + Text(v.rise) +
                               "\n" + std::to_string(v.a1) + "\n" + std::to_string(v.a2) + "\n" + std::to_string(v.a3)),
            pidcore::TextLines(Text(v.kp1) + "\n" + Text(v.ki1) + "\n" + Text(v.kd1) + "\n" + Text(v.dt)),
            pidcore::TextLines(Text(v.kp2) + "\n" + Text(v.ki2) + "\n" + Text(v.kd2) + "\n" + Text(v.pot))};
}

// A click as the window makes it with progress when the argument is 1, without
// progress when it is 0.
void BM_RunCommand(benchmark::State& state) {
    const std::int64_t steps = state.range(0);
    ClockProgress clock;
    pidcore::RunProgress* const progress = state.range(1) != 0 ? &clock : nullptr;
    const ClickTexts texts = TextsFor(steps);
    VectorSink series1(steps), series2(steps), series3(steps);
    for (auto _ : state) {
        pidcore::RunCommand(texts.memo5, texts.memo3, texts.memo1, series1, series2, series3, '.', progress);
        benchmark::DoNotOptimize(series1.points.data());
        benchmark::DoNotOptimize(series2.points.data());
        benchmark::DoNotOptimize(series3.points.data());
    }
    if (series3.points.size() != static_cast<std::size_t>(steps)) state.SkipWithError("the click did not complete");
    state.SetItemsProcessed(state.iterations() * steps);
}

long double BareSetpoint(const ClickValues& v, std::int32_t i) {
    long double r = i < v.interval1 ? v.a1 : -v.a2;
    if (i > v.interval2) r = static_cast<long double>(i) * v.rise;
    if (i > v.interval3) r = v.a3;
    return r;
}

// Stores through plain pointers into vectors sized up front: the cheapest
// way to keep the same doubles.
void BM_BareLoop(benchmark::State& state) {
    const std::int64_t steps = state.range(0);
    const ClickValues v = ValuesFor(steps);
    std::vector<Point> series1(steps), series2(steps), series3(steps);
    for (auto _ : state) {
        Point* out1 = series1.data();
        Point* out2 = series2.data();
        Point* out3 = series3.data();
        long double y = 0, e = 0, s = 0, d = 0, p = 0;
        for (std::int64_t i = 0; i <= v.limit; ++i) {
            *out1++ = {static_cast<double>(i), static_cast<double>(y)};
            const long double r = BareSetpoint(v, static_cast<std::int32_t>(i));
            e = r - y;
            s = e * v.dt + s;
            d = (e - p) / v.dt;
            p = e;
            y = ((e * v.kp1 + s * v.ki1) + d * v.kd1) * v.dt + y;
        }
        y = 0;
        for (std::int64_t i = 0; i <= v.limit; ++i) {
            *out2++ = {static_cast<double>(i), static_cast<double>(y)};
            const long double r = BareSetpoint(v, static_cast<std::int32_t>(i));
            *out3++ = {static_cast<double>(i), static_cast<double>(r)};
            const long double rs = r * v.pot;
            const long double ys = y * v.pot;
            e = rs - ys;
            s = s + e;
            d = e - p;
            p = e;
            y = ((e * v.kp2 + s * v.ki2) + d * v.kd2) + rs;
        }
        benchmark::DoNotOptimize(series1.data());
        benchmark::DoNotOptimize(series2.data());
        benchmark::DoNotOptimize(series3.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * steps);
}

// The same click with progress, handing both controllers' u to sinks of their
// own too: beside BM_RunCommand/N/1, what asking for u costs.
void BM_RunCommandWithEffort(benchmark::State& state) {
    const std::int64_t steps = state.range(0);
    ClockProgress clock;
    const ClickTexts texts = TextsFor(steps);
    VectorSink series1(steps), series2(steps), series3(steps), normal(steps), scaled(steps);
    for (auto _ : state) {
        pidcore::RunCommand(texts.memo5, texts.memo3, texts.memo1, series1, series2, series3, '.', &clock,
                            {&normal, &scaled});
        benchmark::DoNotOptimize(normal.points.data());
        benchmark::DoNotOptimize(scaled.points.data());
    }
    if (scaled.points.size() != static_cast<std::size_t>(steps)) state.SkipWithError("the click did not complete");
    state.SetItemsProcessed(state.iterations() * steps);
}

BENCHMARK(BM_RunCommand)->ArgsProduct({{1'000'000, 10'000'000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunCommandWithEffort)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareLoop)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
