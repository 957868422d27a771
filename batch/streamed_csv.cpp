#include <pidbatch/streamed_csv.h>

#include <pidbatch/common_steps.h>
#include <pidseries/coded_column.h>
#include <pidseries/csv_table.h>

#include <string_view>

namespace pidbatch {

StreamedCsv::StreamedCsv(const BoxTexts& texts, char32_t decimalSeparator, pidseries::MemoryBudget& budget,
                         bool withMetrics, pidcore::RunProgress* progress)
    : texts_(&texts),
      decimalSeparator_(decimalSeparator),
      progress_(progress),
      budget_(&budget),
      withMetrics_(withMetrics) {}

void StreamedCsv::WriteTo(const pidstorage::PieceWriter& write) const {
    std::exception_ptr writeError;
    const auto writeChecked = [&](std::string_view piece) {
        if (writeError) return;
        try {
            write(piece);
        } catch (...) {
            writeError = std::current_exception();
        }
    };
    pidseries::CsvRows rows(writeChecked);
    metrics_.reset();
    if (withMetrics_) metrics_.emplace();
    pidseries::CodedColumn series1(*budget_);
    {
        // The rows are made on the run's thread as each slice arrives: on
        // other cores they cost more processor time in handing the steps over
        // than the run spends making them.
        std::size_t next = 0;
        StreamedSteps steps(series1, [&](const pidcore::StepColumns& slice) {
            if (metrics_) metrics_->Add(slice);
            // Past a failed write only the run and its metrics go on.
            if (!writeError) rows.Rows(next, slice);
            next += slice.count;
        });
        ran_ = true;
        runError_ = RunOnTexts(*texts_, steps.Series1(), steps.Series2(), steps.Series3(), decimalSeparator_, progress_);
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
