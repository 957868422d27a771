#include "ordered_parallel.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <optional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace pidbatch {
namespace {

void RunHere(std::size_t count, const Job& job, const std::function<void(std::string_view)>& deliver) {
    for (std::size_t k = 0; k < count; ++k) deliver(job(k, 0));
}

}  // namespace

void RunInOrder(std::size_t count, unsigned threads, const Job& job,
                const std::function<void(std::string_view)>& deliver) {
    if (count == 0) return;
    const unsigned workers = static_cast<unsigned>(std::clamp<std::size_t>(threads, 1, count));
    std::mutex mutex;
    std::condition_variable finished;  // texts are ready, or a job failed
    std::condition_variable room;      // texts were taken, or the whole ends
    std::size_t next = 0;              // the next job to start
    std::size_t ready = 0;             // the first job not done
    std::size_t taken = 0;             // texts taken for delivery
    const std::size_t ahead = workers * kTextsAheadPerWorker;
    std::size_t waiting = 0;           // workers waiting for room
    bool ending = false;
    // Finished texts not yet taken, job k's in slot k % ahead: no more than
    // ahead jobs are ever between taken and next.
    std::vector<std::optional<std::string>> done(ahead);
    std::exception_ptr failure;

    // Short jobs' texts are handed on, and the workers woken, for half the
    // texts that may wait at a time, not for each: a system call per text
    // would cost more than the job. A batch is always complete before the
    // workers run out of room. A long job's text goes on at once.
    const std::size_t batch = std::max<std::size_t>(ahead / 2, 1);
    constexpr auto kLongJob = std::chrono::milliseconds(1);

    // One lock a job: its text handed in and the next job taken together.
    const auto work = [&](unsigned worker) {
        std::unique_lock lock(mutex);
        for (;;) {
            ++waiting;
            room.wait(lock, [&] { return ending || next >= count || next < taken + ahead; });
            --waiting;
            if (ending || next >= count) return;
            const std::size_t k = next++;
            lock.unlock();
            std::string text;
            std::exception_ptr error;
            const auto start = std::chrono::steady_clock::now();
            try {
                text = job(k, worker);
            } catch (...) {
                error = std::current_exception();
            }
            const bool longJob = std::chrono::steady_clock::now() - start >= kLongJob;
            lock.lock();
            if (error) {
                if (!failure) failure = error;
                ending = true;
                lock.unlock();
                room.notify_all();
                finished.notify_one();
                return;
            }
            done[k % done.size()] = std::move(text);
            while (ready < next && done[ready % done.size()]) ++ready;
            if (ready == count || ready - taken >= batch || (longJob && ready > taken)) {
                lock.unlock();
                finished.notify_one();
                lock.lock();
            }
        }
    };
    const auto end = [&] {
        {
            const std::lock_guard lock(mutex);
            ending = true;
        }
        room.notify_all();
    };

    std::vector<std::jthread> pool;
    pool.reserve(workers);
    try {
        for (unsigned w = 0; w < workers; ++w) {
            try {
                pool.emplace_back(work, w);
            } catch (const std::system_error&) {
                break;  // the threads made do the work, or else the calling thread
            }
        }
        if (pool.empty()) return RunHere(count, job, deliver);
        std::size_t woken = 0;  // taken when the workers were last given room
        std::vector<std::string> texts;
        while (taken < count) {
            bool wake = false;
            {
                std::unique_lock lock(mutex);
                if (!failure && ready == taken && waiting > 0) {
                    lock.unlock();
                    room.notify_all();
                    lock.lock();
                    woken = taken;
                }
                finished.wait(lock, [&] { return failure || ready > taken; });
                if (failure) break;
                // Every text ready, in one go.
                for (; taken < ready; ++taken) {
                    std::optional<std::string>& slot = done[taken % done.size()];
                    texts.push_back(std::move(*slot));
                    slot.reset();
                }
                wake = waiting > 0 && taken - woken >= batch;
                if (wake) woken = taken;
            }
            if (wake) room.notify_all();
            for (const std::string& text : texts) deliver(text);
            texts.clear();
        }
    } catch (...) {
        end();
        pool.clear();  // joins
        throw;
    }
    end();
    pool.clear();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace pidbatch
