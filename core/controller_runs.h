// The two closed loops: a normal PID over an integrating plant stepped by Dt,
// and a PID on setpoint and output scaled by Pot.
#pragma once

#include <pidcore/pidcore.h>

#include "setpoint_schedule.h"
#include "step_counter.h"

namespace pidcore {

// One click's controller state. Integral and PrevError carry over from the
// normal run into the scaled one.
struct TLoopState {
    long double Output = 0;
    long double Error = 0;
    long double Integral = 0;
    long double Derivative = 0;
    long double PrevError = 0;
};

// Steps 0 .. schedule.Limit, handing (i, output before the step) to series1,
// and (i, u_i) to effort when it is given (see EffortSinks), in step with
// series1; counting the steps handed in steps. Throws EMathError at the
// operation that faults, ERunCancelled when the progress says stop; the points
// handed before either stay with the series.
void RunNormalPid(const TScheduleParams& schedule, const TNormalPidParams& params, TLoopState& state,
                  SeriesSink& series1, SeriesSink* effort, StepCounter& steps);

// As above with the scaled loop: (i, output) to series2, (i, setpoint) to
// series3, (i, u_i) to effort.
void RunScaledPid(const TScheduleParams& schedule, const TScaledPidParams& params, TLoopState& state,
                  SeriesSink& series2, SeriesSink& series3, SeriesSink* effort, StepCounter& steps);

}  // namespace pidcore
