#include <pidbatch/streamed_csv.h>

#include <pidbatch/common_steps.h>
#include <pidseries/coded_column.h>
#include <pidseries/csv_table.h>

#include "rows_in_order.h"

#include <algorithm>
#include <string_view>
#include <thread>

namespace pidbatch {

StreamedCsv::StreamedCsv(const BoxTexts& texts, char32_t decimalSeparator, pidseries::MemoryBudget& budget,
                         bool withMetrics, pidcore::RunProgress* progress)
    : texts_(&texts),
      decimalSeparator_(decimalSeparator),
      progress_(progress),
      budget_(&budget),
      withMetrics_(withMetrics) {}

void StreamedCsv::WriteTo(const pidstorage::PieceWriter& write) const {
    // Written to by one thread at a time, the rows' makers in turn and then
    // this one; read after the workers are done.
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
    rows.Finish();  // the header, before the workers' rows
    metrics_.reset();
    if (withMetrics_) metrics_.emplace();
    pidseries::CodedColumn series1(*budget_);
    {
        // The run gets a core; the rows are made on the others, on the run's
        // too when they fall behind, and on all of them once it is over.
        RowsInOrder rowsMaker(std::max(std::thread::hardware_concurrency(), 2u) - 1, *budget_, writeChecked);
        StreamedSteps steps(series1, [&](const pidcore::StepColumns& slice) {
            if (metrics_) metrics_->Add(slice);
            rowsMaker.Add(slice);
        });
        ran_ = true;
        runError_ = RunOnTexts(*texts_, steps.Series1(), steps.Series2(), steps.Series3(), decimalSeparator_, progress_);
        rowsMaker.Finish();
        steps.ForEachPartialStep([&](std::size_t partial, const double* normal, const double* scaled,
                                     const double* setpoint) {
            // Past a failed write only the run and its metrics go on.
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
