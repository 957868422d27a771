// Draws the whole chart into an image: background, axes, labels, grid and
// the series. The window, its bitmap export, the command line's image and the
// benchmarks all use it.
#pragma once

#include <pidplot/chart_layout.h>
#include <pidplot/line_series.h>
#include <pidplot/series_painter.h>

#include <QFont>
#include <QImage>
#include <QLocale>

#include <vector>

namespace pidplot {

struct ChartScene {
    std::vector<const TLineSeries*> series;  // drawn in this order
    ValueRange x;
    ValueRange y;
    QLocale locale;
};

// The chart's label font; its pixel size follows the image's resolution.
QFont ChartLabelFont();

// The layout for an image of this size whose text is measured on device.
ChartLayout LayoutFor(QSize size, const QPaintDevice* device, const ChartScene& scene);

// image must be Format_RGB32; it is painted over completely.
void RenderChart(QImage& image, const ChartScene& scene, SegmentMode mode = SegmentMode::Aggregated);

}  // namespace pidplot
