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

pidcore::EffortSinks StreamedSteps::Effort() {
    if (normalEffortSink_ == nullptr) return {};
    return {normalEffortSink_, &scaledEffort_};
}

std::size_t StreamedSteps::NormalSteps() const {
    const std::size_t normals = normal_->Count();
    return normalEffort_ != nullptr ? std::min(normals, normalEffort_->Count()) : normals;
}

void StreamedSteps::Pass() {
    std::vector<double>& scaled = scaled_.waiting;
    std::vector<double>& setpoint = setpoint_.waiting;
    std::vector<double>& scaledEffort = scaledEffort_.waiting;
    const bool effort = normalEffort_ != nullptr;
    const std::size_t n = std::min({scaled.size(), setpoint.size(), effort ? scaledEffort.size() : scaled.size()});
    if (n == 0) return;
    // Series1 (and the normal u) are complete before the scaled run starts;
    // a step they lack was reached by fewer than all.
    const std::size_t normals = NormalSteps();
    // The steps handed over leave the queues, also when consume throws
    // (a slice counts as handed over as a whole).
    const auto drop = [&](std::size_t count) {
        const auto dropFrom = [count](std::vector<double>& queue) {
            queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(count));
        };
        dropFrom(scaled);
        dropFrom(setpoint);
        if (effort) dropFrom(scaledEffort);
    };
    // Slices of a few hundred steps, one call each; Series2 and Series3 (and
    // the scaled u) are handed over where they wait.
    constexpr std::size_t kSlice = 256;
    double normal[kSlice];
    double normalEffort[kSlice];
    std::size_t k = 0;
    try {
        while (k < n && passed_ < normals) {
            const std::size_t count = std::min({n - k, normals - passed_, kSlice});
            normal_->ReadY(passed_, count, normal);
            if (effort) normalEffort_->ReadY(passed_, count, normalEffort);
            const pidcore::StepColumns slice{normal,
                                             scaled.data() + k,
                                             setpoint.data() + k,
                                             count,
                                             effort ? normalEffort : nullptr,
                                             effort ? scaledEffort.data() + k : nullptr};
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
    const std::size_t normals = normal_->Count();
    const std::size_t normalEfforts = normalEffort_ != nullptr ? normalEffort_->Count() : 0;
    const std::size_t end = std::max({normals, normalEfforts, passed_ + scaled_.waiting.size(),
                                      passed_ + setpoint_.waiting.size(), passed_ + scaledEffort_.waiting.size()});
    const auto waiting = [this](const PendingSink& sink, std::size_t step) {
        const std::size_t k = step - passed_;
        return k < sink.waiting.size() ? &sink.waiting[k] : nullptr;
    };
    for (std::size_t step = passed_; step < end; ++step) {
        const double normal = step < normals ? normal_->Y(step) : 0;
        const double normalEffort = step < normalEfforts ? normalEffort_->Y(step) : 0;
        take(step, step < normals ? &normal : nullptr, waiting(scaled_, step), waiting(setpoint_, step),
             step < normalEfforts ? &normalEffort : nullptr, waiting(scaledEffort_, step));
    }
}

pidanalysis::RunMetrics StreamedSteps::Metrics(const pidanalysis::MetricsAccumulator& handed, bool stopped,
                                               const pidcore::MemoLines& memo5, char32_t separator) const {
    if (pidanalysis::NormalAlone(stopped, Series2Count(), Series3Count()))
        return pidanalysis::NormalMetrics(*normal_, memo5, separator, handed.Settings());
    return handed.Result();
}

}  // namespace pidbatch
