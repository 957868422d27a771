#include <pidanalysis/stability.h>
#include <pidtext/csv_field.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "figure_text.h"

namespace pidanalysis {

namespace {

std::string Csv(const std::optional<long double>& value) {
    return FigureText(TextForm::Csv, value ? Figure::Of(static_cast<double>(*value)) : Figure{});
}

// ",radius,gain,phase" of each loop; empty fields for one that has none.
std::string Fields(const SweepStability& s) {
    std::string text;
    for (const std::optional<LoopSummary>* loop : {&s.normal, &s.scaled}) {
        const LoopSummary summary = loop->value_or(LoopSummary{});
        text += ',' + Csv(summary.spectralRadius) + ',' + Csv(summary.gainMargin) + ',' + Csv(summary.phaseMargin);
    }
    return text;
}

constexpr std::string_view kColumns =
    ",normal_spectral_radius,normal_gain_margin,normal_phase_margin"
    ",scaled_spectral_radius,scaled_gain_margin,scaled_phase_margin";

// A line of the metrics' sweep without its last field, "error", which it
// ends with: ",error\n" in the header, "," and the message and "\n" in a row.
std::string WithoutError(std::string line, std::size_t errorLength) {
    line.resize(line.size() - errorLength - 2);
    return line;
}

std::string Values(const std::vector<std::string>& values) {
    std::string fields;
    for (const std::string& value : values) fields += (fields.empty() ? "" : ",") + pidtext::CsvField(value);
    return fields;
}

}  // namespace

std::string StabilitySweepHeader(const SweepLayout& layout) {
    return WithoutError(SweepHeader(layout), 5) + std::string(kColumns) + ",error\n";
}

std::string StabilitySweepRow(const SweepLayout& layout, const std::vector<std::string>& values,
                              const RunMetrics& metrics, const SweepStability& stability) {
    return WithoutError(SweepRow(layout, values, metrics), 0) + Fields(stability) + ",\n";
}

std::string StabilitySweepErrorRow(const SweepLayout& layout, const std::vector<std::string>& values,
                                   std::string_view message, const SweepStability& stability) {
    return WithoutError(SweepErrorRow(layout, values, ""), 0) + Fields(stability) + ',' + pidtext::CsvField(message) +
           '\n';
}

std::string StabilityOnlyHeader(const SweepLayout& layout) {
    return Values(layout.valueColumns) + std::string(kColumns) + ",error\n";
}

std::string StabilityOnlyRow(const std::vector<std::string>& values, const SweepStability& stability,
                             std::string_view message) {
    return Values(values) + Fields(stability) + ',' + pidtext::CsvField(message) + '\n';
}

}  // namespace pidanalysis
