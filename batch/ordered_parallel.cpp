#include "ordered_parallel.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace pidbatch {
namespace {

void RunHere(std::size_t count, const Job& job, const std::function<void(std::string_view)>& deliver) {
    for (std::size_t k = 0; k < count; ++k) deliver(job(k, 0));
}

// What the workers and the calling thread share: the jobs to take, the texts
// done, in a ring of slots, and the first failure. Every member is used under
// mutex_, which the workers let go only to run a job.
class OrderedJobs {
public:
    OrderedJobs(std::size_t count, unsigned workers, const Job& job)
        : count_(count),
          job_(&job),
          done_(workers * kTextsAheadPerWorker),
          batch_(std::max<std::size_t>(done_.size() / 2, 1)) {}

    // On a worker: runs jobs one after another until none is left or the
    // whole ends.
    void Work(unsigned worker);
    // On the calling thread: moves the texts ready, in job order, to texts.
    // False once all are taken, or a job failed.
    bool TakeReady(std::vector<std::string>& texts);
    // The workers take no more jobs and return after those under way.
    void End();
    std::exception_ptr Failure();

private:
    // Short jobs' texts are handed on, and the workers woken, for half the
    // texts that may wait at a time, not for each: a system call per text
    // would cost more than the job. A batch is always complete before the
    // workers run out of room. A long job's text goes on at once.
    static constexpr auto kLongJob = std::chrono::milliseconds(1);

    // Under the lock: waits for room and takes the next job's index; none
    // when no job is left or the whole ends.
    std::optional<std::size_t> NextJob(std::unique_lock<std::mutex>& lock);
    // Under the lock: keeps job k's text and tells the calling thread when
    // a batch is ready.
    void Done(std::unique_lock<std::mutex>& lock, std::size_t k, std::string text, bool longJob);
    void Fail(std::unique_lock<std::mutex>& lock, std::exception_ptr error);

    const std::size_t count_;
    const Job* job_;
    std::mutex mutex_;
    std::condition_variable finished_;  // texts are ready, or a job failed
    std::condition_variable room_;      // texts were taken, or the whole ends
    std::size_t next_ = 0;              // the next job to start
    std::size_t ready_ = 0;             // the first job not done
    std::size_t taken_ = 0;             // texts taken for delivery
    std::size_t woken_ = 0;             // taken_ when the workers were last given room
    std::size_t waiting_ = 0;           // workers waiting for room
    bool ending_ = false;
    // Finished texts not yet taken, job k's in slot k % size: no more than
    // that many jobs are ever between taken_ and next_.
    std::vector<std::optional<std::string>> done_;
    const std::size_t batch_;
    std::exception_ptr failure_;
};

std::optional<std::size_t> OrderedJobs::NextJob(std::unique_lock<std::mutex>& lock) {
    ++waiting_;
    room_.wait(lock, [this] { return ending_ || next_ >= count_ || next_ < taken_ + done_.size(); });
    --waiting_;
    if (ending_ || next_ >= count_) return std::nullopt;
    return next_++;
}

void OrderedJobs::Done(std::unique_lock<std::mutex>& lock, std::size_t k, std::string text, bool longJob) {
    done_[k % done_.size()] = std::move(text);
    while (ready_ < next_ && done_[ready_ % done_.size()]) ++ready_;
    if (ready_ == count_ || ready_ - taken_ >= batch_ || (longJob && ready_ > taken_)) {
        lock.unlock();
        finished_.notify_one();
        lock.lock();
    }
}

void OrderedJobs::Fail(std::unique_lock<std::mutex>& lock, std::exception_ptr error) {
    if (!failure_) failure_ = error;
    ending_ = true;
    lock.unlock();
    room_.notify_all();
    finished_.notify_one();
}

// One lock a job: its text handed in and the next job taken together.
void OrderedJobs::Work(unsigned worker) {
    std::unique_lock lock(mutex_);
    while (const std::optional<std::size_t> k = NextJob(lock)) {
        lock.unlock();
        std::string text;
        std::exception_ptr error;
        const auto start = std::chrono::steady_clock::now();
        try {
            text = (*job_)(*k, worker);
        } catch (...) {
            error = std::current_exception();
        }
        const bool longJob = std::chrono::steady_clock::now() - start >= kLongJob;
        lock.lock();
        if (error) return Fail(lock, error);
        Done(lock, *k, std::move(text), longJob);
    }
}

bool OrderedJobs::TakeReady(std::vector<std::string>& texts) {
    bool wake = false;
    {
        std::unique_lock lock(mutex_);
        if (taken_ == count_) return false;
        // Workers that wait for room with nothing ready are let go on first.
        if (!failure_ && ready_ == taken_ && waiting_ > 0) {
            lock.unlock();
            room_.notify_all();
            lock.lock();
            woken_ = taken_;
        }
        finished_.wait(lock, [this] { return failure_ || ready_ > taken_; });
        if (failure_) return false;
        for (; taken_ < ready_; ++taken_) {
            std::optional<std::string>& slot = done_[taken_ % done_.size()];
            texts.push_back(std::move(*slot));
            slot.reset();
        }
        wake = waiting_ > 0 && taken_ - woken_ >= batch_;
        if (wake) woken_ = taken_;
    }
    if (wake) room_.notify_all();
    return true;
}

void OrderedJobs::End() {
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    room_.notify_all();
}

std::exception_ptr OrderedJobs::Failure() {
    const std::lock_guard lock(mutex_);
    return failure_;
}

// As many of workers threads as the system gives, each working on jobs.
std::vector<std::jthread> StartWorkers(OrderedJobs& jobs, unsigned workers) {
    std::vector<std::jthread> pool;
    pool.reserve(workers);
    for (unsigned w = 0; w < workers; ++w) {
        try {
            pool.emplace_back([&jobs, w] { jobs.Work(w); });
        } catch (const std::system_error&) {
            break;  // the threads made do the work, or else the calling thread
        }
    }
    return pool;
}

}  // namespace

void RunInOrder(std::size_t count, unsigned threads, const Job& job,
                const std::function<void(std::string_view)>& deliver) {
    if (count == 0) return;
    const unsigned workers = static_cast<unsigned>(std::clamp<std::size_t>(threads, 1, count));
    if (workers == 1) return RunHere(count, job, deliver);
    OrderedJobs jobs(count, workers, job);
    std::vector<std::jthread> pool = StartWorkers(jobs, workers);
    if (pool.empty()) return RunHere(count, job, deliver);
    try {
        for (std::vector<std::string> texts; jobs.TakeReady(texts); texts.clear())
            for (const std::string& text : texts) deliver(text);
    } catch (...) {
        jobs.End();
        pool.clear();  // joins
        throw;
    }
    jobs.End();
    pool.clear();
    if (const std::exception_ptr failure = jobs.Failure()) std::rethrow_exception(failure);
}

}  // namespace pidbatch
