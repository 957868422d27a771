#include "figure_text.h"
#include "text_columns.h"

#include <pidanalysis/metrics.h>
#include <pidtext/series_titles.h>

#include <optional>
#include <string>
#include <vector>

namespace pidanalysis {

namespace {

std::string Cell(const Figure& figure) { return FigureText(TextForm::Table, figure); }

std::string Cell(double value) { return Cell(Figure::Of(value)); }

std::string Cell(const std::optional<LargestError>& largest) {
    return largest ? Cell(largest->absError) + " (" + std::to_string(largest->step) + ")" : Cell(Figure{});
}

std::string Cell(const std::optional<PeakOutput>& peak) {
    return peak ? Cell(peak->value) + " (" + std::to_string(peak->step) + ")" : Cell(Figure{});
}

// With an explicit sign: "+5", "-3", "+inf"; "0" for either zero, as every
// zero is written, and "nan" alone.
std::string SignedCell(double value) {
    const std::string text = Cell(value);
    return value > 0 ? '+' + text : text;
}

// A percentage of the settings, as the table writes numbers.
std::string Percent(long double percent) { return Cell(static_cast<double>(percent)); }

// The rows of the figures' table: a label, then a cell for each controller
// the figures are of.
class FigureRows {
public:
    FigureRows(TextColumns& table, const RunMetrics& metrics) : table_(&table), withScaled_(metrics.withScaled) {}

    template <class Of>
    void Row(std::string label, const ControllerMetrics& normal, const ControllerMetrics& scaled, Of of) {
        Cells(std::move(label), of(normal), withScaled_ ? of(scaled) : std::string());
    }
    template <class Of>
    void Row(std::string label, const LevelMetrics& level, Of of) {
        Cells(std::move(label), of(level.normal), withScaled_ ? of(level.scaled) : std::string());
    }
    void Cells(std::string label, std::string normal, std::string scaled) {
        std::vector<std::string> cells{std::move(label), std::move(normal)};
        if (withScaled_) cells.push_back(std::move(scaled));
        table_->Row(std::move(cells));
    }

private:
    TextColumns* table_;
    bool withScaled_;
};

void WholeRun(TextColumns& table, const RunMetrics& m, const std::optional<RunStop>& stop) {
    FigureRows rows(table, m);
    if (!stop) {
        rows.Cells("Whole run: " + std::to_string(m.steps) + " steps", pidtext::kNormalOutputTitle,
                   pidtext::kScaledOutputTitle);
    } else {
        // A line of its own: a long message would widen the first column.
        const char* stopped =
            stop->controller == pidcore::Controller::Normal ? pidtext::kNormalOutputTitle : pidtext::kScaledOutputTitle;
        table.Line(std::string(stopped) + " stopped at step " + std::to_string(StopStep(m, *stop)) + ": " +
                   stop->message);
        rows.Cells(m.steps > 0 ? "Steps 0 to " + std::to_string(m.steps - 1) : "No steps", pidtext::kNormalOutputTitle,
                   pidtext::kScaledOutputTitle);
    }
    rows.Row("IAE", m.normal, m.scaled, [](const ControllerMetrics& c) { return Cell(c.iae); });
    rows.Row("ISE", m.normal, m.scaled, [](const ControllerMetrics& c) { return Cell(c.ise); });
    rows.Row("ITAE", m.normal, m.scaled, [](const ControllerMetrics& c) { return Cell(c.itae); });
    rows.Row("Max |error| (at step)", m.normal, m.scaled,
             [](const ControllerMetrics& c) { return Cell(c.largestError); });
}

void Level(TextColumns& table, const RunMetrics& m, std::size_t number, const LevelMetrics& level) {
    table.Line("");
    table.Line("Level " + std::to_string(number) + ": setpoint " + Cell(level.value) + " from step " +
               std::to_string(level.firstStep) + ", " + std::to_string(level.length) + " steps (change " +
               SignedCell(level.change) + ")");
    const MetricsSettings& settings = m.settings;
    // Limits other than the defaults are named where they count.
    const bool named = !settings.DefaultLimits();
    const std::string rise =
        named ? " (" + Percent(settings.riseLowPercent) + "-" + Percent(settings.riseHighPercent) + " %)" : "";
    const std::string band = named ? " (±" + Percent(settings.settlingBandPercent) + " %)" : "";
    FigureRows rows(table, m);
    rows.Row("Overshoot %", level, [](const LevelResponse& r) { return Cell(Figure::Of(r.overshootPercent)); });
    rows.Row("Rise steps" + rise, level, [](const LevelResponse& r) { return Cell(LevelSteps(r.riseSteps, r)); });
    rows.Row("Settling steps" + band, level,
             [](const LevelResponse& r) { return Cell(LevelSteps(r.settlingSteps, r)); });
    rows.Row("Final error", level, [](const LevelResponse& r) { return Cell(r.finalError); });
    if (!settings.extended) return;
    rows.Row("Peak (at step)", level, [](const LevelResponse& r) { return Cell(r.peak); });
    rows.Row("Undershoot %", level, [](const LevelResponse& r) { return Cell(Figure::Of(r.undershootPercent)); });
    rows.Row("Settling min", level, [](const LevelResponse& r) { return Cell(LevelValue(r.settlingMin, r)); });
    rows.Row("Settling max", level, [](const LevelResponse& r) { return Cell(LevelValue(r.settlingMax, r)); });
}

}  // namespace

std::string MetricsTable(const RunMetrics& metrics, const std::optional<RunStop>& stop) {
    TextColumns table;
    WholeRun(table, metrics, stop);
    for (std::size_t k = 0; k < metrics.levels.size(); ++k) Level(table, metrics, k + 1, metrics.levels[k]);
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
