#include <pidcore/pidcore.h>

#include <pidtext/messages.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>

#include "controller_runs.h"
#include "value_conversion.h"

namespace pidcore {

namespace {

// Limit + 1 steps in each run, none when Limit is below 0.
std::int64_t StepsTo(std::int32_t limit) { return std::max<std::int64_t>(0, std::int64_t{limit} + 1); }

}  // namespace

const char* ERunCancelled::what() const noexcept { return pidtext::kRunCancelled; }

TNormalPidParams ReadNormalPid(const MemoLines& memo3, char32_t decimalSeparator) {
    TNormalPidParams normal;
    normal.Kp = ConvertReal(memo3.Line(0), decimalSeparator);
    normal.Ki = ConvertReal(memo3.Line(1), decimalSeparator);
    normal.Kd = ConvertReal(memo3.Line(2), decimalSeparator);
    normal.Dt = ConvertReal(memo3.Line(3), decimalSeparator);
    return normal;
}

TScaledPidParams ReadScaledPid(const MemoLines& memo1, char32_t decimalSeparator) {
    TScaledPidParams scaled;
    scaled.Kp = ConvertReal(memo1.Line(0), decimalSeparator);
    scaled.Ki = ConvertReal(memo1.Line(1), decimalSeparator);
    scaled.Kd = ConvertReal(memo1.Line(2), decimalSeparator);
    scaled.Pot = ConvertReal(memo1.Line(3), decimalSeparator);
    return scaled;
}

std::int64_t RunSteps(const MemoLines& memo5) {
    const std::optional<std::int32_t> limit = ParseInteger(memo5.Line(0));
    return limit ? StepsTo(*limit) : 0;
}

void RunCommand(const MemoLines& memo5, const MemoLines& memo3, const MemoLines& memo1, SeriesSink& series1,
                SeriesSink& series2, SeriesSink& series3, char32_t decimalSeparator, RunProgress* progress,
                EffortSinks effort) {
    TLoopState state;
    state.Integral = 0;
    state.PrevError = 0;

    series1.Clear();
    series2.Clear();
    series3.Clear();
    for (SeriesSink* sink : {effort.normal, effort.scaled})
        if (sink != nullptr) sink->Clear();

    // Each line is converted as soon as it is read: the first bad one ends
    // the command before any later line is looked at.
    if (progress != nullptr) progress->Begins(Controller::Normal);
    const TScheduleParams schedule = ReadSchedule(memo5, decimalSeparator);

    const TNormalPidParams normal = ReadNormalPid(memo3, decimalSeparator);

    const std::int64_t runSteps = StepsTo(schedule.Limit);
    StepCounter normalSteps(progress, Controller::Normal, runSteps);
    RunNormalPid(schedule, normal, state, series1, effort.normal, normalSteps);

    // Read only now: a bad line here leaves the first run drawn in full.
    if (progress != nullptr) progress->Begins(Controller::Scaled);
    const TScaledPidParams scaled = ReadScaledPid(memo1, decimalSeparator);

    StepCounter scaledSteps(progress, Controller::Scaled, runSteps);
    RunScaledPid(schedule, scaled, state, series2, series3, effort.scaled, scaledSteps);
}

}  // namespace pidcore
