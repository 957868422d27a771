#include <pidanalysis/metrics.h>
#include <pidtext/number_text.h>

#include <cmath>
#include <optional>
#include <string>

namespace pidanalysis {

using pidtext::ExactText;

namespace {

// JSON has no infinity or NaN: null, like an undefined figure.
std::string Number(double value) { return std::isfinite(value) ? ExactText(value) : "null"; }

std::string Number(const std::optional<double>& value) { return value ? Number(*value) : "null"; }

std::string Number(const std::optional<std::int64_t>& value) {
    return value ? std::to_string(*value) : "null";
}

std::string Controller(const ControllerMetrics& c) {
    const auto& largest = c.largestError;
    return "{\"iae\":" + Number(c.iae) + ",\"ise\":" + Number(c.ise) +
           ",\"itae\":" + Number(c.itae) + ",\"max_abs_error\":" +
           (largest ? Number(largest->absError) : "null") +
           ",\"max_error_step\":" + (largest ? std::to_string(largest->step) : "null") + "}";
}

std::string Response(const LevelResponse& r) {
    return "{\"overshoot_percent\":" + Number(r.overshootPercent) +
           ",\"rise_steps\":" + Number(r.riseSteps) +
           ",\"settling_steps\":" + Number(r.settlingSteps) +
           ",\"final_error\":" + Number(r.finalError) + "}";
}

std::string Level(const LevelMetrics& level) {
    return "{\"first_step\":" + std::to_string(level.firstStep) +
           ",\"length\":" + std::to_string(level.length) + ",\"value\":" + Number(level.value) +
           ",\"change\":" + Number(level.change) + ",\"normal\":" + Response(level.normal) +
           ",\"scaled\":" + Response(level.scaled) + "}";
}

}  // namespace

std::string MetricsJson(const RunMetrics& metrics) {
    std::string text = "{\"steps\":" + std::to_string(metrics.steps) +
                       ",\"normal\":" + Controller(metrics.normal) +
                       ",\"scaled\":" + Controller(metrics.scaled) + ",\"levels\":[";
    for (std::size_t k = 0; k < metrics.levels.size(); ++k) {
        if (k > 0) text += ',';
        text += Level(metrics.levels[k]);
    }
    text += "],\"levels_not_reported\":" + std::to_string(metrics.levelsNotReported) + "}\n";
    return text;
}

}  // namespace pidanalysis
