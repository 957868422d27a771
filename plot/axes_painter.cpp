#include "axes_painter.h"

#include <algorithm>
#include <cmath>

namespace pidplot {
namespace {

const QColor kBevelShadow(160, 160, 160);

}  // namespace

int PixelScale(const QPaintDevice& device) {
    return std::max(1, static_cast<int>(std::lround(device.logicalDpiX() / 96.0)));
}

void DrawBevel(QPainter& painter, QSize size) {
    const int r = size.width() - 1;
    const int b = size.height() - 1;
    painter.setPen(Qt::white);
    painter.drawLine(0, 0, r, 0);
    painter.drawLine(0, 0, 0, b);
    painter.setPen(kBevelShadow);
    painter.drawLine(0, b, r, b);
    painter.drawLine(r, 0, r, b);
}

void DrawGrid(QPainter& painter, const ChartLayout& layout) {
    const QRect& plot = layout.plot;
    painter.setPen(QPen(kGrey, 0, Qt::DotLine));
    for (double v : layout.x.labels) {
        const int x = int(layout.x.map.Snap(v));
        if (x > plot.left() && x < plot.right()) painter.drawLine(x, plot.top() + 1, x, plot.bottom() - 1);
    }
    for (double v : layout.y.labels) {
        const int y = int(layout.y.map.Snap(v));
        if (y > plot.top() && y < plot.bottom()) painter.drawLine(plot.left() + 1, y, plot.right() - 1, y);
    }
}

// Ticks stand outside the two-pixel axis lines: left of column left-1 and
// below row bottom+1.
void DrawTicks(QPainter& painter, const ChartLayout& layout, bool minorX) {
    const QRect& plot = layout.plot;
    const int yTickEnd = plot.left() - 2;
    const int xTickStart = plot.bottom() + 2;
    painter.setPen(QPen(kGrey, 0));
    const auto yTick = [&](long double v, int length) {
        const int y = int(layout.y.map.Snap(v));
        painter.drawLine(yTickEnd - length + 1, y, yTickEnd, y);
    };
    const auto xTick = [&](long double v, int length) {
        const int x = int(layout.x.map.Snap(v));
        painter.drawLine(x, xTickStart, x, xTickStart + length - 1);
    };
    // The minor ticks in long double: near the largest doubles a label plus
    // three quarters of a step need not be a double.
    const auto minor = [](const AxisLayout& axis, std::size_t i, int m) {
        return static_cast<long double>(axis.labels[i]) + static_cast<long double>(axis.step) * m / 4;
    };
    for (std::size_t i = 0; i < layout.y.labels.size(); ++i) {
        yTick(layout.y.labels[i], kAxisTick);
        if (i + 1 < layout.y.labels.size())
            for (int m = 1; m <= 3; ++m) yTick(minor(layout.y, i, m), kMinorTick);
    }
    for (std::size_t i = 0; i < layout.x.labels.size(); ++i) {
        xTick(layout.x.labels[i], kAxisTick);
        if (minorX && i + 1 < layout.x.labels.size())
            for (int m = 1; m <= 3; ++m) xTick(minor(layout.x, i, m), kMinorTick);
    }
}

// Every label stays inside the chart, within its bevel. The layout makes
// room for them; a left label wider than its room (a quarter of the chart)
// shows its leading characters, cut at the axis.
void DrawLabels(QPainter& painter, const ChartLayout& layout, QSize size) {
    const QRect& plot = layout.plot;
    const QRect inside(1, 1, size.width() - 2, size.height() - 2);
    const QFontMetrics metrics = painter.fontMetrics();
    const int textRight = plot.left() - 2 - kAxisTick - kLabelGap;
    const int textTop = plot.bottom() + 2 + kAxisTick + kLabelGap;
    painter.setPen(Qt::black);
    for (std::size_t i = 0; i < layout.y.labels.size(); ++i) {
        const QString& text = layout.y.texts[i];
        const int y = int(layout.y.map.Snap(layout.y.labels[i]));
        const int w = metrics.horizontalAdvance(text);
        const QRect box(textRight - w + 1, y - metrics.height() / 2, w, metrics.height());
        if (box.top() < inside.top() || box.bottom() > inside.bottom()) continue;
        if (box.left() >= inside.left()) {
            painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, text);
        } else if (textRight >= inside.left()) {
            painter.save();
            painter.setClipRect(QRect(QPoint(inside.left(), box.top()), QPoint(textRight, box.bottom())));
            painter.drawText(box.translated(inside.left() - box.left(), 0), Qt::AlignLeft | Qt::AlignVCenter, text);
            painter.restore();
        }
    }
    for (std::size_t i = 0; i < layout.x.labels.size(); ++i) {
        const QString& text = layout.x.texts[i];
        const int x = int(layout.x.map.Snap(layout.x.labels[i]));
        const int w = metrics.horizontalAdvance(text);
        const QRect box(x - w / 2, textTop, w, metrics.height());
        if (inside.contains(box)) painter.drawText(box, Qt::AlignCenter, text);
    }
}

void DrawFrameAndAxes(QPainter& painter, const QRect& plot) {
    painter.setPen(QPen(Qt::black, 0));
    painter.drawRect(plot.adjusted(0, 0, -1, -1));  // a 1-pixel outline on the rectangle's own edge pixels
    painter.fillRect(QRect(QPoint(plot.left() - 1, plot.top()), QPoint(plot.left(), plot.bottom() + 1)), Qt::black);
    painter.fillRect(QRect(QPoint(plot.left() - 1, plot.bottom()), QPoint(plot.right(), plot.bottom() + 1)), Qt::black);
}

void DrawAxes(QPainter& painter, const ChartLayout& layout, QSize size, AxesStyle style) {
    if (style.grid) DrawGrid(painter, layout);
    DrawFrameAndAxes(painter, layout.plot);
    DrawTicks(painter, layout, style.minorX);
    DrawLabels(painter, layout, size);
}

}  // namespace pidplot
