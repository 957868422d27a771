// For the metrics tests: readable failure messages for the result structs,
// and a run fed from arrays.
#pragma once

#include <pidanalysis/metrics.h>

#include <cstddef>
#include <optional>
#include <ostream>
#include <vector>

namespace pidanalysis {

template <class T>
void PrintOptional(const std::optional<T>& value, std::ostream* os) {
    if (value)
        *os << *value;
    else
        *os << "-";
}

inline std::ostream& operator<<(std::ostream& os, const PeakOutput& p) { return os << p.value << " at " << p.step; }

inline void PrintTo(const LevelResponse& r, std::ostream* os) {
    *os << "{overshoot ";
    PrintOptional(r.overshootPercent, os);
    *os << "%, rise ";
    PrintOptional(r.riseSteps, os);
    *os << ", settling ";
    PrintOptional(r.settlingSteps, os);
    *os << ", final error " << r.finalError << ", peak ";
    PrintOptional(r.peak, os);
    *os << ", undershoot ";
    PrintOptional(r.undershootPercent, os);
    *os << "%, settling min ";
    PrintOptional(r.settlingMin, os);
    *os << ", max ";
    PrintOptional(r.settlingMax, os);
    *os << "}";
}

inline void PrintTo(const LevelMetrics& l, std::ostream* os) {
    *os << "{from " << l.firstStep << ", " << l.length << " steps, value " << l.value << ", change " << l.change
        << ", normal ";
    PrintTo(l.normal, os);
    *os << ", scaled ";
    PrintTo(l.scaled, os);
    *os << "}";
}

inline void PrintTo(const ControllerMetrics& c, std::ostream* os) {
    *os << "{IAE " << c.iae << ", ISE " << c.ise << ", ITAE " << c.itae << ", largest ";
    if (c.largestError)
        *os << c.largestError->absError << " at " << c.largestError->step;
    else
        *os << "-";
    *os << "}";
}

// Steps fed in order, as many as the shortest of the three has.
inline RunMetrics Feed(const std::vector<double>& setpoint, const std::vector<double>& normal,
                       const std::vector<double>& scaled,
                       std::size_t reportedLevels = MetricsAccumulator::kReportedLevels) {
    MetricsAccumulator accumulator(reportedLevels);
    for (std::size_t i = 0; i < setpoint.size() && i < normal.size() && i < scaled.size(); ++i)
        accumulator.Add({.normal = normal[i], .scaled = scaled[i], .setpoint = setpoint[i]});
    return accumulator.Result();
}

// The normal controller alone, fed in order as many steps as the shorter of
// the two has, with settings.
inline RunMetrics FeedNormal(const std::vector<double>& setpoint, const std::vector<double>& normal,
                             const MetricsSettings& settings = {}) {
    MetricsAccumulator accumulator(settings, MetricsAccumulator::Controllers::NormalAlone);
    for (std::size_t i = 0; i < setpoint.size() && i < normal.size(); ++i)
        accumulator.Add({.normal = normal[i], .scaled = 0, .setpoint = setpoint[i]});
    return accumulator.Result();
}

// Both controllers with settings.
inline RunMetrics FeedWith(const MetricsSettings& settings, const std::vector<double>& setpoint,
                           const std::vector<double>& normal, const std::vector<double>& scaled) {
    MetricsAccumulator accumulator(settings);
    for (std::size_t i = 0; i < setpoint.size() && i < normal.size() && i < scaled.size(); ++i)
        accumulator.Add({.normal = normal[i], .scaled = scaled[i], .setpoint = setpoint[i]});
    return accumulator.Result();
}

}  // namespace pidanalysis
