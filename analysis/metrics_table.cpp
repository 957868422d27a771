#include "figure_text.h"
#include "text_columns.h"

#include <pidanalysis/metrics.h>
#include <pidtext/series_titles.h>

#include <optional>
#include <string>

namespace pidanalysis {

namespace {

std::string Cell(const Figure& figure) { return FigureText(TextForm::Table, figure); }

std::string Cell(double value) { return Cell(Figure::Of(value)); }

std::string Cell(const std::optional<LargestError>& largest) {
    return largest ? Cell(largest->absError) + " (" + std::to_string(largest->step) + ")" : Cell(Figure{});
}

// With an explicit sign: "+5", "-3", "+inf"; "0" for either zero, as every
// zero is written, and "nan" alone.
std::string SignedCell(double value) {
    const std::string text = Cell(value);
    return value > 0 ? '+' + text : text;
}

void WholeRun(TextColumns& table, const RunMetrics& m, const std::optional<std::string>& stopMessage) {
    if (!stopMessage) {
        table.Row({"Whole run: " + std::to_string(m.steps) + " steps", pidtext::kNormalOutputTitle,
                   pidtext::kScaledOutputTitle});
    } else {
        // A line of its own: a long message would widen the first column.
        table.Line("Run stopped at step " + std::to_string(m.steps) + ": " + *stopMessage);
        table.Row({m.steps > 0 ? "Steps 0 to " + std::to_string(m.steps - 1) : "No steps", pidtext::kNormalOutputTitle,
                   pidtext::kScaledOutputTitle});
    }
    table.Row({"IAE", Cell(m.normal.iae), Cell(m.scaled.iae)});
    table.Row({"ISE", Cell(m.normal.ise), Cell(m.scaled.ise)});
    table.Row({"ITAE", Cell(m.normal.itae), Cell(m.scaled.itae)});
    table.Row({"Max |error| (at step)", Cell(m.normal.largestError), Cell(m.scaled.largestError)});
}

void Level(TextColumns& table, std::size_t number, const LevelMetrics& level) {
    table.Line("");
    table.Line("Level " + std::to_string(number) + ": setpoint " + Cell(level.value) + " from step " +
               std::to_string(level.firstStep) + ", " + std::to_string(level.length) + " steps (change " +
               SignedCell(level.change) + ")");
    const LevelResponse& n = level.normal;
    const LevelResponse& s = level.scaled;
    table.Row({"Overshoot %", Cell(Figure::Of(n.overshootPercent)), Cell(Figure::Of(s.overshootPercent))});
    table.Row({"Rise steps", Cell(LevelSteps(n.riseSteps, n)), Cell(LevelSteps(s.riseSteps, s))});
    table.Row({"Settling steps", Cell(LevelSteps(n.settlingSteps, n)), Cell(LevelSteps(s.settlingSteps, s))});
    table.Row({"Final error", Cell(n.finalError), Cell(s.finalError)});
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
