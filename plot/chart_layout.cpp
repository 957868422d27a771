#include <pidplot/chart_layout.h>

#include "axis_labels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace pidplot {
namespace {

AxisLayout LayoutAxis(ValueRange range, int from, int to, double minLabelSize,
                      const std::function<double(const std::vector<double>&)>& labelSize) {
    AxisLayout axis;
    axis.map = AxisMap(range.min, range.max, from, to);
    if (axis.map.Degenerate()) {
        axis.labels = {range.min};
        return axis;
    }
    axis.step = ChooseLabelStep(range.min, range.max, std::abs(to - from), minLabelSize, labelSize);
    axis.labels = LabelValues(range.min, range.max, axis.step);
    // A range narrower than the smallest step may hold no multiple of it; it
    // still gets a label, at its middle.
    if (axis.labels.empty()) axis.labels = {ToFiniteDouble((static_cast<long double>(range.min) + range.max) / 2)};
    return axis;
}

}  // namespace

int MarginX(QSize size) { return static_cast<int>(std::lround(size.width() * 0.03)); }

int MarginY(QSize size) { return static_cast<int>(std::lround(size.height() * 0.04)); }

ChartLayout LayoutChart(QSize size, const QFontMetrics& metrics, const QLocale& locale, ValueRange x, ValueRange y,
                        ChartRoom room) {
    const int width = size.width();
    const int height = size.height();
    const int marginX = MarginX(size);
    const int marginY = MarginY(size);

    // The bottom labels are one line high whatever they say, so the height of
    // the plot (and with it the left labels) is known before their widths.
    const int bottomRoom = 1 + kAxisTick + kLabelGap + metrics.height() + room.bottom;
    const int top = marginY + room.top;
    const int bottom = std::max(top + 1, height - 1 - marginY - bottomRoom);
    const auto textHeight = [&](const std::vector<double>&) { return double(metrics.height()); };
    ChartLayout layout;
    layout.y = LayoutAxis(y, bottom, top, metrics.height(), textHeight);

    const auto textWidth = [&](const std::vector<double>& values) {
        int widest = 0;
        for (const QString& text : AxisLabelTexts(values, locale))
            widest = std::max(widest, metrics.horizontalAdvance(text));
        return double(widest);
    };
    layout.y.texts = AxisLabelTexts(layout.y.labels, locale);
    // The left labels take at most a quarter of the chart's width, however
    // long a label is (they are cut at the axis then).
    int widestLeft = 0;
    for (const QString& text : layout.y.texts) widestLeft = std::max(widestLeft, metrics.horizontalAdvance(text));
    const int leftRoom = std::min(widestLeft + kLabelGap + kAxisTick + 1, width / 4);
    int left = marginX + leftRoom;
    int right = std::max(left + 1, width - 1 - marginX);
    // The bottom labels are centred on their values; where the first or last
    // would reach past the chart's edge, the plot gives way until it fits.
    // The labels may change with the plot's width, so this takes a few rounds.
    const int firstColumn = 1;
    const int lastColumn = width - 2;
    for (int round = 0;; ++round) {
        layout.x = LayoutAxis(x, left, right, metrics.horizontalAdvance(QLatin1Char('1')), textWidth);
        layout.x.texts = AxisLabelTexts(layout.x.labels, locale);
        const auto extent = [&](std::size_t label) {
            const int w = metrics.horizontalAdvance(layout.x.texts[label]);
            const auto start = layout.x.map.Snap(layout.x.labels[label]) - w / 2;
            return std::pair{start, start + w - 1};
        };
        const auto overLeft = firstColumn - extent(0).first;
        const auto overRight = extent(layout.x.labels.size() - 1).second - lastColumn;
        if ((overLeft <= 0 && overRight <= 0) || round == 3) break;
        if (overLeft > 0) left = static_cast<int>(std::min<std::int64_t>(left + overLeft, right - 1));
        if (overRight > 0) right = static_cast<int>(std::max<std::int64_t>(right - overRight, left + 1));
    }
    layout.plot = QRect(QPoint(left, top), QPoint(right, bottom));
    return layout;
}

}  // namespace pidplot
