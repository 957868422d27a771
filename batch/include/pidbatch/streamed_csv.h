// The CSV table of a run made while the run goes on, for a batch run that
// draws no chart: the run is made when the table's contents are asked for,
// and each row is handed over as soon as the scaled run reaches its step.
// Series1 is kept coded until then and nothing of the other two (see
// StreamedSteps), so a long run's table needs neither its three series whole
// nor a pass over them afterwards.
#pragma once

#include <pidanalysis/metrics.h>
#include <pidbatch/box_texts.h>
#include <pidseries/memory_budget.h>
#include <pidstorage/file_contents.h>
#include <pidtable/csv_table.h>

#include <exception>
#include <optional>

namespace pidbatch {

class StreamedCsv final : public pidstorage::FileContents {
public:
    // texts, budget and progress (when given) must outlive it. metrics: also
    // measure what the run reaches with those settings (Metrics()). threads:
    // the processors it may keep busy (pidlimits::UsableProcessors()).
    // layout: the table's u columns and comment.
    StreamedCsv(const BoxTexts& texts, char32_t decimalSeparator, pidseries::MemoryBudget& budget,
                const std::optional<pidanalysis::MetricsSettings>& metrics, unsigned threads,
                pidcore::RunProgress* progress = nullptr, pidtable::CsvLayout layout = {});

    // Runs the command and hands over its table, the same bytes as
    // pidtable::CsvTable of its series: when the run stops, the rows it
    // reached. Asked again, runs it again. When a piece cannot be written,
    // the run still goes on to its end (its error and metrics are those of
    // the whole run), and then the failure is thrown.
    void WriteTo(const pidstorage::PieceWriter& write) const override;

    // Whether the contents were asked for, so that the run was made.
    bool Ran() const { return ran_; }
    // The error that stopped the run; null when it completed.
    std::exception_ptr RunError() const { return runError_; }
    // The metrics of the run, when asked for (see StreamedSteps::Metrics).
    pidanalysis::RunMetrics Metrics() const;

private:
    const BoxTexts* texts_;
    char32_t decimalSeparator_;
    pidcore::RunProgress* progress_;
    pidseries::MemoryBudget* budget_;
    unsigned threads_;
    std::optional<pidanalysis::MetricsSettings> metricsSettings_;
    pidtable::CsvLayout layout_;
    mutable bool ran_ = false;
    mutable std::exception_ptr runError_;
    mutable std::optional<pidanalysis::MetricsAccumulator> metrics_;
    mutable std::optional<pidanalysis::RunMetrics> figures_;
};

}  // namespace pidbatch
