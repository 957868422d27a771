#include <pidbatch/common_steps.h>

#include <algorithm>

namespace pidbatch {

void StreamedSteps::PendingSink::Clear() {
    waiting.clear();
    owner_->passed_ = 0;
}

void StreamedSteps::PendingSink::Add(std::span<const pidcore::Point> points) {
    const std::size_t before = waiting.size();
    waiting.resize(before + points.size());
    for (std::size_t k = 0; k < points.size(); ++k) waiting[before + k] = points[k].Y;
    owner_->Pass();
}

void StreamedSteps::Pass() {
    std::vector<double>& scaled = scaled_.waiting;
    std::vector<double>& setpoint = setpoint_.waiting;
    const std::size_t n = std::min(scaled.size(), setpoint.size());
    if (n == 0) return;
    // Series1 is complete before the scaled run starts; a step it lacks was
    // reached by fewer than three series.
    const std::size_t normals = normal_->Count();
    // The steps handed over leave the queues, also when consume throws
    // (a slice counts as handed over as a whole).
    const auto drop = [&](std::size_t count) {
        scaled.erase(scaled.begin(), scaled.begin() + static_cast<std::ptrdiff_t>(count));
        setpoint.erase(setpoint.begin(), setpoint.begin() + static_cast<std::ptrdiff_t>(count));
    };
    // Slices of a few hundred steps, one call each; Series2 and Series3 are
    // handed over where they wait.
    constexpr std::size_t kSlice = 256;
    double normal[kSlice];
    std::size_t k = 0;
    try {
        while (k < n && passed_ < normals) {
            const std::size_t count = std::min({n - k, normals - passed_, kSlice});
            normal_->ReadY(passed_, count, normal);
            const pidcore::StepColumns slice{normal, scaled.data() + k, setpoint.data() + k, count};
            k += count;
            passed_ += count;
            consume_(slice);
        }
        passed_ += n - k;
    } catch (...) {
        drop(k);
        throw;
    }
    drop(n);
}

void StreamedSteps::ForEachPartialStep(const PartialStep& take) const {
    const std::size_t end =
        std::max({normal_->Count(), passed_ + scaled_.waiting.size(), passed_ + setpoint_.waiting.size()});
    for (std::size_t step = passed_; step < end; ++step) {
        const std::size_t k = step - passed_;
        const double normal = step < normal_->Count() ? normal_->Y(step) : 0;
        take(step, step < normal_->Count() ? &normal : nullptr,
             k < scaled_.waiting.size() ? &scaled_.waiting[k] : nullptr,
             k < setpoint_.waiting.size() ? &setpoint_.waiting[k] : nullptr);
    }
}

pidanalysis::RunMetrics StreamedSteps::Metrics(const pidanalysis::MetricsAccumulator& handed, bool stopped,
                                               const pidcore::MemoLines& memo5, char32_t separator) const {
    if (pidanalysis::NormalAlone(stopped, Series2Count(), Series3Count()))
        return pidanalysis::NormalMetrics(*normal_, memo5, separator, handed.Settings());
    return handed.Result();
}

}  // namespace pidbatch
