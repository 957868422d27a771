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

constexpr std::string_view kLevelColumns[] = {"level_first_step", "level_length", "level_value", "level_change"};
constexpr std::string_view kResponseColumns[] = {"overshoot_percent", "rise_steps", "settling_steps", "final_error"};
constexpr std::string_view kExtendedColumns[] = {"peak", "peak_step", "undershoot_percent", "settling_min",
                                                 "settling_max"};

// A controller's columns of a level.
std::size_t ResponseFields(const SweepLayout& layout) {
    return std::size(kResponseColumns) + (layout.extended ? std::size(kExtendedColumns) : 0);
}

std::size_t LevelFieldCount(const SweepLayout& layout) {
    return layout.level ? std::size(kLevelColumns) + 2 * ResponseFields(layout) : 0;
}

// A level's figures as the table and JSON give them: "never" for a rise or
// settling not reached, an empty field for what is undefined.
std::string Response(const LevelResponse& r, bool extended) {
    std::string fields = Csv(Figure::Of(r.overshootPercent)) + ',' + Csv(LevelSteps(r.riseSteps, r)) + ',' +
                         Csv(LevelSteps(r.settlingSteps, r)) + ',' + Csv(r.finalError);
    if (extended) {
        fields += ',' + Csv(r.peak ? Figure::Of(r.peak->value) : Figure{}) + ',' +
                  Csv(r.peak ? Figure::Steps(r.peak->step) : Figure{}) + ',' + Csv(Figure::Of(r.undershootPercent)) +
                  ',' + Csv(LevelValue(r.settlingMin, r)) + ',' + Csv(LevelValue(r.settlingMax, r));
    }
    return fields;
}

// ",field..." of the layout's level, or nothing without one.
std::string LevelFields(const SweepLayout& layout, const RunMetrics& metrics) {
    if (!layout.level) return {};
    if (*layout.level > metrics.levels.size()) return std::string(LevelFieldCount(layout), ',');
    const LevelMetrics& level = metrics.levels[*layout.level - 1];
    return ',' + std::to_string(level.firstStep) + ',' + std::to_string(level.length) + ',' + Csv(level.value) + ',' +
           Csv(level.change) + ',' + Response(level.normal, layout.extended) + ',' +
           Response(level.scaled, layout.extended);
}

}  // namespace

std::string SweepValueFields(const std::vector<std::string>& values) {
    std::string fields;
    for (const std::string& value : values) fields += (fields.empty() ? "" : ",") + CsvField(value);
    return fields;
}

std::string SweepHeader(const SweepLayout& layout) {
    std::string header = SweepValueFields(layout.valueColumns) + ",steps";
    for (const char* controller : {"normal_", "scaled_"})
        for (std::string_view column : kControllerColumns) header += ',' + (controller + std::string(column));
    if (layout.level) {
        for (std::string_view column : kLevelColumns) header += ',' + std::string(column);
        for (const char* controller : {"normal_", "scaled_"}) {
            for (std::string_view column : kResponseColumns) header += ',' + (controller + std::string(column));
            if (!layout.extended) continue;
            for (std::string_view column : kExtendedColumns) header += ',' + (controller + std::string(column));
        }
    }
    return header + ",error\n";
}

std::string SweepRow(const SweepLayout& layout, const std::vector<std::string>& values, const RunMetrics& metrics) {
    return SweepValueFields(values) + ',' + std::to_string(metrics.steps) + ',' + Controller(metrics.normal) + ',' +
           Controller(metrics.scaled) + LevelFields(layout, metrics) + ",\n";
}

std::string SweepErrorRow(const SweepLayout& layout, const std::vector<std::string>& values, std::string_view message) {
    // Every figure empty: steps, both controllers' columns and the level's.
    const std::string empty(1 + 2 * std::size(kControllerColumns) + LevelFieldCount(layout), ',');
    return SweepValueFields(values) + empty + ',' + CsvField(message) + '\n';
}

}  // namespace pidanalysis
