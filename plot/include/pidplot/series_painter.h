// Draws one series as 1-pixel segments between its snapped points.
#pragma once

#include <pidplot/axis_map.h>
#include <pidplot/segment_raster.h>
#include <pidseries/point_store.h>

namespace pidplot {

enum class SegmentMode {
    // Per pixel column only the first, lowest, highest and last point: the
    // cost follows the chart's width, not the number of points.
    Aggregated,
    // Every segment; the reference the aggregated drawing must equal.
    EverySegment,
};

// Points need ascending X. A series of fewer than two points draws nothing.
void DrawSeries(SegmentRaster& raster, const PixelClip& clip, const pidseries::PointStore& points,
                const AxisMap& xMap, const AxisMap& yMap, SegmentMode mode);

}  // namespace pidplot
