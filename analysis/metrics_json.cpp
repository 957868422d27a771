#include "figure_text.h"

#include <pidanalysis/metrics.h>

#include <optional>
#include <string>

namespace pidanalysis {

namespace {

std::string Json(const Figure& figure) { return FigureText(TextForm::Json, figure); }

std::string Json(double value) { return Json(Figure::Of(value)); }

std::string Controller(const ControllerMetrics& c) {
    const auto& largest = c.largestError;
    return "{\"iae\":" + Json(c.iae) + ",\"ise\":" + Json(c.ise) + ",\"itae\":" + Json(c.itae) +
           ",\"max_abs_error\":" + Json(largest ? Figure::Of(largest->absError) : Figure{}) +
           ",\"max_error_step\":" + Json(largest ? Figure::Steps(largest->step) : Figure{}) + "}";
}

std::string Response(const LevelResponse& r) {
    return "{\"overshoot_percent\":" + Json(Figure::Of(r.overshootPercent)) +
           ",\"rise_steps\":" + Json(LevelSteps(r.riseSteps, r)) +
           ",\"settling_steps\":" + Json(LevelSteps(r.settlingSteps, r)) + ",\"final_error\":" + Json(r.finalError) +
           "}";
}

std::string Level(const LevelMetrics& level) {
    return "{\"first_step\":" + std::to_string(level.firstStep) + ",\"length\":" + std::to_string(level.length) +
           ",\"value\":" + Json(level.value) + ",\"change\":" + Json(level.change) +
           ",\"normal\":" + Response(level.normal) + ",\"scaled\":" + Response(level.scaled) + "}";
}

}  // namespace

std::string MetricsJson(const RunMetrics& metrics, const std::optional<std::string>& stopMessage) {
    std::string text = "{\"steps\":" + std::to_string(metrics.steps) + ",\"stopped\":";
    text += stopMessage
                ? "{\"step\":" + std::to_string(metrics.steps) + ",\"message\":" + JsonString(*stopMessage) + "}"
                : "null";
    text += ",\"normal\":" + Controller(metrics.normal) + ",\"scaled\":" + Controller(metrics.scaled) + ",\"levels\":[";
    for (std::size_t k = 0; k < metrics.levels.size(); ++k) {
        if (k > 0) text += ',';
        text += Level(metrics.levels[k]);
    }
    text += "],\"levels_not_reported\":" + std::to_string(metrics.levelsNotReported) + "}\n";
    return text;
}

}  // namespace pidanalysis
