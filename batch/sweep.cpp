#include <pidbatch/sweep.h>

#include "ordered_parallel.h"

#include <pidbatch/common_steps.h>
#include <pidbatch/loop_values.h>
#include <pidseries/coded_column.h>
#include <pidseries/memory_budget.h>
#include <pidlimits/memory_limits.h>
#include <pidseries/value_column.h>
#include <pidtext/control_characters.h>
#include <pidtext/error_text.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace pidbatch {
namespace {

// The most steps a run of the sweep takes: Limit's line is swept or not.
std::int64_t MostSteps(const SweepRequest& sweep, const BoxTexts& texts) {
    const auto limit = std::find_if(sweep.lines.begin(), sweep.lines.end(), [](const SweptLine& line) {
        return line.where.box == Box::Memo5 && line.where.line == 0;
    });
    if (limit == sweep.lines.end()) return pidcore::RunSteps(pidcore::TextLines(texts.memo5));
    // The values rise: the last one that is a valid integer is the largest.
    for (std::size_t k = limit->values.Count(); k-- > 0;)
        if (const std::int64_t steps = pidcore::RunSteps(pidcore::TextLines(limit->values.Text(k))); steps > 0)
            return steps;
    return 0;
}

// The longest run whose Series1 is kept plainly, in one chunk of a value
// column kept from run to run; a longer one's is kept coded, as the run alone
// keeps it (pidbatchqt::RunBatch), so that a worker needs no more memory than
// the run it makes. A coded column maps and unmaps its memory each run, which
// made a sweep of runs of a few hundred steps three times as long.
constexpr std::int64_t kPlainSteps = pidseries::ValueColumn::kChunkSize;

// What a worker's budget holds at most for runs of up to steps steps.
std::size_t WorkerNeed(std::int64_t steps) {
    const auto n = static_cast<std::size_t>(std::max<std::int64_t>(steps, 0));
    if (steps <= kPlainSteps) return pidseries::ValueColumn::BytesFor(n);
    return pidseries::ValueColumn::kChunkBytes + pidseries::CodedColumn::MostBytesFor(n);
}

// One worker's things, kept from run to run so that a short run costs no
// system call. For one thread at a time.
struct Worker {
    explicit Worker(std::size_t memory)
        : budget(memory),
          plain(budget),
          coded(budget),
          plainSteps(plain, [this](const pidcore::StepColumns& slice) { metrics.Add(slice); }),
          codedSteps(coded, [this](const pidcore::StepColumns& slice) { metrics.Add(slice); }) {}

    // The steps of a run of so many steps.
    StreamedSteps& StepsFor(std::int64_t steps) {
        if (steps > kPlainSteps) return codedSteps;
        coded.Clear();  // what the last long run kept
        return plainSteps;
    }

    pidseries::MemoryBudget budget;
    pidanalysis::MetricsAccumulator metrics;
    pidseries::ValueColumn plain;
    pidseries::CodedColumn coded;
    StreamedSteps plainSteps;
    StreamedSteps codedSteps;
};

}  // namespace

std::string SweepHeaderOf(const SweepRequest& sweep) {
    const pidanalysis::SweepLayout layout = SweepLayoutOf(sweep);
    switch (sweep.figures) {
        case SweepFigures::Metrics:
            break;
        case SweepFigures::MetricsAndStability:
            return pidanalysis::StabilitySweepHeader(layout);
        case SweepFigures::StabilityOnly:
            return pidanalysis::StabilityOnlyHeader(layout);
    }
    return pidanalysis::SweepHeader(layout);
}

pidanalysis::SweepLayout SweepLayoutOf(const SweepRequest& sweep) {
    pidanalysis::SweepLayout layout;
    if (sweep.lines.size() > 1) {
        layout.valueColumns.clear();
        for (const SweptLine& line : sweep.lines) layout.valueColumns.push_back(LineName(line.where));
    }
    layout.level = sweep.level;
    layout.extended = sweep.metricsSettings.extended;
    return layout;
}

std::size_t SweepWorkerBudget(std::size_t memory, unsigned workers) {
    if (workers <= 1) return memory;  // the runs go on the calling thread
    const std::size_t share = memory / workers;
    const std::size_t thread = pidlimits::ThreadMemory();
    return share > thread ? share - thread : 0;
}

// Each run's budget is the same with any number of workers wherever it
// matters: a second worker is taken only when every worker then has room for
// the longest run, so a run that fails for memory fails on one worker too.
unsigned SweepWorkers(const SweepRequest& sweep, const BoxTexts& texts, unsigned threads, std::size_t memory) {
    const std::size_t rows = sweep.EndRow() - sweep.FirstRow();
    const std::size_t need = WorkerNeed(MostSteps(sweep, texts));
    unsigned workers = static_cast<unsigned>(std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(rows, 1)));
    while (workers > 1 && SweepWorkerBudget(memory, workers) < need) --workers;
    return workers;
}

namespace {

// texts with row's values in their lines.
BoxTexts TextsOf(const BoxTexts& texts, const SweepRequest& sweep, const std::vector<std::string>& values) {
    BoxTexts changed = texts;
    for (std::size_t i = 0; i < sweep.lines.size(); ++i) {
        std::string& text = changed.Of(sweep.lines[i].where.box);
        text = WithLine(text, sweep.lines[i].where.line, values[i]);
    }
    return changed;
}

std::string MessageOf(std::exception_ptr error) { return pidtext::EscapedControls(pidtext::ErrorText(error)); }

// Rows to a job of the pool in a sweep that does not simulate.
constexpr std::size_t kRowsPerJob = 64;

// The rows of a sweep that does not simulate.
std::size_t StabilityOnlySweep(const BoxTexts& texts, const SweepRequest& sweep, char32_t decimalSeparator,
                               unsigned threads, const std::function<void(std::string_view)>& deliver) {
    std::atomic<std::size_t> failed{0};
    // A loop whose box holds no swept line has the same values in every
    // row: its figures are worked out once. Read by every worker, written
    // by none.
    const auto swept = [&sweep](Box box) {
        return std::any_of(sweep.lines.begin(), sweep.lines.end(),
                           [box](const SweptLine& line) { return line.where.box == box; });
    };
    const bool normalSwept = swept(Box::Memo3), scaledSwept = swept(Box::Memo1);
    const LoopValues fixed = ReadLoops(texts, decimalSeparator);
    const pidanalysis::SweepStability fixedFigures = SummariesOf(fixed);
    const auto row = [&](std::size_t k) {
        const std::vector<std::string> values = sweep.ValueTexts(sweep.FirstRow() + k);
        pidanalysis::SweepStability stability = fixedFigures;
        std::exception_ptr error;
        try {
            const LoopValues loops =
                normalSwept || scaledSwept ? ReadLoops(TextsOf(texts, sweep, values), decimalSeparator) : fixed;
            if (normalSwept) stability.normal = SummaryOf(loops.normal);
            if (scaledSwept) stability.scaled = SummaryOf(loops.scaled);
            error = loops.normalError ? loops.normalError : loops.scaledError;
        } catch (...) {
            error = std::current_exception();
        }
        if (!error) return pidanalysis::StabilityOnlyRow(values, stability);
        ++failed;
        return pidanalysis::StabilityOnlyRow(values, stability, MessageOf(error));
    };
    // The pool's jobs are blocks of rows: one row a job, its lock and
    // wake-ups took a tenth of the sweep's time. Each row is still handed on
    // alone, one line (values and messages hold no line break).
    const std::size_t rows = sweep.EndRow() - sweep.FirstRow();
    const auto block = [&](std::size_t b, unsigned) {
        std::string text;
        for (std::size_t k = b * kRowsPerJob; k < std::min(rows, (b + 1) * kRowsPerJob); ++k) text += row(k);
        return text;
    };
    const auto deliverRows = [&deliver](std::string_view text) {
        for (std::size_t end; (end = text.find('\n')) != std::string_view::npos; text.remove_prefix(end + 1))
            deliver(text.substr(0, end + 1));
    };
    deliver(SweepHeaderOf(sweep));
    RunInOrder((rows + kRowsPerJob - 1) / kRowsPerJob, threads, block, deliverRows);
    return failed;
}

}  // namespace

std::size_t RunSweep(const BoxTexts& texts, const SweepRequest& sweep, char32_t decimalSeparator, unsigned threads,
                     const std::function<void(std::string_view)>& deliver) {
    if (sweep.figures == SweepFigures::StabilityOnly)
        return StabilityOnlySweep(texts, sweep, decimalSeparator, threads, deliver);
    const std::size_t memory = pidseries::MemoryBudget::SystemBudget();
    const unsigned workers = SweepWorkers(sweep, texts, threads, memory);
    const pidanalysis::SweepLayout layout = SweepLayoutOf(sweep);
    // Made on its worker's first run, on that worker's thread, and used only
    // there. texts, sweep and layout are read by every worker at once and
    // written by none.
    std::vector<std::unique_ptr<Worker>> state(workers);
    std::atomic<std::size_t> stopped{0};

    const bool stable = sweep.figures == SweepFigures::MetricsAndStability;
    const auto run = [&](std::size_t k, unsigned worker) {
        const std::vector<std::string> values = sweep.ValueTexts(sweep.FirstRow() + k);
        std::exception_ptr error;
        pidanalysis::SweepStability stability;
        try {
            const BoxTexts changed = TextsOf(texts, sweep, values);
            if (stable) stability = SummariesOf(ReadLoops(changed, decimalSeparator));
            if (!state[worker]) state[worker] = std::make_unique<Worker>(SweepWorkerBudget(memory, workers));
            Worker& w = *state[worker];
            w.metrics = pidanalysis::MetricsAccumulator(sweep.metricsSettings);
            StreamedSteps& steps = w.StepsFor(pidcore::RunSteps(pidcore::TextLines(changed.memo5)));
            error = RunOnTexts(changed, steps.Series1(), steps.Series2(), steps.Series3(), decimalSeparator);
            if (!error && stable) return pidanalysis::StabilitySweepRow(layout, values, w.metrics.Result(), stability);
            if (!error) return pidanalysis::SweepRow(layout, values, w.metrics.Result());
        } catch (...) {
            // Outside the run itself (its texts, its metrics): that run's
            // row says so, and the others go on.
            error = std::current_exception();
        }
        ++stopped;
        if (stable) return pidanalysis::StabilitySweepErrorRow(layout, values, MessageOf(error), stability);
        return pidanalysis::SweepErrorRow(layout, values, MessageOf(error));
    };
    deliver(SweepHeaderOf(sweep));
    RunInOrder(sweep.EndRow() - sweep.FirstRow(), workers, run, deliver);
    return stopped;
}

}  // namespace pidbatch
