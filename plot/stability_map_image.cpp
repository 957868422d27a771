#include <pidplot/stability_map_image.h>

#include "axes_painter.h"
#include "axis_labels.h"
#include "figure_parts.h"

#include <pidanalysis/stability.h>
#include <pidplot/chart_render.h>
#include <pidplot/series_colours.h>

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace pidplot {
namespace {

// The colour scale's extremes; radii from 2 on take its last colour.
constexpr double kScaleTop = 2;
const QColor kStableLow(8, 48, 107), kStableHigh(198, 219, 239);
const QColor kUnstableLow(254, 227, 145), kUnstableHigh(165, 15, 21);
const QColor kNoLoop(200, 200, 200);
// At 96 dots per inch: the scale's bar, and the space between it and the plot.
constexpr int kBarWidth = 12;
constexpr int kBarGap = 10;
constexpr double kScaleLabels[] = {0, 0.5, 1, 1.5, 2};

const char kRadiusTitle[] = "radius";
const char kNoLoopText[] = "no loop";

QColor Between(QColor a, QColor b, double t) {
    const auto mix = [t](int u, int v) { return static_cast<int>(std::lround(u + (v - u) * t)); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

QColor LoopColour(pidstorage::Box box) {
    return box == pidstorage::Box::Memo1 ? kScaledOutputColour : kNormalOutputColour;
}

ValueRange RangeOf(const MapAxis& axis) { return NonEmptyRange(ToFiniteDouble(axis.low), ToFiniteDouble(axis.high)); }

bool HasNoLoop(const RadiusGrid& grid) {
    for (int row = 0; row < grid.Rows(); ++row)
        for (int column = 0; column < grid.Columns(); ++column)
            if (std::isnan(grid.RadiusAt(column, row))) return true;
    return false;
}

// The room right of the plot: the bar, its ticks and labels, and the
// title and the no-loop swatch, whichever is widest.
int ScaleRoom(const QFontMetrics& metrics, const QLocale& locale, int scale) {
    int widest = std::max(metrics.horizontalAdvance(QString::fromUtf8(kRadiusTitle)),
                          metrics.horizontalAdvance(QString::fromUtf8(kNoLoopText)) + metrics.height() + kLabelGap);
    int labels = 0;
    for (const double v : kScaleLabels)
        labels = std::max(labels, metrics.horizontalAdvance(FormatAxisLabel(v, locale)));
    widest = std::max(widest, kBarWidth * scale + kAxisTick + kLabelGap + labels);
    return kBarGap * scale + widest;
}

ChartLayout Layout(QSize size, const QFontMetrics& metrics, int scale, const RadiusGrid& grid, const QLocale& locale) {
    const int room = ScaleRoom(metrics, locale, scale);
    const QSize left(std::max(1, size.width() - room), size.height());
    ChartLayout layout = LayoutChart(left, metrics, locale, RangeOf(grid.X()), RangeOf(grid.Y()),
                                     {.top = TitleRoom(metrics), .bottom = TitleRoom(metrics)});
    SpreadLabels(layout.x, metrics);
    return layout;
}

// What each pixel of the plot shows: 0 stable, 1 not stable, 2 no loop.
enum Kind : std::uint8_t { kStable, kUnstable, kNone };

void DrawCells(QImage& image, const QRect& plot, const RadiusGrid& grid, int scale) {
    const int w = plot.width(), h = plot.height();
    std::vector<Kind> kinds(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    const auto columnOf = [&](int px) {
        return w == 1 ? 0 : static_cast<int>(std::lround(double(px) * (grid.Columns() - 1) / (w - 1)));
    };
    const auto rowOf = [&](int py) {  // py from the top; rows grow upwards
        return h == 1 ? 0 : static_cast<int>(std::lround(double(h - 1 - py) * (grid.Rows() - 1) / (h - 1)));
    };
    std::vector<int> columns(static_cast<std::size_t>(w));
    for (int px = 0; px < w; ++px) columns[static_cast<std::size_t>(px)] = columnOf(px);
    for (int py = 0; py < h; ++py) {
        const int row = rowOf(py);
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(plot.top() + py)) + plot.left();
        for (int px = 0; px < w; ++px) {
            const double radius = grid.RadiusAt(columns[static_cast<std::size_t>(px)], row);
            line[px] = RadiusColour(radius).rgb();
            kinds[static_cast<std::size_t>(py) * w + px] = std::isnan(radius)     ? kNone
                                                           : StableRadius(radius) ? kStable
                                                                                  : kUnstable;
        }
    }
    // The boundary: stable pixels within scale pixels (across or along) of
    // one that is not stable.
    const auto kindAt = [&](int px, int py) {
        if (px < 0 || py < 0 || px >= w || py >= h) return kNone;
        return kinds[static_cast<std::size_t>(py) * w + px];
    };
    const QRgb boundary = kMapBoundaryColour.rgb();
    for (int py = 0; py < h; ++py) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(plot.top() + py)) + plot.left();
        for (int px = 0; px < w; ++px) {
            if (kindAt(px, py) != kStable) continue;
            for (int d = 1; d <= scale; ++d) {
                if (kindAt(px - d, py) == kUnstable || kindAt(px + d, py) == kUnstable ||
                    kindAt(px, py - d) == kUnstable || kindAt(px, py + d) == kUnstable) {
                    line[px] = boundary;
                    break;
                }
            }
        }
    }
}

void DrawScale(QPainter& painter, const ChartLayout& layout, const QLocale& locale, bool noLoop, int scale) {
    const QFontMetrics metrics = painter.fontMetrics();
    const QRect& plot = layout.plot;
    const QRect bar(plot.right() + 1 + kBarGap * scale, plot.top(), kBarWidth * scale, plot.height());
    const AxisMap map(0, kScaleTop, bar.bottom(), bar.top());
    for (int y = bar.top(); y <= bar.bottom(); ++y)
        painter.fillRect(QRect(bar.left(), y, bar.width(), 1), RadiusColour(map.ValueAt(y)));
    painter.setPen(QPen(kMapBoundaryColour, 0));
    painter.drawRect(bar.adjusted(0, 0, -1, -1));
    const int one = static_cast<int>(map.Snap(1));
    painter.fillRect(QRect(bar.left(), one - scale / 2, bar.width(), scale), kMapBoundaryColour);
    for (const double v : kScaleLabels) {
        const int y = static_cast<int>(map.Snap(v));
        painter.setPen(QPen(kGrey, 0));
        painter.drawLine(bar.right() + 1, y, bar.right() + kAxisTick, y);
        painter.setPen(Qt::black);
        const QRect text(bar.right() + 1 + kAxisTick + kLabelGap, y - metrics.height() / 2, 1000, metrics.height());
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, FormatAxisLabel(v, locale));
    }
    painter.drawText(QRect(bar.left(), plot.top() - TitleRoom(metrics), 1000, metrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(kRadiusTitle));
    if (noLoop) {
        const int top = plot.bottom() + 2 + kAxisTick + kLabelGap;
        const QRect swatch(bar.left(), top + 1, metrics.height() - 2, metrics.height() - 2);
        painter.fillRect(swatch, kNoLoop);
        painter.setPen(QPen(kGrey, 0));
        painter.drawRect(swatch.adjusted(0, 0, -1, -1));
        painter.setPen(Qt::black);
        painter.drawText(QRect(swatch.right() + 1 + kLabelGap, top, 1000, metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(kNoLoopText));
    }
}

void DrawCurrent(QPainter& painter, const ChartLayout& layout, const RadiusGrid& grid, int scale) {
    const long double x = grid.Loop().values[grid.X().line], y = grid.Loop().values[grid.Y().line];
    if (!(x >= grid.X().low && x <= grid.X().high && y >= grid.Y().low && y <= grid.Y().high)) return;
    const QPointF at(static_cast<double>(layout.x.map.Position(x)), static_cast<double>(layout.y.map.Position(y)));
    painter.save();
    painter.setClipRect(layout.plot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 2.5 * scale));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(at, 5.0 * scale, 5.0 * scale);
    painter.setPen(QPen(Qt::black, 1.0 * scale));
    painter.setBrush(LoopColour(grid.Loop().box));
    painter.drawEllipse(at, 5.0 * scale, 5.0 * scale);
    painter.restore();
}

}  // namespace

QColor RadiusColour(double radius) {
    if (std::isnan(radius)) return kNoLoop;
    if (StableRadius(radius)) return Between(kStableLow, kStableHigh, std::max(0.0, radius));
    return Between(kUnstableLow, kUnstableHigh, std::min(1.0, (radius - 1) / (kScaleTop - 1)));
}

bool StableRadius(double radius) { return radius < 1 - static_cast<double>(pidanalysis::kMarginalTolerance); }

ChartLayout LayoutStabilityMap(QSize size, const QPaintDevice* device, const RadiusGrid& grid, const QLocale& locale) {
    return Layout(size, QFontMetrics(ChartLabelFont(), device), PixelScale(*device), grid, locale);
}

void RenderStabilityMap(QImage& image, const RadiusGrid& grid, const QLocale& locale) {
    const int scale = PixelScale(image);
    const ChartLayout layout = Layout(image.size(), QFontMetrics(ChartLabelFont(), &image), scale, grid, locale);
    image.fill(Qt::white);
    DrawCells(image, layout.plot, grid, scale);
    QPainter painter(&image);
    painter.setFont(ChartLabelFont());
    DrawBevel(painter, image.size());
    // No grid over the colours.
    DrawAxes(painter, layout, image.size(), {.grid = false});
    DrawAxisTitles(painter, layout, QString::fromStdString(MapValueName(grid.Loop().box, grid.X().line)),
                   QString::fromStdString(MapValueName(grid.Loop().box, grid.Y().line)), image.width());
    DrawScale(painter, layout, locale, HasNoLoop(grid), scale);
    DrawCurrent(painter, layout, grid, scale);
}

void DrawStabilityMap(QImage& image, const MapLoop& loop, MapAxis x, MapAxis y, const QLocale& locale,
                      unsigned threads) {
    // The layout depends on the axes alone, so a grid of one point to each
    // pixel of the plot can be known before it is computed.
    const RadiusGrid axes(loop, x, y, 2, 2);
    const QRect plot = LayoutStabilityMap(image.size(), &image, axes, locale).plot;
    RadiusGrid grid(loop, x, y, std::max(2, plot.width()), std::max(2, plot.height()));
    grid.ComputeAll(threads);
    RenderStabilityMap(image, grid, locale);
}

}  // namespace pidplot
