// Independent jobs on several threads, their results handed on in job order.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace pidbatch {

// Job k's text, made on worker thread `worker` (from 0; one job at a time on
// each, so a worker may keep state between its jobs without a lock).
using Job = std::function<std::string(std::size_t k, unsigned worker)>;

// How many finished texts per worker may wait behind one still being made:
// beyond that, the workers wait too, so a slow job holds back a bounded
// amount of memory, never the rest of the run's texts.
inline constexpr std::size_t kTextsAheadPerWorker = 16;

// Runs jobs 0 .. count-1 on `threads` worker threads (at most count), taking
// the next job as each finishes, and hands each text to deliver on the
// calling thread, in order of k, as soon as it and all before it are done.
// With one thread, or when the system gives none, the calling thread runs
// them itself, as worker 0; when it refuses some, the ones it gave do the
// work. A job that throws ends the whole after the jobs under way, rethrown
// here once every worker has stopped.
void RunInOrder(std::size_t count, unsigned threads, const Job& job,
                const std::function<void(std::string_view)>& deliver);

}  // namespace pidbatch
