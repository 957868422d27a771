#include <pidplot/pole_map.h>

#include "axes_painter.h"
#include "figure_parts.h"

#include <pidplot/chart_render.h>

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace pidplot {
namespace {

// The least half-width of the plane shown, and the room beyond the farthest
// pole.
constexpr double kNearest = 1.25;
constexpr double kRoom = 1.15;
const QColor kCircle(64, 64, 64);

std::vector<LegendItem> LegendOf(const PoleMapScene& scene) {
    std::vector<LegendItem> items;
    for (const PoleMarks& loop : scene.loops)
        if (!loop.title.isEmpty() && !loop.poles.empty())
            items.push_back({loop.title, loop.colour, LegendItem::Sample::Dot});
    if (!scene.reference.empty())
        items.push_back({QString::fromUtf8(kReferenceTitle), Qt::black, LegendItem::Sample::Ring});
    return items;
}

double HalfWidth(const PoleMapScene& scene) {
    double farthest = 0;
    for (const auto* marks : {&scene.loops, &scene.reference})
        for (const PoleMarks& loop : *marks)
            for (const std::complex<double>& pole : loop.poles)
                if (std::isfinite(std::abs(pole))) farthest = std::max(farthest, std::abs(pole));
    return std::clamp(farthest * kRoom, kNearest, kPoleMapFarthest);
}

struct Placed {
    ChartLayout layout;
    LegendPlace legend;
};

Placed Place(QSize size, const QFontMetrics& metrics, int scale, const PoleMapScene& scene) {
    Placed placed;
    placed.legend = PlaceLegend(LegendOf(scene), metrics, size.width() - 2 - 2 * MarginX(size), scale);
    const ChartRoom room{.top = placed.legend.height + TitleRoom(metrics), .bottom = TitleRoom(metrics)};
    const double half = HalfWidth(scene);
    ValueRange x{-half, half}, y{-half, half};
    // One unit as long across as up: the longer side shows more. The plot
    // moves with its labels' widths, so this takes a few rounds.
    for (int round = 0; round < 4; ++round) {
        placed.layout = LayoutChart(size, metrics, scene.locale, x, y, room);
        const double w = std::max(1, placed.layout.plot.width() - 1);
        const double h = std::max(1, placed.layout.plot.height() - 1);
        const double unit = 2 * half / std::min(w, h);
        const ValueRange nx{-unit * w / 2, unit * w / 2}, ny{-unit * h / 2, unit * h / 2};
        if (nx.max == x.max && ny.max == y.max) break;
        x = nx;
        y = ny;
    }
    SpreadLabels(placed.layout.x, metrics);
    return placed;
}

// A pole beyond the plot: a triangle at the plot's edge on the way from 0 to
// it, pointing out.
void DrawFarPole(QPainter& painter, const ChartLayout& layout, std::complex<double> pole, QColor colour, bool filled,
                 int scale) {
    const double reach = std::min(std::fabs(pole.real()) > 0 ? layout.x.map.max / std::fabs(pole.real()) : HUGE_VAL,
                                  std::fabs(pole.imag()) > 0 ? layout.y.map.max / std::fabs(pole.imag()) : HUGE_VAL);
    const double inside = 7.0 * scale;  // the triangle's length, kept within the plot
    const std::complex<double> edge = pole * reach;
    const QPointF tip(static_cast<double>(layout.x.map.Position(edge.real())),
                      static_cast<double>(layout.y.map.Position(edge.imag())));
    const double angle = std::atan2(-pole.imag(), pole.real());  // in pixels, y grows downwards
    const QPointF along(std::cos(angle), std::sin(angle)), across(-along.y(), along.x());
    const QPointF base = tip - along * inside;
    const QPolygonF triangle{tip - along * scale, base + across * (inside / 2), base - across * (inside / 2)};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(filled ? QColor(Qt::black) : colour, (filled ? 0.75 : 1.5) * scale));
    painter.setBrush(filled ? QBrush(colour) : Qt::NoBrush);
    painter.drawPolygon(triangle);
    painter.restore();
}

void DrawPoles(QPainter& painter, const ChartLayout& layout, const PoleMarks& loop, bool filled, int scale) {
    for (const std::complex<double>& pole : loop.poles) {
        if (!std::isfinite(pole.real()) || !std::isfinite(pole.imag())) continue;
        if (std::fabs(pole.real()) > layout.x.map.max || std::fabs(pole.imag()) > layout.y.map.max) {
            DrawFarPole(painter, layout, pole, loop.colour, filled, scale);
            continue;
        }
        const QPointF at(static_cast<double>(layout.x.map.Position(pole.real())),
                         static_cast<double>(layout.y.map.Position(pole.imag())));
        if (filled)
            DrawDot(painter, at, loop.colour, scale);
        else
            DrawRing(painter, at, loop.colour, scale);
    }
}

}  // namespace

ChartLayout LayoutPoleMap(QSize size, const QPaintDevice* device, const PoleMapScene& scene) {
    return Place(size, QFontMetrics(ChartLabelFont(), device), PixelScale(*device), scene).layout;
}

void RenderPoleMap(QImage& image, const PoleMapScene& scene) {
    const int scale = PixelScale(image);
    const QFontMetrics metrics(ChartLabelFont(), &image);
    const Placed placed = Place(image.size(), metrics, scale, scene);
    const ChartLayout& layout = placed.layout;
    QPainter painter(&image);
    painter.setFont(ChartLabelFont());
    painter.fillRect(image.rect(), Qt::white);
    DrawBevel(painter, image.size());
    DrawAxes(painter, layout, image.size());
    DrawAxisTitles(painter, layout, QStringLiteral("Re"), QStringLiteral("Im"), image.width());
    DrawLegend(painter, LegendOf(scene), placed.legend, QPoint(1 + MarginX(image.size()), MarginY(image.size())),
               scale);

    painter.setClipRect(layout.plot.adjusted(1, 1, -1, -1));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kCircle, scale));
    painter.drawEllipse(
        QRectF(QPointF(static_cast<double>(layout.x.map.Position(-1)), static_cast<double>(layout.y.map.Position(1))),
               QPointF(static_cast<double>(layout.x.map.Position(1)), static_cast<double>(layout.y.map.Position(-1)))));
    painter.restore();
    for (const PoleMarks& loop : scene.reference) DrawPoles(painter, layout, loop, false, scale);
    for (const PoleMarks& loop : scene.loops) DrawPoles(painter, layout, loop, true, scale);
}

}  // namespace pidplot
