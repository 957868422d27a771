// The CSV rows of a run made on a second thread while the run goes on, handed
// over in step order. The run's thread copies the steps into a block; the
// worker makes a whole block's rows, and whichever thread finishes the block
// next in order hands it over (with the finished ones after it). The blocks
// are a fixed ring: when the rows fall behind, the run's thread makes rows
// too until a block is free, and once the run is over it makes them beside
// the worker until all are written.
//
// Thread-safety: Add and Finish are called by the thread that made the
// object (the run's); the worker and that thread share the ring under the
// mutex, each making the rows of the blocks it took.
#pragma once

#include <pidcore/step_values.h>
#include <pidtable/csv_table.h>
#include <pidseries/memory_budget.h>

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace pidbatch {

class RowsInOrder {
public:
    // Called on either thread, one at a time, in step order; what it throws
    // ends the rows, and Finish rethrows it.
    using Write = std::function<void(std::string_view)>;

    // Takes the memory of the blocks and of the worker's thread from the
    // budget (pidtext::EOutOfMemory when it has not that much) and starts
    // the worker (std::system_error when the system gives no thread). The
    // budget must outlive it. effort: the rows of a table with effort.
    RowsInOrder(pidseries::MemoryBudget& budget, Write write, bool effort = false);
    // Stops the worker after the block it is making; the rest is dropped.
    ~RowsInOrder();
    RowsInOrder(const RowsInOrder&) = delete;
    RowsInOrder& operator=(const RowsInOrder&) = delete;

    // The next steps' values (with effort, their u too); steps are numbered
    // from 0.
    void Add(const pidcore::StepColumns& steps);

    // Hands over every step added and makes rows beside the worker until all
    // are written; rethrows what a write threw.
    void Finish();

private:
    static constexpr std::size_t kBlockSteps = 4096;
    static constexpr std::size_t kBlocks = 8;
    static constexpr std::size_t kWakeBlocks = kBlocks / 2;

    struct Block {
        std::size_t first = 0;
        std::size_t count = 0;
        bool made = false;  // its rows wait to be written
        std::size_t textSize = 0;
        // normal, scaled, setpoint (and normal u, scaled u): kBlockSteps each
        std::unique_ptr<double[]> values;
        std::unique_ptr<char[]> text;
    };

    // What the blocks and the worker's thread take.
    std::size_t Bytes() const;
    std::size_t Columns() const { return effort_ ? 5 : 3; }
    void Hand();
    void Stop() noexcept;
    void Work();
    // Under lock: makes blocks beside the worker, or waits for its own, until
    // at most `behind` of those handed over are not written.
    void CatchUp(std::unique_lock<std::mutex>& lock, std::size_t behind);
    // Under lock, which it releases meanwhile: makes the next block no one
    // has taken and writes what is next in order. False when there is none.
    bool MakeNext(std::unique_lock<std::mutex>& lock, pidtable::CsvRowText& rows);
    // Under lock: writes the made blocks that are next in order, unless
    // another thread is at it.
    void WriteMade(std::unique_lock<std::mutex>& lock);

    Write write_;
    bool effort_;
    pidseries::MemoryBudget* budget_;
    std::vector<std::unique_ptr<Block>> blocks_;
    std::size_t filling_ = 0;       // the run's block
    pidtable::CsvRowText runRows_;  // the run's thread's, when it makes rows

    std::mutex mutex_;
    // The worker waits for blocks, the run for room in the ring and for the
    // end: apart, so that each is woken only for what it waits for.
    std::condition_variable handedChanged_;
    std::condition_variable writtenChanged_;
    // Under mutex_, counted in blocks since the start:
    std::size_t handed_ = 0;
    std::size_t taken_ = 0;
    std::size_t written_ = 0;
    bool writing_ = false;
    bool stop_ = false;
    bool dropping_ = false;       // after a failure or when stopped early
    std::exception_ptr failure_;  // the first

    std::thread worker_;  // last: it starts once the rest is made
};

}  // namespace pidbatch
