#include <pidbatch/streamed_csv.h>

#include <pidbatch/common_steps.h>
#include <pidseries/coded_column.h>
#include <pidseries/csv_table.h>

namespace pidbatch {

StreamedCsv::StreamedCsv(const BoxTexts& texts, char32_t decimalSeparator, pidseries::MemoryBudget& budget,
                         bool withMetrics)
    : texts_(&texts), decimalSeparator_(decimalSeparator), budget_(&budget), withMetrics_(withMetrics) {}

void StreamedCsv::WriteTo(const pidstorage::PieceWriter& write) const {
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
    std::size_t step = 0;
    pidseries::CodedColumn series1(*budget_);
    StreamedSteps steps(series1, [&](const pidcore::StepValues& values) {
        if (metrics_) metrics_->Add(values);
        // Past a failed write only the run and its metrics go on.
        if (!writeError) rows.Row(step, &values.normal, &values.scaled, &values.setpoint);
        ++step;
    });
    ran_ = true;
    runError_ = RunOnTexts(*texts_, steps.Series1(), steps.Series2(), steps.Series3(), decimalSeparator_);
    steps.ForEachPartialStep([&](std::size_t partial, const double* normal, const double* scaled,
                                 const double* setpoint) {
        if (!writeError) rows.Row(partial, normal, scaled, setpoint);
    });
    rows.Finish();
    if (writeError) std::rethrow_exception(writeError);
}

pidanalysis::RunMetrics StreamedCsv::Metrics() const {
    return metrics_ ? metrics_->Result() : pidanalysis::RunMetrics{};
}

}  // namespace pidbatch
