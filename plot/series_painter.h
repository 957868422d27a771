// Draws one series as 1-pixel segments between its points. Per pixel column
// only the first, lowest, highest and last point are visited: the cost
// follows the chart's width, not the number of points, and the picture is
// that of drawing every segment.
#pragma once

#include <pidplot/axis_map.h>
#include "segment_raster.h"
#include <pidseries/point_store.h>

namespace pidplot {

// Points need ascending X. A series of fewer than two points draws nothing.
void DrawSeries(SegmentRaster& raster, const PixelClip& clip, const pidseries::PointStore& points, const AxisMap& xMap,
                const AxisMap& yMap);

}  // namespace pidplot
