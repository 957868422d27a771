// A command's setpoint schedule as memo5 gives it, and the setpoint of each
// step as the scaled run hands it to Series3: for whoever needs the setpoint
// of steps that no series holds (the figures of a normal run that stopped
// before the scaled run drew the setpoint).
#pragma once

#include <pidcore/pidcore.h>

#include <cstddef>
#include <cstdint>

namespace pidcore {

struct TScheduleParams {
    std::int32_t Limit = 0;  // last step index of both runs
    std::int32_t Interval1 = 0;
    std::int32_t Interval2 = 0;
    std::int32_t Interval3 = 0;
    long double Rise = 0;
    std::int32_t A1 = 0;
    std::int32_t A2 = 0;
    std::int32_t A3 = 0;
};

// memo5's eight values, each line converted as it is read, in the order a
// command reads them: throws EConvertError for the first line that does not
// convert.
TScheduleParams ReadSchedule(const MemoLines& memo5, char32_t decimalSeparator);

// The setpoints of the count steps from first (within 0..Limit) into out:
// each the double that the scaled run hands Series3 at its step, computed as
// its run computes it; infinite or NaN at a step where that run would stop
// for the setpoint (a ramp beyond the double range).
void ScheduleSetpoints(const TScheduleParams& schedule, std::int32_t first, std::size_t count, double* out);

}  // namespace pidcore
