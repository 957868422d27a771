#include <pidbatch/sweep.h>

#include "ordered_parallel.h"

#include <pidbatch/common_steps.h>
#include <pidseries/memory_budget.h>
#include <pidtext/control_characters.h>
#include <pidtext/error_text.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace pidbatch {

bool RunSweep(const BoxTexts& texts, const SweepRequest& sweep, char32_t decimalSeparator, unsigned threads,
              const std::function<void(std::string_view)>& deliver) {
    const std::size_t count = sweep.values.Count();
    threads = static_cast<unsigned>(std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(count, 1)));
    // Each worker's runs, one after another, take from its own share.
    const pidseries::MemoryBudget share(pidseries::MemoryBudget::SystemBudget() / threads);
    std::vector<pidseries::MemoryBudget> budgets(threads, share);
    std::atomic<bool> allCompleted{true};

    const auto run = [&](std::size_t k, unsigned worker) {
        const std::string value = sweep.values.Text(k);
        BoxTexts changed = texts;
        std::string& text = changed.Of(sweep.where.box);
        text = WithLine(text, sweep.where.line, value);
        pidanalysis::MetricsAccumulator metrics;
        StreamedSteps steps(budgets[worker], [&metrics](const pidcore::StepValues& step) { metrics.Add(step); });
        const std::exception_ptr error =
            RunOnTexts(changed, steps.Series1(), steps.Series2(), steps.Series3(), decimalSeparator);
        if (!error) return pidanalysis::SweepRow(value, metrics.Result());
        allCompleted = false;
        return pidanalysis::SweepErrorRow(value, pidtext::EscapedControls(pidtext::ErrorText(error)));
    };
    deliver(pidanalysis::SweepHeader());
    RunInOrder(count, threads, run, deliver);
    return allCompleted;
}

}  // namespace pidbatch
