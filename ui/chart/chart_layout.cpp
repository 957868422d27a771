#include "chart_layout.h"

#include "axis_labels.h"

#include <algorithm>
#include <cmath>

namespace {

TAxisLayout LayoutAxis(TValueRange range, int from, int to, double minLabelSize,
                       const std::function<double(const std::vector<double>&)>& labelSize) {
    TAxisLayout axis;
    axis.map = TAxisMap(range.min, range.max, from, to);
    if (axis.map.Degenerate()) {
        axis.labels = {range.min};
        return axis;
    }
    axis.step = ChooseLabelStep(range.min, range.max, std::abs(to - from), minLabelSize, labelSize);
    axis.labels = LabelValues(range.min, range.max, axis.step);
    return axis;
}

}  // namespace

TChartLayout LayoutChart(QSize size, const QFontMetrics& metrics, const QLocale& locale,
                         TValueRange x, TValueRange y) {
    const int width = size.width();
    const int height = size.height();
    const int marginX = static_cast<int>(std::lround(width * 0.03));
    const int marginY = static_cast<int>(std::lround(height * 0.04));

    // The bottom labels are one line high whatever they say, so the height of
    // the plot (and with it the left labels) is known before their widths.
    const int bottomRoom = 1 + kAxisTick + kLabelGap + metrics.height();
    const int top = marginY;
    const int bottom = std::max(top + 1, height - 1 - marginY - bottomRoom);
    const auto textHeight = [&](const std::vector<double>&) { return double(metrics.height()); };
    TChartLayout layout;
    layout.y = LayoutAxis(y, bottom, top, metrics.height(), textHeight);

    const auto textWidth = [&](const std::vector<double>& values) {
        int widest = 0;
        for (double v : values) widest = std::max(widest, metrics.horizontalAdvance(FormatAxisLabel(v, locale)));
        return double(widest);
    };
    // Absurdly long labels (values near the limits of doubles) may not push
    // the plot out of the chart.
    const int leftRoom = std::min(int(textWidth(layout.y.labels)) + kLabelGap + kAxisTick + 1, width / 2);
    const int left = marginX + leftRoom;
    const int right = std::max(left + 1, width - 1 - marginX);
    layout.x = LayoutAxis(x, left, right, metrics.horizontalAdvance(QLatin1Char('1')), textWidth);
    layout.plot = QRect(QPoint(left, top), QPoint(right, bottom));
    return layout;
}
