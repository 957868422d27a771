#include "rows_in_order.h"

#include <pidtable/csv_table.h>
#include <pidlimits/memory_limits.h>
#include <pidtext/resource_errors.h>

#include <algorithm>

namespace pidbatch {

std::size_t RowsInOrder::Bytes() const {
    return kBlocks * (kBlockSteps * (Columns() * sizeof(double) + pidtable::CsvRowText::kRoom) + sizeof(Block)) +
           pidlimits::ThreadMemory();
}

RowsInOrder::RowsInOrder(pidseries::MemoryBudget& budget, Write write, bool effort)
    : write_(std::move(write)), effort_(effort), budget_(&budget), runRows_(effort) {
    budget.Reserve(Bytes());
    try {
        blocks_.reserve(kBlocks);
        for (std::size_t k = 0; k < kBlocks; ++k) {
            auto block = std::make_unique<Block>();
            block->values = std::make_unique_for_overwrite<double[]>(Columns() * kBlockSteps);
            block->text = std::make_unique_for_overwrite<char[]>(kBlockSteps * pidtable::CsvRowText::kRoom);
            blocks_.push_back(std::move(block));
        }
        worker_ = std::thread([this] { Work(); });
    } catch (...) {
        budget.Release(Bytes());
        throw;
    }
}

RowsInOrder::~RowsInOrder() {
    {
        const std::lock_guard lock(mutex_);
        dropping_ = true;
    }
    Stop();
    budget_->Release(Bytes());
}

void RowsInOrder::Stop() noexcept {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    handedChanged_.notify_all();
    worker_.join();
}

void RowsInOrder::Add(const pidcore::StepColumns& steps) {
    for (std::size_t k = 0; k < steps.count;) {
        Block& block = *blocks_[filling_];
        const std::size_t n = std::min(steps.count - k, kBlockSteps - block.count);
        double* const values = block.values.get() + block.count;
        std::copy_n(steps.normal + k, n, values);
        std::copy_n(steps.scaled + k, n, values + kBlockSteps);
        std::copy_n(steps.setpoint + k, n, values + 2 * kBlockSteps);
        if (effort_) {
            std::copy_n(steps.normalEffort + k, n, values + 3 * kBlockSteps);
            std::copy_n(steps.scaledEffort + k, n, values + 4 * kBlockSteps);
        }
        block.count += n;
        k += n;
        if (block.count == kBlockSteps) Hand();
    }
}

void RowsInOrder::Hand() {
    const std::size_t next = blocks_[filling_]->first + blocks_[filling_]->count;
    std::unique_lock lock(mutex_);
    ++handed_;
    // A waiting worker is woken for half the ring, not for each block: where
    // rows are cheap the worker is far faster than the run, and it would wait
    // and be woken for every block, a system call each on both sides.
    if (handed_ - taken_ >= kWakeBlocks) handedChanged_.notify_all();
    // The next block in the ring is free once it is written. When the rows
    // have fallen behind, the run makes rows too until a block is free: it
    // is not left waiting, and the worker keeps blocks to take.
    if (handed_ - written_ == kBlocks) CatchUp(lock, kBlocks - 1);
    filling_ = handed_ % kBlocks;
    Block& block = *blocks_[filling_];
    block.first = next;
    block.count = 0;
}

void RowsInOrder::Finish() {
    if (blocks_[filling_]->count > 0) Hand();
    std::unique_lock lock(mutex_);
    handedChanged_.notify_all();
    CatchUp(lock, 0);
    if (failure_) std::rethrow_exception(failure_);
}

void RowsInOrder::CatchUp(std::unique_lock<std::mutex>& lock, std::size_t behind) {
    while (handed_ - written_ > behind) {
        if (!MakeNext(lock, runRows_)) writtenChanged_.wait(lock);
    }
}

bool RowsInOrder::MakeNext(std::unique_lock<std::mutex>& lock, pidtable::CsvRowText& rows) {
    if (taken_ == handed_) return false;
    Block& block = *blocks_[taken_++ % kBlocks];
    const bool drop = dropping_;
    lock.unlock();
    char* out = block.text.get();
    if (!drop) {
        const auto column = [&](std::size_t c) {
            return c < Columns() ? block.values.get() + c * kBlockSteps : nullptr;
        };
        out = rows.Rows(out, block.first, {column(0), column(1), column(2), block.count, column(3), column(4)});
    }
    block.textSize = static_cast<std::size_t>(out - block.text.get());
    lock.lock();
    block.made = true;
    WriteMade(lock);
    return true;
}

void RowsInOrder::Work() {
    pidtable::CsvRowText rows(effort_);
    std::unique_lock lock(mutex_);
    for (;;) {
        handedChanged_.wait(lock, [this] { return taken_ < handed_ || stop_; });
        if (taken_ == handed_ || (stop_ && dropping_)) return;
        MakeNext(lock, rows);
    }
}

void RowsInOrder::WriteMade(std::unique_lock<std::mutex>& lock) {
    if (writing_) return;
    writing_ = true;
    while (written_ < handed_ && blocks_[written_ % kBlocks]->made) {
        Block& block = *blocks_[written_ % kBlocks];
        const bool drop = dropping_;
        lock.unlock();
        std::exception_ptr failure;
        if (!drop) {
            try {
                write_(std::string_view(block.text.get(), block.textSize));
            } catch (...) {
                failure = std::current_exception();
            }
        }
        lock.lock();
        if (failure && !failure_) {
            failure_ = failure;
            dropping_ = true;
        }
        block.made = false;
        ++written_;
        writtenChanged_.notify_one();
    }
    writing_ = false;
}

}  // namespace pidbatch
