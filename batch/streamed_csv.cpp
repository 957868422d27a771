#include <pidbatch/streamed_csv.h>

#include <pidbatch/common_steps.h>
#include <pidseries/coded_column.h>
#include <pidseries/csv_table.h>

#include <array>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace pidbatch {
namespace {

// Steps handed from the run to a thread of their own, which makes their rows
// meanwhile on another core. A few blocks at most wait: when the rows fall
// behind, the run waits for them, so the memory stays that of the blocks.
class StepsOnAThread {
public:
    using Take = std::function<void(std::size_t step, const pidcore::StepValues& values)>;

    explicit StepsOnAThread(Take take) : take_(std::move(take)), thread_([this] { Work(); }) {}
    ~StepsOnAThread() { Stop(); }
    StepsOnAThread(const StepsOnAThread&) = delete;
    StepsOnAThread& operator=(const StepsOnAThread&) = delete;

    void Add(const pidcore::StepValues& values) {
        Block& block = blocks_[filling_];
        block.steps[block.count++] = values;
        if (block.count == kBlockSteps) Hand();
    }

    // Hands over what is left and waits until every step is taken; rethrows
    // what take threw.
    void Finish() {
        if (blocks_[filling_].count > 0) Hand();
        Stop();
        if (failure_) std::rethrow_exception(failure_);
    }

private:
    static constexpr std::size_t kBlockSteps = 4096;
    static constexpr std::size_t kBlocks = 4;
    struct Block {
        std::size_t first = 0;
        std::size_t count = 0;
        std::array<pidcore::StepValues, kBlockSteps> steps;
    };

    // Lets the thread take what is queued and end.
    void Stop() noexcept {
        if (!thread_.joinable()) return;
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    void Hand() {
        const std::size_t next = blocks_[filling_].first + blocks_[filling_].count;
        std::unique_lock lock(mutex_);
        ++queued_;
        changed_.notify_all();
        // The next block is free once fewer than all are queued or being taken.
        changed_.wait(lock, [this] { return queued_ < kBlocks; });
        filling_ = (filling_ + 1) % kBlocks;
        blocks_[filling_].first = next;
        blocks_[filling_].count = 0;
    }

    void Work() {
        std::size_t taking = 0;
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return queued_ > 0 || done_; });
                if (queued_ == 0) return;
            }
            const Block& block = blocks_[taking];
            if (!failure_) {
                try {
                    for (std::size_t k = 0; k < block.count; ++k) take_(block.first + k, block.steps[k]);
                } catch (...) {
                    failure_ = std::current_exception();  // the rest is only drained
                }
            }
            taking = (taking + 1) % kBlocks;
            {
                const std::lock_guard lock(mutex_);
                --queued_;
            }
            changed_.notify_all();
        }
    }

    Take take_;
    std::array<Block, kBlocks> blocks_;
    std::size_t filling_ = 0;  // the run's
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t queued_ = 0;  // blocks handed over and not yet taken
    bool done_ = false;
    std::exception_ptr failure_;  // the thread's, read after it ends
    std::thread thread_;          // last: starts once the rest is made
};

}  // namespace

StreamedCsv::StreamedCsv(const BoxTexts& texts, char32_t decimalSeparator, pidseries::MemoryBudget& budget,
                         bool withMetrics, pidcore::RunProgress* progress)
    : texts_(&texts),
      decimalSeparator_(decimalSeparator),
      progress_(progress),
      budget_(&budget),
      withMetrics_(withMetrics) {}

void StreamedCsv::WriteTo(const pidstorage::PieceWriter& write) const {
    // Written to by the rows' thread while the run goes on, read after it ends.
    std::exception_ptr writeError;
    pidseries::CsvRows rows([&](std::string_view piece) {
        if (writeError) return;
        try {
            write(piece);
        } catch (...) {
            writeError = std::current_exception();
        }
    });
    metrics_.reset();
    if (withMetrics_) metrics_.emplace();
    pidseries::CodedColumn series1(*budget_);
    {
        StepsOnAThread rowsMaker([&](std::size_t step, const pidcore::StepValues& values) {
            // Past a failed write only the run and its metrics go on.
            if (!writeError) rows.Row(step, &values.normal, &values.scaled, &values.setpoint);
        });
        StreamedSteps steps(series1, [&](const pidcore::StepValues& values) {
            if (metrics_) metrics_->Add(values);
            rowsMaker.Add(values);
        });
        ran_ = true;
        runError_ = RunOnTexts(*texts_, steps.Series1(), steps.Series2(), steps.Series3(), decimalSeparator_, progress_);
        rowsMaker.Finish();
        steps.ForEachPartialStep([&](std::size_t partial, const double* normal, const double* scaled,
                                     const double* setpoint) {
            if (!writeError) rows.Row(partial, normal, scaled, setpoint);
        });
    }
    rows.Finish();
    if (writeError) std::rethrow_exception(writeError);
}

pidanalysis::RunMetrics StreamedCsv::Metrics() const {
    return metrics_ ? metrics_->Result() : pidanalysis::RunMetrics{};
}

}  // namespace pidbatch
