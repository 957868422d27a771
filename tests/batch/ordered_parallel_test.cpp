// Jobs on several threads, handed on in job order.
#include "ordered_parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace pidbatch {
namespace {

// Each of these tests calls RunInOrder with a job count, a thread count, a job that makes a text
// and a function that receives the texts. The receiver appends to emitted without a lock, so the
// tests rely on the texts being handed on one at a time.
TEST(RunInOrder, HandsOnInJobOrderWhateverOrderTheyFinishIn) {
    std::vector<std::string> emitted;
    // Early jobs take longest, so later ones finish first.
    RunInOrder(
        12, 4,
        [](std::size_t k, unsigned) {
            // Job 0 sleeps 24 ms and job 11 only 2 ms; k stays below 12, so the unsigned
            // difference never wraps.
            std::this_thread::sleep_for(std::chrono::milliseconds(2 * (12 - k)));
            return std::to_string(k);
        },
        [&](std::string_view text) { emitted.emplace_back(text); });
    std::vector<std::string> expected;
    for (int k = 0; k < 12; ++k) expected.push_back(std::to_string(k));
    EXPECT_EQ(emitted, expected);
}

TEST(RunInOrder, EachWorkerRunsOneJobAtATime) {
    std::vector<int> busy(3, 0);
    std::vector<std::string> emitted;
    RunInOrder(
        30, 3,
        [&](std::size_t k, unsigned worker) {
            // Plain ints are enough while a worker index belongs to one thread at a time. A second
            // job on the same index would find 1 here and return "overlap"; at() throws on an
            // index beyond the three workers.
            const int before = busy.at(worker)++;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            --busy[worker];
            return before == 0 ? std::to_string(k) : "overlap";
        },
        [&](std::string_view text) { emitted.emplace_back(text); });
    ASSERT_EQ(emitted.size(), 30u);
    for (std::size_t k = 0; k < 30; ++k) EXPECT_EQ(emitted[k], std::to_string(k));
}

TEST(RunInOrder, ASlowJobHoldsBackAFewTextsPerWorkerNotTheRest) {
    constexpr unsigned kThreads = 3;
    std::atomic<std::size_t> started{0};
    std::size_t startedWhileFirstRan = 0;
    std::vector<std::string> emitted;
    RunInOrder(
        1000, kThreads,
        [&](std::size_t k, unsigned) {
            ++started;
            if (k == 0) {
                // Long enough for the other workers to run into the bound.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                startedWhileFirstRan = started;
            }
            return std::to_string(k);
        },
        [&](std::string_view text) { emitted.emplace_back(text); });
    // This is an upper bound only, so slow workers cannot fail it. Job 0 is in the count too.
    EXPECT_LE(startedWhileFirstRan, kThreads * kTextsAheadPerWorker);
    ASSERT_EQ(emitted.size(), 1000u);
    EXPECT_EQ(emitted.back(), "999");
}

TEST(RunInOrder, AJobThatThrowsEndsTheWholeWithItsError) {
    std::vector<std::string> emitted;
    EXPECT_THROW(RunInOrder(
                     100, 2,
                     [](std::size_t k, unsigned) -> std::string {
                         if (k == 3) throw std::runtime_error("job 3");
                         return std::to_string(k);
                     },
                     [&](std::string_view text) { emitted.emplace_back(text); }),
                 std::runtime_error);
    // Only the texts of jobs 0, 1 and 2 may come before the failure. Fewer is allowed, as the
    // error may end the run before they are handed on.
    EXPECT_LE(emitted.size(), 3u);
}

}  // namespace
}  // namespace pidbatch
