// Draws the whole chart into an image: background, axes, labels, grid and
// the series. The window, its bitmap export, the command line's image and the
// benchmarks all use it.
#pragma once

#include <pidplot/chart_layout.h>
#include <pidplot/line_series.h>

#include <QFont>
#include <QImage>
#include <QLocale>
#include <QString>

#include <vector>

namespace pidplot {

struct ChartScene {
    std::vector<const TLineSeries*> series;  // drawn in this order
    // Curves kept from an earlier run: drawn first, behind the series,
    // lighter and dashed in their own colours.
    std::vector<const TLineSeries*> reference;
    ValueRange x;
    ValueRange y;
    QLocale locale;
    // A legend above the plot (each titled series' title in its colour, and
    // the reference when there is one) and xTitle under the bottom labels.
    bool legend = false;
    QString xTitle;
};

// The legend's name for the reference.
inline constexpr const char* kReferenceTitle = "Reference";

// The chart's label font; its pixel size follows the image's resolution.
QFont ChartLabelFont();

// The layout for an image of this size whose text is measured on device.
ChartLayout LayoutFor(QSize size, const QPaintDevice* device, const ChartScene& scene);

// image must be Format_RGB32; it is painted over completely.
void RenderChart(QImage& image, const ChartScene& scene);

}  // namespace pidplot
