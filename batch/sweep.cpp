#include "sweep.h"

#include "common_steps.h"
#include "ordered_parallel.h"

#include <pidseries/memory_budget.h>
#include <pidtext/csv_field.h>
#include <pidtextqt/error_text.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace pidbatch {
namespace {

// A line ending in '\n' without it.
std::string_view WithoutBreak(std::string_view line) { return line.substr(0, line.find_last_not_of('\n') + 1); }

}  // namespace

std::string SweepTableHeader() { return std::string(WithoutBreak(pidanalysis::SweepHeader())) + ",error\n"; }

std::string SweepMetricsRow(std::string_view value, const pidanalysis::RunMetrics& metrics) {
    return std::string(WithoutBreak(pidanalysis::SweepRow(value, metrics))) + ",\n";
}

std::string SweepErrorRow(std::string_view value, std::string_view message) {
    const std::string header = pidanalysis::SweepHeader();
    const auto metricsFields = static_cast<std::size_t>(std::count(header.begin(), header.end(), ','));
    return pidtext::CsvField(value) + std::string(metricsFields, ',') + ',' + pidtext::CsvField(message) + '\n';
}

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
        StreamedSteps steps(budgets[worker], [&metrics](double r, double y1, double y2) { metrics.Add(r, y1, y2); });
        const std::exception_ptr error =
            RunOnTexts(changed, steps.Series1(), steps.Series2(), steps.Series3(), decimalSeparator);
        if (!error) return SweepMetricsRow(value, metrics.Result());
        allCompleted = false;
        return SweepErrorRow(value, pidtextqt::ErrorBoxText(error).toStdString());
    };
    deliver(SweepTableHeader());
    RunInOrder(count, threads, run, deliver);
    return allCompleted;
}

}  // namespace pidbatch
