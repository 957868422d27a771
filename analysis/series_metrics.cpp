// The figures of a run from the series it left, also of a run that stopped
// before the scaled run drew the setpoint.
#include <pidanalysis/metrics.h>

#include <pidcore/schedule.h>

#include <algorithm>
#include <array>

namespace pidanalysis {

bool NormalAlone(bool stopped, std::size_t scaledPoints, std::size_t setpointPoints) {
    return stopped && scaledPoints == 0 && setpointPoints == 0;
}

RunMetrics NormalMetrics(const pidseries::SeriesValues& normal, const pidcore::MemoLines& memo5, char32_t separator,
                         const MetricsSettings& settings, const pidseries::StepProgress& progress) {
    MetricsAccumulator metrics(settings, MetricsAccumulator::Controllers::NormalAlone);
    const std::size_t steps = normal.Count();
    if (steps > 0) {
        // Every step of Series1 lies within 0..Limit, whose indices are 32-bit.
        const pidcore::TScheduleParams schedule = pidcore::ReadSchedule(memo5, separator);
        constexpr std::size_t kSlice = 256;
        constexpr std::size_t kReportEvery = std::size_t{1} << 16;
        std::array<double, kSlice> output, setpoint;
        for (std::size_t first = 0; first < steps; first += kSlice) {
            if (progress && first % kReportEvery == 0) progress(first, steps);
            const std::size_t count = std::min(kSlice, steps - first);
            normal.ReadY(first, count, output.data());
            pidcore::ScheduleSetpoints(schedule, static_cast<std::int32_t>(first), count, setpoint.data());
            metrics.Add(pidcore::StepColumns{output.data(), nullptr, setpoint.data(), count});
        }
    }
    if (progress) progress(steps, steps);
    return metrics.Result();
}

RunMetrics SeriesMetrics(const pidseries::SeriesValues& normal, const pidseries::SeriesValues& scaled,
                         const pidseries::SeriesValues& setpoint, bool stopped, const pidcore::MemoLines& memo5,
                         char32_t separator, const MetricsSettings& settings, const pidseries::StepProgress& progress) {
    if (NormalAlone(stopped, scaled.Count(), setpoint.Count()))
        return NormalMetrics(normal, memo5, separator, settings, progress);
    MetricsAccumulator metrics(settings);
    pidseries::ForEachCommonStep(
        normal, scaled, setpoint, [&metrics](const pidcore::StepValues& step) { metrics.Add(step); }, progress);
    return metrics.Result();
}

std::int64_t StopStep(const RunMetrics& metrics, const RunStop& stop) {
    return stop.controller == pidcore::Controller::Normal || metrics.withScaled ? metrics.steps : 0;
}

}  // namespace pidanalysis
