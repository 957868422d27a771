// Where the parts of the chart go for a given size and value ranges: the plot
// rectangle, the two axis mappings and their labels.
#pragma once

#include <pidplot/axis_map.h>

#include <QFontMetrics>
#include <QLocale>
#include <QRect>
#include <QSize>

#include <vector>

namespace pidplot {

struct AxisLayout {
    AxisMap map;
    std::vector<double> labels;  // values; a degenerate axis has one, at its middle
    double step = 0;             // 0 for a degenerate axis
};

struct ChartLayout {
    QRect plot;  // the framed rectangle; extreme points lie on its edges
    AxisLayout x;
    AxisLayout y;
};

// Fixed sizes of the axis decoration, in pixels.
inline constexpr int kAxisTick = 4;
inline constexpr int kMinorTick = 2;
inline constexpr int kLabelGap = 2;

ChartLayout LayoutChart(QSize size, const QFontMetrics& metrics, const QLocale& locale,
                         ValueRange x, ValueRange y);

}  // namespace pidplot
