// Draws one series as 1-pixel segments between its snapped points.
#pragma once

#include <pidplot/axis_map.h>
#include <pidplot/segment_raster.h>
#include <pidseries/point_store.h>

namespace pidplot {

enum class TSegmentMode {
    // Per pixel column only the first, lowest, highest and last point: the
    // cost follows the chart's width, not the number of points.
    Aggregated,
    // Every segment; the reference the aggregated drawing must equal.
    EverySegment,
};

// Points need ascending X. A series of fewer than two points draws nothing.
void DrawSeries(TSegmentRaster& raster, const TPixelClip& clip, const pidseries::TPointStore& points,
                const TAxisMap& xMap, const TAxisMap& yMap, TSegmentMode mode);

}  // namespace pidplot
