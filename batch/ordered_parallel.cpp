#include "ordered_parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace pidbatch {

void RunInOrder(std::size_t count, unsigned threads, const Job& job,
                const std::function<void(std::string_view)>& deliver) {
    if (count == 0) return;
    const unsigned workers = static_cast<unsigned>(std::clamp<std::size_t>(threads, 1, count));
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::condition_variable finished;
    std::map<std::size_t, std::string> done;  // finished texts not yet handed on
    std::exception_ptr failure;

    const auto work = [&](unsigned worker) {
        for (std::size_t k; (k = next.fetch_add(1)) < count;) {
            try {
                std::string text = job(k, worker);
                const std::lock_guard lock(mutex);
                done.emplace(k, std::move(text));
            } catch (...) {
                const std::lock_guard lock(mutex);
                if (!failure) failure = std::current_exception();
                next = count;  // no new jobs
            }
            finished.notify_one();
        }
    };

    std::vector<std::jthread> pool;
    pool.reserve(workers);
    try {
        for (unsigned w = 0; w < workers; ++w) pool.emplace_back(work, w);
        for (std::size_t k = 0; k < count; ++k) {
            std::string text;
            {
                std::unique_lock lock(mutex);
                finished.wait(lock, [&] { return failure || done.contains(k); });
                if (failure) break;
                auto found = done.find(k);
                text = std::move(found->second);
                done.erase(found);
            }
            deliver(text);
        }
    } catch (...) {
        next = count;
        pool.clear();  // joins
        throw;
    }
    pool.clear();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace pidbatch
