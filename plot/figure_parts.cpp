#include "figure_parts.h"

#include "axes_painter.h"

#include <algorithm>
#include <cmath>

namespace pidplot {
namespace {

// The marks' radii at 96 dots per inch.
constexpr qreal kDotRadius = 3.5;
constexpr qreal kRingRadius = 5;

}  // namespace

LegendPlace PlaceLegend(const std::vector<LegendItem>& items, const QFontMetrics& metrics, int width, int scale) {
    LegendPlace place;
    if (items.empty()) return place;
    const int sample = (kSampleLength + kSampleGap) * scale;
    int x = 0, y = 0;
    for (const LegendItem& item : items) {
        const QString text = metrics.elidedText(item.text, Qt::ElideRight, std::max(0, width - sample));
        const int w = sample + metrics.horizontalAdvance(text);
        if (x > 0 && x + w > width) {
            x = 0;
            y += metrics.height();
        }
        place.boxes.emplace_back(x, y, w, metrics.height());
        place.texts.push_back(text);
        x += w + kEntryGap * scale;
    }
    place.height = y + metrics.height() + kLabelGap * scale;
    return place;
}

void DrawDot(QPainter& painter, QPointF centre, QColor colour, int scale) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 0.75 * scale));
    painter.setBrush(colour);
    painter.drawEllipse(centre, kDotRadius * scale, kDotRadius * scale);
    painter.restore();
}

void DrawRing(QPainter& painter, QPointF centre, QColor colour, int scale) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 1.5 * scale));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, kRingRadius * scale, kRingRadius * scale);
    painter.restore();
}

void DrawLegend(QPainter& painter, const std::vector<LegendItem>& items, const LegendPlace& place, QPoint at,
                int scale) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        const QRect box = place.boxes[i].translated(at);
        const int y = box.center().y();
        const QPointF middle(box.left() + kSampleLength * scale / 2.0, y + 0.5);
        switch (items[i].sample) {
            case LegendItem::Sample::Line:
                painter.setPen(QPen(items[i].colour, 2 * scale));
                painter.drawLine(box.left(), y, box.left() + kSampleLength * scale - 1, y);
                break;
            case LegendItem::Sample::Dot:
                DrawDot(painter, middle, items[i].colour, scale);
                break;
            case LegendItem::Sample::Ring:
                DrawRing(painter, middle, items[i].colour, scale);
                break;
        }
        painter.setPen(Qt::black);
        painter.drawText(box.adjusted((kSampleLength + kSampleGap) * scale, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         place.texts[i]);
    }
}

// Clear of the top label, whose text stands half a line above the plot.
void SpreadLabels(AxisLayout& axis, const QFontMetrics& metrics) {
    const auto crowded = [&] {
        for (std::size_t k = 1; k < axis.labels.size(); ++k) {
            const double gap =
                std::fabs(
                    static_cast<double>(axis.map.Position(axis.labels[k]) - axis.map.Position(axis.labels[k - 1]))) -
                (metrics.horizontalAdvance(axis.texts[k]) + metrics.horizontalAdvance(axis.texts[k - 1])) / 2.0;
            if (gap < metrics.averageCharWidth()) return true;
        }
        return false;
    };
    while (axis.labels.size() > 2 && axis.step > 0 && crowded()) {
        std::vector<double> labels;
        std::vector<QString> texts;
        for (std::size_t k = 0; k < axis.labels.size(); ++k)
            if (std::fmod(std::round(axis.labels[k] / axis.step), 2.0) == 0) {
                labels.push_back(axis.labels[k]);
                texts.push_back(axis.texts[k]);
            }
        axis.labels = std::move(labels);
        axis.texts = std::move(texts);
        axis.step *= 2;
    }
}

int TitleRoom(const QFontMetrics& metrics) { return metrics.height() * 3 / 2 + kLabelGap; }

void DrawAxisTitles(QPainter& painter, const ChartLayout& layout, const QString& x, const QString& y, int width) {
    const QFontMetrics metrics = painter.fontMetrics();
    const QRect& plot = layout.plot;
    painter.setPen(Qt::black);
    const int below = plot.bottom() + 2 + kAxisTick + kLabelGap + metrics.height() + kLabelGap;
    painter.drawText(QRect(plot.left(), below, plot.width(), metrics.height()), Qt::AlignCenter,
                     metrics.elidedText(x, Qt::ElideRight, plot.width()));
    const int above = plot.top() - TitleRoom(metrics);
    const int left = std::max(1, plot.left() - metrics.horizontalAdvance(y) / 2);
    painter.drawText(QRect(left, above, width - 1 - left, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(y, Qt::ElideRight, width - 1 - left));
}

}  // namespace pidplot
