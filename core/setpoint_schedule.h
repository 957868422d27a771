// The setpoint of each step: three levels and one ramp over the step index.
#pragma once

#include <pidcore/schedule.h>

#include <cstdint>

#include "checked_arithmetic.h"

namespace pidcore {

// Three tests in a fixed order, each later one that holds replacing the value:
// the ramp is computed (and may overflow) whenever i is past Interval2, even
// when the last level then replaces it.
template <class Arithmetic>
long double SetpointWith(const TScheduleParams& params, std::int32_t i) {
    // The middle level negates A2 as a 32-bit integer, wrapping at the minimum.
    const auto negatedA2 = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(params.A2));
    long double r = i < params.Interval1 ? params.A1 : negatedA2;
    if (i > params.Interval2) r = Arithmetic::Mul(static_cast<long double>(i), params.Rise);
    if (i > params.Interval3) r = Arithmetic::Replace(r, params.A3);
    return r;
}

// The setpoint r of step i; throws EMathError when the ramp overflows.
long double SetpointAt(const TScheduleParams& params, std::int32_t i);

}  // namespace pidcore
