#include "text_columns.h"

#include <pidanalysis/metrics.h>
#include <pidtext/number_text.h>

#include <optional>
#include <string>

namespace pidanalysis {

using pidtext::ReadableText;
using pidtext::SignedReadableText;

namespace {

// The names the chart's legend gives the two controllers.
constexpr const char* kNormalLabel = "Нормальный ПИДР";
constexpr const char* kScaledLabel = "ПИДР VEL'a";

// "-" for an undefined figure.
std::string Cell(const std::optional<double>& value) {
    return value ? ReadableText(*value) : "-";
}

std::string Cell(const std::optional<std::int64_t>& value) {
    return value ? std::to_string(*value) : "-";
}

std::string Cell(const std::optional<LargestError>& largest) {
    return largest ? ReadableText(largest->absError) + " (" + std::to_string(largest->step) + ")"
                   : "-";
}

void WholeRun(TextColumns& table, const RunMetrics& m, const std::optional<std::string>& stopMessage) {
    if (!stopMessage) {
        table.Row({"Whole run: " + std::to_string(m.steps) + " steps", kNormalLabel, kScaledLabel});
    } else {
        // A line of its own: a long message would widen the first column.
        table.Line("Run stopped at step " + std::to_string(m.steps) + ": " + *stopMessage);
        table.Row({m.steps > 0 ? "Steps 0 to " + std::to_string(m.steps - 1) : "No steps", kNormalLabel,
                   kScaledLabel});
    }
    table.Row({"IAE", ReadableText(m.normal.iae), ReadableText(m.scaled.iae)});
    table.Row({"ISE", ReadableText(m.normal.ise), ReadableText(m.scaled.ise)});
    table.Row({"ITAE", ReadableText(m.normal.itae), ReadableText(m.scaled.itae)});
    table.Row({"Max |error| (at step)", Cell(m.normal.largestError), Cell(m.scaled.largestError)});
}

void Level(TextColumns& table, std::size_t number, const LevelMetrics& level) {
    table.Line("");
    table.Line("Level " + std::to_string(number) + ": setpoint " + ReadableText(level.value) +
               " from step " + std::to_string(level.firstStep) + ", " +
               std::to_string(level.length) + " steps (change " +
               SignedReadableText(level.change) + ")");
    const LevelResponse& n = level.normal;
    const LevelResponse& s = level.scaled;
    table.Row({"Overshoot %", Cell(n.overshootPercent), Cell(s.overshootPercent)});
    table.Row({"Rise steps", Cell(n.riseSteps), Cell(s.riseSteps)});
    table.Row({"Settling steps", Cell(n.settlingSteps), Cell(s.settlingSteps)});
    table.Row({"Final error", ReadableText(n.finalError), ReadableText(s.finalError)});
}

}  // namespace

std::string MetricsTable(const RunMetrics& metrics, const std::optional<std::string>& stopMessage) {
    TextColumns table;
    WholeRun(table, metrics, stopMessage);
    for (std::size_t k = 0; k < metrics.levels.size(); ++k) Level(table, k + 1, metrics.levels[k]);
    if (metrics.levelsNotReported > 0) {
        table.Line("");
        table.Line(std::to_string(metrics.levelsNotReported) + " more levels not shown");
    } else if (metrics.levels.empty()) {
        table.Line("");
        table.Line("No setpoint level held for two steps or more");
    }
    return table.Text();
}

}  // namespace pidanalysis
