#include "setpoint_schedule.h"

namespace pidcore {

long double SetpointAt(const TScheduleParams& params, std::int32_t i) {
    return SetpointWith<CheckedArithmetic>(params, i);
}

}  // namespace pidcore
