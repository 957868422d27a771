// The stable-region map drawn: a colour map of a loop's spectral radius over
// two of its values, the boundary where the radius is 1, the current values
// marked, the axes titled with the values' names and a colour scale beside
// it. The window and `--stability-map` draw it alike. The functions keep no
// state: any thread may call them, each with an image of its own.
#pragma once

#include <pidplot/chart_layout.h>
#include <pidplot/stability_map.h>

#include <QColor>
#include <QImage>
#include <QLocale>
#include <QPaintDevice>
#include <QSize>

namespace pidplot {

// The colour of a radius: blues from dark at 0 to light towards 1 for a
// stable loop; from light orange at 1 (a marginal loop's too) to dark red
// at 2 and beyond; grey where there is no loop (NaN). The boundary between
// stable and the rest is drawn black.
QColor RadiusColour(double radius);
inline const QColor kMapBoundaryColour(0, 0, 0);

// Whether the map counts radius as stable: below 1 by more than the
// analysis' marginal tolerance.
bool StableRadius(double radius);

// The plot rectangle and axes of the map of grid's axes in an image of
// size, its text measured on device.
ChartLayout LayoutStabilityMap(QSize size, const QPaintDevice* device, const RadiusGrid& grid, const QLocale& locale);

// Draws grid, every point of it computed, over the whole image (made by
// NewChartImage), each pixel of the plot the colour of its nearest point;
// the loop's current values marked in the loop's series colour where they lie
// within the axes.
void RenderStabilityMap(QImage& image, const RadiusGrid& grid, const QLocale& locale);

// The map of `--stability-map` in image: the loop's radius over the two
// axes, a point for each pixel of the plot, computed on as many threads, and
// drawn as RenderStabilityMap draws it. The axes come from the request:
// AutomaticMapAxis gives one where no range is asked for.
void DrawStabilityMap(QImage& image, const MapLoop& loop, MapAxis x, MapAxis y, const QLocale& locale,
                      unsigned threads = 1);

}  // namespace pidplot
