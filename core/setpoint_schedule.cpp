#include "setpoint_schedule.h"

#include "value_conversion.h"

namespace pidcore {

long double SetpointAt(const TScheduleParams& params, std::int32_t i) {
    return SetpointWith<CheckedArithmetic>(params, i);
}

TScheduleParams ReadSchedule(const MemoLines& memo5, char32_t decimalSeparator) {
    TScheduleParams schedule;
    schedule.Limit = ConvertInteger(memo5.Line(0));
    schedule.Interval1 = ConvertInteger(memo5.Line(1));
    schedule.Interval2 = ConvertInteger(memo5.Line(2));
    schedule.Interval3 = ConvertInteger(memo5.Line(3));
    schedule.Rise = ConvertReal(memo5.Line(4), decimalSeparator);
    schedule.A1 = ConvertInteger(memo5.Line(5));
    schedule.A2 = ConvertInteger(memo5.Line(6));
    schedule.A3 = ConvertInteger(memo5.Line(7));
    return schedule;
}

// As the scaled run's fast pass: where that pass finds no fault its checked
// replay computes the same values, and where it faults the plain arithmetic
// leaves the infinity or NaN.
void ScheduleSetpoints(const TScheduleParams& schedule, std::int32_t first, std::size_t count, double* out) {
    for (std::size_t k = 0; k < count; ++k)
        out[k] = static_cast<double>(SetpointWith<PlainArithmetic>(schedule, first + static_cast<std::int32_t>(k)));
}

}  // namespace pidcore
