// The storing thread: stores end exactly as when the run hands its points to
// them directly (bit for bit, in order, and where memory runs out or the run
// stops), also when they are read under a pause while the run goes on.
#include "series_points.h"

#include <pidcore/pidcore.h>
#include <pidseries/point_store.h>
#include <pidseries/storing_thread.h>
#include <pidtext/resource_errors.h>

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <thread>

namespace pidseries {
namespace {

using pidcore::Point;

// A store as a sink, for the run that hands its points directly.
class DirectSink final : public pidcore::SeriesSink {
public:
    explicit DirectSink(PointStore& store) : store_(&store) {}
    void Clear() override { store_->Clear(); }
    void Add(std::span<const Point> points) override { store_->Append(points); }
    bool Reserve(std::size_t count) override {
        try {
            store_->Reserve(count);
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }

private:
    PointStore* store_;
};

// Stops the run after a number of reports, and calls look at each.
class CountedProgress final : public pidcore::RunProgress {
public:
    CountedProgress(std::int64_t reports, std::function<void()> look) : left_(reports), look_(std::move(look)) {}
    bool Proceed(pidcore::Controller, std::int64_t, std::int64_t) override {
        if (look_) look_();
        return --left_ > 0;
    }

private:
    std::int64_t left_;
    std::function<void()> look_;
};

// The three stores of a run, with the budget they share.
struct Stores {
    explicit Stores(std::size_t budgetBytes) : budget(budgetBytes) {}
    MemoryBudget budget;
    PointStore series[3] = {PointStore(&budget), PointStore(&budget), PointStore(&budget)};
};

// The example's loop at a Limit that spans several chunks; it faults (an
// overflow, replayed step by step) unless stable.
std::string Memo5(std::int64_t limit) { return std::to_string(limit) + "\n100\n200\n300\n0.1\n10\n5\n25"; }
const char* const kMemo3 = "2\n0.5\n0.05\n0.1";
const char* const kStableMemo1 = "0.1\n0.1\n0.01\n1";
const char* const kOverflowingMemo1 = "3\n1\n1\n2";

// What the run threw, as its message ("" when it completed).
std::string RunOn(pidcore::SeriesSink& s1, pidcore::SeriesSink& s2, pidcore::SeriesSink& s3, const char* memo1,
                  std::int64_t limit, pidcore::RunProgress* progress) {
    try {
        pidcore::RunCommand(pidcore::TextLines(Memo5(limit)), pidcore::TextLines(kMemo3), pidcore::TextLines(memo1), s1,
                            s2, s3, '.', progress);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

void ExpectSame(const PointStore& expected, const PointStore& actual, const std::string& what) {
    ASSERT_EQ(actual.Count(), expected.Count()) << what;
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < expected.Count(); ++i)
        wrong += std::bit_cast<std::uint64_t>(actual.X(i)) != std::bit_cast<std::uint64_t>(expected.X(i)) ||
                 std::bit_cast<std::uint64_t>(actual.Y(i)) != std::bit_cast<std::uint64_t>(expected.Y(i));
    EXPECT_EQ(wrong, 0u) << what;
    EXPECT_EQ(actual.Bytes(), expected.Bytes()) << what;
}

struct RunCase {
    const char* name;
    const char* memo1;
    std::size_t budgetBytes;
    std::int64_t reports;  // before the run is cancelled
    const char* error;     // how the run ends; nullptr for any error
};

constexpr std::int64_t kLimit = 300'000;
const std::size_t kRoomy = std::size_t{1} << 32;
// The normal run's series, full chunks packed, takes less than a quarter of
// a chunk being filled besides the one it is filling.
const std::size_t kChunk = PointStore::ChunkBytes();

// Each run goes twice, the second emptying what the first left: once handed
// directly, once through the thread, read under pauses as it goes.
TEST(StoringThread, StoresEndAsWhenHandedDirectly) {
    const RunCase cases[] = {
        {"completed", kStableMemo1, kRoomy, INT64_MAX, ""},
        {"a fault replayed step by step", kOverflowingMemo1, kRoomy, INT64_MAX, nullptr},
        {"cancelled", kStableMemo1, kRoomy, 700, "Run cancelled"},
        {"out of memory in the normal run", kStableMemo1, kChunk + 1, INT64_MAX, "Out of memory"},
        {"out of memory in the scaled run", kStableMemo1, 3 * kChunk + kChunk / 4, INT64_MAX, "Out of memory"},
        {"out of memory at the scaled run's first points", kStableMemo1, 2 * kChunk + kChunk / 4, INT64_MAX,
         "Out of memory"},
    };
    for (const RunCase& c : cases) {
        Stores direct(c.budgetBytes), threaded(c.budgetBytes);
        DirectSink d1(direct.series[0]), d2(direct.series[1]), d3(direct.series[2]);
        std::string directErrors[2], threadedErrors[2];
        for (int round = 0; round < 2; ++round) {
            CountedProgress progress(c.reports, nullptr);
            directErrors[round] = RunOn(d1, d2, d3, c.memo1, kLimit, &progress);
        }
        for (int round = 0; round < 2; ++round) {
            StoringThread storing;
            pidcore::SeriesSink& s1 = storing.SinkOf(threaded.series[0]);
            pidcore::SeriesSink& s2 = storing.SinkOf(threaded.series[1]);
            pidcore::SeriesSink& s3 = storing.SinkOf(threaded.series[2]);
            storing.InStep(s2, s3);
            // At every report the stores are read while the run goes on:
            // they hold a beginning of what the run hands, in step, also
            // while the last run's points are emptied.
            CountedProgress progress(c.reports, [&] {
                const StoringThread::Pause pause(storing);
                const std::size_t n2 = threaded.series[1].Count(), n3 = threaded.series[2].Count();
                EXPECT_TRUE(n3 == n2 || n3 + 1 == n2) << c.name;
                if (n3 > 0) {
                    EXPECT_EQ(threaded.series[2].X(n3 - 1), double(n3 - 1)) << c.name;
                }
            });
            threadedErrors[round] = RunOn(s1, s2, s3, c.memo1, kLimit, &progress);
            try {
                storing.Finish([] {});
            } catch (const std::exception& e) {
                threadedErrors[round] = e.what();  // it came first
            }
        }
        for (int round = 0; round < 2; ++round) {
            if (c.error)
                EXPECT_EQ(directErrors[round], c.error) << c.name << ", round " << round;
            else
                EXPECT_NE(directErrors[round], "") << c.name << ", round " << round;
            EXPECT_EQ(threadedErrors[round], directErrors[round]) << c.name << ", round " << round;
        }
        for (int s = 0; s < 3; ++s)
            ExpectSame(direct.series[s], threaded.series[s], std::string(c.name) + ", series " + std::to_string(s + 1));
        EXPECT_EQ(threaded.budget.Used(), direct.budget.Used()) << c.name;
    }
}

// Batches of any size, larger than what the thread takes at once, go in
// order, whether X is the index or not, and into a store that holds points
// already.
TEST(StoringThread, TakesSlicesOfAnySize) {
    const std::size_t n = 3 * PointStore::kChunkSize + 777;
    const auto walk = RandomWalk(n, 5);
    auto offLater = walk, spaced = walk, negativeZero = walk;
    for (std::size_t i = 100'000; i < n; ++i) offLater[i].X += 0.25;
    for (std::size_t i = 0; i < n; ++i) spaced[i].X = double(i) * 0.37;
    negativeZero[0].X = -0.0;
    const struct {
        const char* name;
        const std::vector<Point>& points;
        std::size_t before;  // appended before the sink is made
    } cases[] = {
        {"X the index", walk, 0},
        {"X off the index later", offLater, 0},
        {"X spaced", spaced, 0},
        {"X starting at -0", negativeZero, 0},
        {"a store that holds points", walk, 1000},
    };
    for (const auto& c : cases) {
        PointStore direct(nullptr), threaded(nullptr);
        direct.Append(c.points);
        const std::span<const Point> all(c.points);
        threaded.Append(all.first(c.before));
        {
            StoringThread storing;
            pidcore::SeriesSink& sink = storing.SinkOf(threaded);
            const std::span<const Point> rest = all.subspan(c.before);
            sink.Add(rest.first(1));
            sink.Add(rest.subspan(1, 100'000));
            sink.Add(rest.subspan(100'001));
            storing.Finish([] {});
        }
        ExpectSame(direct, threaded, c.name);
    }
}

// A pause made while another lives (a repaint inside a repaint's events)
// keeps the thread waiting until the outer one ends too.
TEST(StoringThread, PausesNest) {
    PointStore store(nullptr);
    StoringThread storing;
    pidcore::SeriesSink& sink = storing.SinkOf(store);
    const auto walk = RandomWalk(8 * 65536, 7);
    // Enough parcels handed to keep the thread busy for a while.
    sink.Add(std::span(walk).first(6 * 65536));
    {
        const StoringThread::Pause outer(storing);
        { const StoringThread::Pause inner(storing); }
        const std::size_t count = store.Count();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(store.Count(), count);
    }
    sink.Add(std::span(walk).subspan(6 * 65536));
    storing.Finish([] {});
    PointStore direct(nullptr);
    direct.Append(walk);
    ExpectSame(direct, store, "paused twice");
}

// Once storing has failed, the run hears of it at its next batch, and Finish
// reports it too; the first failure is the one reported.
TEST(StoringThread, AFailureReachesTheHandingThread) {
    MemoryBudget budget(kChunk);
    PointStore store(&budget);
    StoringThread storing;
    pidcore::SeriesSink& sink = storing.SinkOf(store);
    const auto walk = RandomWalk(2 * PointStore::kChunkSize, 6);
    bool thrown = false;
    try {
        for (std::size_t at = 0; at < walk.size(); at += 512) sink.Add(std::span(walk).subspan(at, 512));
        storing.Finish([] {});
    } catch (const pidtext::EOutOfMemory&) {
        thrown = true;
    }
    EXPECT_TRUE(thrown);
    EXPECT_THROW(sink.Add(std::span(walk).first(1)), pidtext::EOutOfMemory);
    EXPECT_THROW(storing.Finish([] {}), pidtext::EOutOfMemory);
    EXPECT_EQ(store.Count(), PointStore::kChunkSize);
}

}  // namespace
}  // namespace pidseries
