/*
 * Inverts the axis mapping by linear interpolation, so pixel from gives min.
 */
#include "axis_map.h"

double TAxisMap::ValueAt(double pixel) const {
    if (Degenerate() || to == from) return min;
    return min + (pixel - from) / (to - from) * Half(min, max) * 2;
}
