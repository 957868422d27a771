#include "ordered_parallel.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <map>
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
    std::condition_variable finished;  // a text is done, or a job failed
    std::condition_variable room;      // a text was taken, or the whole ends
    std::size_t next = 0;              // the next job to start
    std::size_t taken = 0;             // texts taken for delivery
    std::size_t ahead = workers * kTextsAheadPerWorker;
    bool ending = false;
    std::map<std::size_t, std::string> done;  // finished texts not yet taken
    std::exception_ptr failure;

    const auto work = [&](unsigned worker) {
        for (;;) {
            std::size_t k;
            {
                std::unique_lock lock(mutex);
                room.wait(lock, [&] { return ending || next >= count || next < taken + ahead; });
                if (ending || next >= count) return;
                k = next++;
            }
            try {
                std::string text = job(k, worker);
                const std::lock_guard lock(mutex);
                done.emplace(k, std::move(text));
            } catch (...) {
                const std::lock_guard lock(mutex);
                if (!failure) failure = std::current_exception();
                ending = true;
                room.notify_all();
            }
            finished.notify_one();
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
                if (pool.empty()) break;  // the calling thread does the work
                const std::lock_guard lock(mutex);
                ahead = pool.size() * kTextsAheadPerWorker;
                break;
            }
        }
        if (pool.empty()) return RunHere(count, job, deliver);
        for (std::size_t k = 0; k < count; ++k) {
            std::string text;
            {
                std::unique_lock lock(mutex);
                finished.wait(lock, [&] { return failure || done.contains(k); });
                if (failure) break;
                auto found = done.find(k);
                text = std::move(found->second);
                done.erase(found);
                ++taken;
            }
            room.notify_all();
            deliver(text);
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
