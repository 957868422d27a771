// Automatic ranging: the value ranges that show every point of the series.
#pragma once

#include <pidplot/axis_map.h>
#include <pidplot/chart_render.h>
#include <pidplot/line_series.h>

#include <QLocale>

#include <span>
#include <vector>

namespace pidplot {

// From the first point's X of any series to the last one's (points are in
// ascending X); {0, 0} when no series has a point.
ValueRange DataRangeX(std::span<const TLineSeries* const> series);
// The smallest and largest Y of all points, NaN ignored; {0, 0} when there is
// none.
ValueRange DataRangeY(std::span<const TLineSeries* const> series);

// The series drawn in this order over their automatic ranges, labels written
// for locale: what the chart shows before any zoom or pan.
ChartScene AutoRangedScene(std::vector<const TLineSeries*> series, const QLocale& locale);

}  // namespace pidplot
