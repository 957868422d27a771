#include <pidanalysis/metrics.h>
#include <pidtext/csv_field.h>
#include <pidtext/number_text.h>

#include <string>
#include <string_view>

namespace pidanalysis {

using pidtext::CsvField;
using pidtext::ExactText;

namespace {

constexpr std::string_view kControllerColumns[] = {"iae", "ise", "itae", "max_abs_error", "max_error_step"};

std::string Controller(const ControllerMetrics& c) {
    const auto& largest = c.largestError;
    return ExactText(c.iae) + ',' + ExactText(c.ise) + ',' + ExactText(c.itae) + ',' +
           (largest ? ExactText(largest->absError) : "") + ',' +
           (largest ? std::to_string(largest->step) : "");
}

}  // namespace

std::string SweepHeader() {
    std::string header = "value,steps";
    for (const char* controller : {"normal_", "scaled_"})
        for (std::string_view column : kControllerColumns) header += ',' + (controller + std::string(column));
    return header + ",error\n";
}

std::string SweepRow(std::string_view value, const RunMetrics& metrics) {
    return CsvField(value) + ',' + std::to_string(metrics.steps) + ',' + Controller(metrics.normal) + ',' +
           Controller(metrics.scaled) + ",\n";
}

std::string SweepErrorRow(std::string_view value, std::string_view message) {
    // Every figure empty: steps and both controllers' columns.
    const std::string empty(1 + 2 * std::size(kControllerColumns), ',');
    return CsvField(value) + empty + ',' + CsvField(message) + '\n';
}

}  // namespace pidanalysis
