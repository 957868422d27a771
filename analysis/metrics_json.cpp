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

std::string Response(const LevelResponse& r, bool extended) {
    std::string text = "{\"overshoot_percent\":" + Json(Figure::Of(r.overshootPercent)) +
                       ",\"rise_steps\":" + Json(LevelSteps(r.riseSteps, r)) +
                       ",\"settling_steps\":" + Json(LevelSteps(r.settlingSteps, r)) +
                       ",\"final_error\":" + Json(r.finalError);
    if (extended) {
        text += ",\"peak\":" + Json(r.peak ? Figure::Of(r.peak->value) : Figure{}) +
                ",\"peak_step\":" + Json(r.peak ? Figure::Steps(r.peak->step) : Figure{}) +
                ",\"undershoot_percent\":" + Json(Figure::Of(r.undershootPercent)) +
                ",\"settling_min\":" + Json(LevelValue(r.settlingMin, r)) +
                ",\"settling_max\":" + Json(LevelValue(r.settlingMax, r));
    }
    return text + "}";
}

std::string Level(const LevelMetrics& level, const RunMetrics& m) {
    const bool extended = m.settings.extended;
    return "{\"first_step\":" + std::to_string(level.firstStep) + ",\"length\":" + std::to_string(level.length) +
           ",\"value\":" + Json(level.value) + ",\"change\":" + Json(level.change) +
           ",\"normal\":" + Response(level.normal, extended) +
           ",\"scaled\":" + (m.withScaled ? Response(level.scaled, extended) : "null") + "}";
}

std::string Stopped(const RunMetrics& m, const std::optional<RunStop>& stop) {
    if (!stop) return "null";
    const char* controller = stop->controller == pidcore::Controller::Normal ? "normal" : "scaled";
    return std::string("{\"controller\":\"") + controller + "\",\"step\":" + std::to_string(StopStep(m, *stop)) +
           ",\"message\":" + JsonString(stop->message) + "}";
}

// The settings, where the figures are not those of the defaults.
std::string Settings(const MetricsSettings& s) {
    if (s.DefaultLimits() && !s.extended) return {};
    return ",\"settings\":{\"settling_band_percent\":" + Json(static_cast<double>(s.settlingBandPercent)) +
           ",\"rise_limits_percent\":[" + Json(static_cast<double>(s.riseLowPercent)) + "," +
           Json(static_cast<double>(s.riseHighPercent)) + "]}";
}

}  // namespace

std::string MetricsJson(const RunMetrics& metrics, const std::optional<RunStop>& stop) {
    std::string text = "{\"steps\":" + std::to_string(metrics.steps) + ",\"stopped\":" + Stopped(metrics, stop) +
                       Settings(metrics.settings) + ",\"normal\":" + Controller(metrics.normal) +
                       ",\"scaled\":" + (metrics.withScaled ? Controller(metrics.scaled) : "null") + ",\"levels\":[";
    for (std::size_t k = 0; k < metrics.levels.size(); ++k) {
        if (k > 0) text += ',';
        text += Level(metrics.levels[k], metrics);
    }
    text += "],\"levels_not_reported\":" + std::to_string(metrics.levelsNotReported) + "}\n";
    return text;
}

}  // namespace pidanalysis
