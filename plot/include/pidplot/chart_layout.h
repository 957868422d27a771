// Where the parts of the chart go for a given size and value ranges: the plot
// rectangle, the two axis mappings and their labels.
#pragma once

#include <pidplot/axis_map.h>

#include <QFontMetrics>
#include <QLocale>
#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

namespace pidplot {

struct AxisLayout {
    AxisMap map;
    std::vector<double> labels;  // values; a degenerate axis has one, at its middle
    std::vector<QString> texts;  // the labels' texts (see AxisLabelTexts)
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

// Pixels the chart gives to more than the axes: rows above the plot (the
// legend) and below the bottom labels (the X axis's title).
struct ChartRoom {
    int top = 0;
    int bottom = 0;
};

ChartLayout LayoutChart(QSize size, const QFontMetrics& metrics, const QLocale& locale, ValueRange x, ValueRange y,
                        ChartRoom room = {});

// The margins of the chart's edges around the plot and its labels: 3 % of the
// width left and right, 4 % of the height above and below.
int MarginX(QSize size);
int MarginY(QSize size);

}  // namespace pidplot
