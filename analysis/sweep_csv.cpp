#include "figure_text.h"

#include <pidanalysis/metrics.h>
#include <pidtext/csv_field.h>

#include <string>
#include <string_view>

namespace pidanalysis {

using pidtext::CsvField;

namespace {

constexpr std::string_view kControllerColumns[] = {"iae", "ise", "itae", "max_abs_error", "max_error_step"};

std::string Csv(const Figure& figure) { return FigureText(TextForm::Csv, figure); }

std::string Csv(double value) { return Csv(Figure::Of(value)); }

std::string Controller(const ControllerMetrics& c) {
    const auto& largest = c.largestError;
    return Csv(c.iae) + ',' + Csv(c.ise) + ',' + Csv(c.itae) + ',' +
           Csv(largest ? Figure::Of(largest->absError) : Figure{}) + ',' +
           Csv(largest ? Figure::Steps(largest->step) : Figure{});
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
