#include <pidbatch/streamed_csv.h>

#include <pidbatch/common_steps.h>
#include <pidseries/coded_column.h>
#include <pidtable/csv_table.h>
#include <pidtext/resource_errors.h>

#include "rows_in_order.h"

#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

namespace pidbatch {

StreamedCsv::StreamedCsv(const BoxTexts& texts, char32_t decimalSeparator, pidseries::MemoryBudget& budget,
                         const std::optional<pidanalysis::MetricsSettings>& metrics, unsigned threads,
                         pidcore::RunProgress* progress, pidtable::CsvLayout layout)
    : texts_(&texts),
      decimalSeparator_(decimalSeparator),
      progress_(progress),
      budget_(&budget),
      threads_(threads),
      metricsSettings_(metrics),
      layout_(std::move(layout)) {}

void StreamedCsv::WriteTo(const pidstorage::PieceWriter& write) const {
    // Past a failed write only the run and its metrics go on.
    std::exception_ptr writeError;
    const auto writeChecked = [&](std::string_view piece) {
        if (writeError) return;
        try {
            write(piece);
        } catch (...) {
            writeError = std::current_exception();
        }
    };
    pidtable::CsvRows rows(writeChecked, layout_);
    metrics_.reset();
    figures_.reset();
    if (metricsSettings_) metrics_.emplace(*metricsSettings_);
    // With a processor to spare the rows are made there while the run goes
    // on, and the run only hands its steps over (making rows too where the
    // worker falls behind); else (or when there is no room for the worker's
    // blocks and thread, or no thread) on the run's thread as each slice
    // arrives.
    std::optional<RowsInOrder> beside;
    if (threads_ > 1) {
        rows.Finish();  // the header, before the workers' rows
        try {
            if (!writeError) beside.emplace(*budget_, write, layout_.effort);
        } catch (const pidtext::EOutOfMemory&) {
        } catch (const std::system_error&) {}
    }
    pidseries::CodedColumn series1(*budget_);
    std::optional<pidseries::CodedColumn> normalEffort;
    if (layout_.effort) normalEffort.emplace(*budget_);
    {
        std::size_t next = 0;
        StreamedSteps steps(series1, normalEffort ? &*normalEffort : nullptr, [&](const pidcore::StepColumns& slice) {
            if (metrics_) metrics_->Add(slice);
            if (beside)
                beside->Add(slice);
            else if (!writeError)
                rows.Rows(next, slice);
            next += slice.count;
        });
        ran_ = true;
        runError_ = RunOnTexts(*texts_, steps.Series1(), steps.Series2(), steps.Series3(), decimalSeparator_, progress_,
                               steps.Effort());
        if (beside) {
            try {
                beside->Finish();
            } catch (...) {
                writeError = std::current_exception();
            }
        }
        // With the u, a step that all three series reached may lack one: the
        // metrics are those of the three.
        steps.ForEachPartialStep([&](std::size_t partial, const double* normal, const double* scaled,
                                     const double* setpoint, const double* normalEffort, const double* scaledEffort) {
            if (metrics_ && normal && scaled && setpoint) metrics_->Add({*normal, *scaled, *setpoint});
            if (!writeError) rows.Row(partial, normal, scaled, setpoint, normalEffort, scaledEffort);
        });
        if (metrics_)
            figures_ =
                steps.Metrics(*metrics_, runError_ != nullptr, pidcore::TextLines(texts_->memo5), decimalSeparator_);
    }
    rows.Finish();
    if (writeError) std::rethrow_exception(writeError);
}

pidanalysis::RunMetrics StreamedCsv::Metrics() const { return figures_.value_or(pidanalysis::RunMetrics{}); }

}  // namespace pidbatch
