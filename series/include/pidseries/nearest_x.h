// Which point of a store lies nearest a value on the X axis, found by halving
// the store's ascending X: a readout under the pointer costs the same for a
// thousand points as for two thousand million.
#pragma once

#include <pidseries/point_store.h>

#include <cstddef>
#include <optional>

namespace pidseries {

// The index of the point whose X is nearest x; of two equally near, the one
// with the larger X (as pixels round halves upwards). None for an empty store.
std::optional<std::size_t> IndexOfNearestX(const PointStore& points, double x);

}  // namespace pidseries
