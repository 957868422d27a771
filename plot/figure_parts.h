// What the stability figures add to a plot: a legend in rows above it and
// the titles of its axes.
#pragma once

#include <pidplot/chart_layout.h>

#include <QColor>
#include <QFontMetrics>
#include <QPainter>
#include <QRect>
#include <QString>

#include <vector>

namespace pidplot {

struct LegendItem {
    enum class Sample { Line, Dot, Ring };
    QString text;
    QColor colour;
    Sample sample = Sample::Line;
};

// The items in rows from the top left of a stretch of width, as many to a
// row as fit, one too long for a row cut short with an ellipsis: their
// boxes, relative to the stretch's top left, and the height they take (with
// the gap below them; 0 without items).
struct LegendPlace {
    std::vector<QRect> boxes;
    std::vector<QString> texts;  // as drawn
    int height = 0;
};
LegendPlace PlaceLegend(const std::vector<LegendItem>& items, const QFontMetrics& metrics, int width, int scale);

void DrawLegend(QPainter& painter, const std::vector<LegendItem>& items, const LegendPlace& place, QPoint at,
                int scale);

// The marks of a point: a dot filled with colour, or a ring of it.
void DrawDot(QPainter& painter, QPointF centre, QColor colour, int scale);
void DrawRing(QPainter& painter, QPointF centre, QColor colour, int scale);

// Every other label of a horizontal axis left out (those on the odd
// multiples of the step, which doubles) until a character's width at least
// stands between neighbouring labels: the chart's spacing leaves as little as
// a tenth of a label, which reads as one number where labels are short.
void SpreadLabels(AxisLayout& axis, const QFontMetrics& metrics);

// The room a title row takes above the plot or below the bottom labels.
int TitleRoom(const QFontMetrics& metrics);

// x centred under the bottom labels, y above the plot's left edge (both
// within the image of width).
void DrawAxisTitles(QPainter& painter, const ChartLayout& layout, const QString& x, const QString& y, int width);

}  // namespace pidplot
