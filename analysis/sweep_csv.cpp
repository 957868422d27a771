#include <pidanalysis/metrics.h>
#include <pidtext/csv_field.h>
#include <pidtext/number_text.h>

#include <string>
#include <string_view>

namespace pidanalysis {

using pidtext::CsvField;
using pidtext::ExactText;

namespace {

std::string Controller(const ControllerMetrics& c) {
    const auto& largest = c.largestError;
    return ExactText(c.iae) + ',' + ExactText(c.ise) + ',' + ExactText(c.itae) + ',' +
           (largest ? ExactText(largest->absError) : "") + ',' +
           (largest ? std::to_string(largest->step) : "");
}

}  // namespace

std::string SweepHeader() {
    return "value,steps,"
           "normal_iae,normal_ise,normal_itae,normal_max_abs_error,normal_max_error_step,"
           "scaled_iae,scaled_ise,scaled_itae,scaled_max_abs_error,scaled_max_error_step\n";
}

std::string SweepRow(std::string_view value, const RunMetrics& metrics) {
    return CsvField(value) + ',' + std::to_string(metrics.steps) + ',' + Controller(metrics.normal) +
           ',' + Controller(metrics.scaled) + '\n';
}

}  // namespace pidanalysis
