#include <pidplot/bode_plot.h>

#include "axes_painter.h"
#include "axis_labels.h"
#include "figure_parts.h"

#include <pidplot/chart_render.h>

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace pidplot {
namespace {

constexpr double kPi = std::numbers::pi;
// Points of each curve, evenly spaced in log w.
constexpr int kSamples = 600;
constexpr double kHighestLowest = 1e-3;
constexpr double kLowestLowest = 1e-9;
const QColor kLevel(96, 96, 96);
// The axis's room beyond pi, as a part of its length; where two loops' marks
// share a frequency, the next stands this far (at 96 dots per inch) to the
// left of the one before.
constexpr double kBeyondPi = 0.02;
constexpr double kMarkOffset = 5;

std::complex<long double> ResponseOf(const BodeLoop& loop, long double w) {
    return std::visit([w](const auto& values) { return pidanalysis::FrequencyResponse(values, w); }, loop.values);
}

double Degrees(long double radians) { return static_cast<double>(radians * 180 / std::numbers::pi_v<long double>); }

struct Curve {
    std::vector<double> logW, decibels, degrees;  // decibels NaN where |L| is 0 or beyond the doubles
};

Curve CurveOf(const BodeLoop& loop, double lowest) {
    Curve c;
    const double from = std::log10(lowest), to = std::log10(kPi);
    double previous = 0;
    for (int k = 0; k < kSamples; ++k) {
        const double logW = k == kSamples - 1 ? to : from + (to - from) * k / (kSamples - 1);
        const long double w = k == kSamples - 1 ? std::numbers::pi_v<long double> : std::pow(10.0L, logW);
        const std::complex<long double> l = ResponseOf(loop, w);
        const double db = static_cast<double>(20 * std::log10(std::abs(l)));
        double degrees = Degrees(std::arg(l));
        // Unwrapped: the first in (-360, 0], each next within 180 of the last.
        if (k == 0) {
            if (degrees > 0) degrees -= 360;
        } else {
            degrees += 360 * std::round((previous - degrees) / 360);
        }
        previous = degrees;
        c.logW.push_back(logW);
        c.decibels.push_back(std::isfinite(db) ? db : NAN);
        c.degrees.push_back(std::isfinite(degrees) ? degrees : NAN);
    }
    return c;
}

// The unwrapped phase at w: arg L there on the branch of the curve's nearest
// point.
double PhaseOnCurve(const BodeLoop& loop, const Curve& curve, long double w) {
    const double logW = std::log10(static_cast<double>(w));
    std::size_t nearest = 0;
    for (std::size_t k = 1; k < curve.logW.size(); ++k)
        if (std::fabs(curve.logW[k] - logW) < std::fabs(curve.logW[nearest] - logW)) nearest = k;
    const double degrees = Degrees(std::arg(ResponseOf(loop, w)));
    return degrees + 360 * std::round((curve.degrees[nearest] - degrees) / 360);
}

ValueRange Padded(double low, double high) {
    const double pad = (high - low) / 20;
    return NonEmptyRange(low - pad, high + pad);
}

// The data's range with level included; fallback without data.
ValueRange RangeOf(const std::vector<Curve>& curves, std::vector<double> Curve::*values, double level,
                   ValueRange fallback) {
    double low = level, high = level;
    bool any = false;
    for (const Curve& c : curves)
        for (const double v : c.*values)
            if (std::isfinite(v)) {
                low = std::min(low, v);
                high = std::max(high, v);
                any = true;
            }
    return any ? Padded(low, high) : fallback;
}

QString Number(double v, const QLocale& locale) {
    return std::isinf(v) ? QStringLiteral("∞") : locale.toString(v, 'g', 3);
}

std::vector<LegendItem> LegendOf(const BodeScene& scene) {
    std::vector<LegendItem> items;
    for (const BodeLoop& loop : scene.loops) {
        const pidanalysis::Margins& m = loop.margins;
        QString text = loop.title + QStringLiteral(": GM ") + Number(static_cast<double>(m.gainDb), scene.locale) +
                       QStringLiteral(" dB");
        if (m.gainFrequency)
            text += QStringLiteral(" at ") + Number(static_cast<double>(*m.gainFrequency), scene.locale);
        text +=
            QStringLiteral(", PM ") + Number(static_cast<double>(m.phaseDegrees), scene.locale) + QStringLiteral("°");
        if (m.phaseFrequency)
            text += QStringLiteral(" at ") + Number(static_cast<double>(*m.phaseFrequency), scene.locale);
        items.push_back({text, loop.colour, LegendItem::Sample::Line});
    }
    return items;
}

// The decades within the axis, labelled 0.001 to 1 as the chart labels
// numbers and lower ones as short exponents; every second one where they
// would crowd.
void LabelDecades(AxisLayout& axis, const QFontMetrics& metrics, const QLocale& locale) {
    axis.labels.clear();
    axis.texts.clear();
    const int first = static_cast<int>(std::ceil(axis.map.min - 1e-9)),
              last = static_cast<int>(std::floor(axis.map.max));
    int every = 1;
    for (;; ++every) {
        int widest = 0;
        for (int k = first; k <= last; k += every)
            widest = std::max(widest, metrics.horizontalAdvance(FormatExponentLabel(std::pow(10.0, k), 0, locale)));
        const double room = std::fabs(axis.map.Position(first + every) - axis.map.Position(first));
        if (room >= 1.1 * widest || every > last - first) break;
    }
    for (int k = first; k <= last; k += every) {
        const double value = std::pow(10.0, k);
        axis.labels.push_back(k);
        axis.texts.push_back(k >= -3 ? FormatAxisLabel(value, locale) : FormatExponentLabel(value, 0, locale));
    }
    axis.step = every;
}

struct Placed {
    BodeLayout layout;
    LegendPlace legend;
    QPoint legendAt;  // the legend's top left, above the upper panel
    std::vector<Curve> curves;
    double lowest;
};

ChartLayout Shifted(ChartLayout layout, int dy) {
    layout.plot.translate(0, dy);
    layout.y.map = AxisMap(layout.y.map.min, layout.y.map.max, layout.y.map.from + dy, layout.y.map.to + dy);
    return layout;
}

Placed Place(QSize size, const QFontMetrics& metrics, int scale, const BodeScene& scene) {
    Placed placed;
    placed.lowest = BodeLowestFrequency(scene);
    for (const BodeLoop& loop : scene.loops) placed.curves.push_back(CurveOf(loop, placed.lowest));
    placed.legend = PlaceLegend(LegendOf(scene), metrics, size.width() - 2 - 2 * MarginX(size), scale);
    // A little beyond pi, so that a margin marked there shows whole.
    const double from = std::log10(placed.lowest), to = std::log10(kPi);
    const ValueRange x{from, to + (to - from) * kBeyondPi};
    const ValueRange magnitude = RangeOf(placed.curves, &Curve::decibels, 0, {-20, 20});
    const ValueRange phase = RangeOf(placed.curves, &Curve::degrees, -180, {-270, -90});
    const int upper = (size.height() + placed.legend.height) / 2;
    const ChartRoom top{.top = placed.legend.height + TitleRoom(metrics), .bottom = 0};
    const ChartRoom bottom{.top = TitleRoom(metrics), .bottom = TitleRoom(metrics)};
    ChartLayout m = LayoutChart(QSize(size.width(), upper), metrics, scene.locale, x, magnitude, top);
    ChartLayout p = Shifted(
        LayoutChart(QSize(size.width(), size.height() - upper), metrics, scene.locale, x, phase, bottom), upper);
    // One frequency axis for both: the narrower plot's.
    const int left = std::max(m.plot.left(), p.plot.left()), right = std::min(m.plot.right(), p.plot.right());
    for (ChartLayout* l : {&m, &p}) {
        l->plot.setLeft(left);
        l->plot.setRight(std::max(left + 1, right));
        l->x.map = AxisMap(x.min, x.max, l->plot.left(), l->plot.right());
        LabelDecades(l->x, metrics, scene.locale);
    }
    placed.layout = {m, p};
    placed.legendAt = QPoint(1 + MarginX(size), MarginY(QSize(size.width(), upper)));
    return placed;
}

void DrawMinorDecadeTicks(QPainter& painter, const ChartLayout& layout) {
    painter.setPen(QPen(kGrey, 0));
    const int top = layout.plot.bottom() + 2;
    for (int k = static_cast<int>(std::floor(layout.x.map.min)); k <= static_cast<int>(std::ceil(layout.x.map.max));
         ++k)
        for (int m = 2; m <= 9; ++m) {
            const double v = k + std::log10(double(m));
            if (v < layout.x.map.min || v > layout.x.map.max) continue;
            const int x = static_cast<int>(layout.x.map.Snap(v));
            painter.drawLine(x, top, x, top + kMinorTick - 1);
        }
}

void DrawPanel(QPainter& painter, const ChartLayout& layout, QSize size, const QString& yTitle) {
    DrawAxes(painter, layout, size, {.minorX = false});
    DrawMinorDecadeTicks(painter, layout);
    DrawAxisTitles(painter, layout, {}, yTitle, size.width());
}

QPointF At(const ChartLayout& layout, double x, double y) {
    return {static_cast<double>(layout.x.map.Position(x)), static_cast<double>(layout.y.map.Position(y))};
}

void DrawLevel(QPainter& painter, const ChartLayout& layout, double value, int scale) {
    if (value < layout.y.map.min || value > layout.y.map.max) return;
    const int y = static_cast<int>(layout.y.map.Snap(value));
    QPen pen(kLevel, scale, Qt::DashLine);
    painter.setPen(pen);
    painter.drawLine(layout.plot.left() + 1, y, layout.plot.right() - 1, y);
}

void DrawCurve(QPainter& painter, const ChartLayout& layout, const Curve& curve, const std::vector<double>& values,
               QColor colour, int scale) {
    painter.setPen(QPen(colour, scale));
    QPolygonF line;
    for (std::size_t k = 0; k < values.size(); ++k) {
        if (std::isfinite(values[k])) {
            line << At(layout, curve.logW[k], values[k]);
        } else if (!line.isEmpty()) {
            painter.drawPolyline(line);
            line.clear();
        }
    }
    if (!line.isEmpty()) painter.drawPolyline(line);
}

// A margin: a bar at frequency from one level to another, with a cap at
// each end.
void DrawMargin(QPainter& painter, const ChartLayout& layout, double logW, double from, double to, QColor colour,
                double offset) {
    const int scale = PixelScale(*painter.device());
    const QPointF a = At(layout, logW, from) - QPointF(offset, 0), b = At(layout, logW, to) - QPointF(offset, 0);
    painter.setPen(QPen(colour, 2 * scale, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(a, b);
    const double cap = 4.0 * scale;
    for (const QPointF& end : {a, b}) painter.drawLine(end - QPointF(cap, 0), end + QPointF(cap, 0));
}

}  // namespace

double BodeLowestFrequency(const BodeScene& scene) {
    double lowest = kHighestLowest;
    for (const BodeLoop& loop : scene.loops)
        for (const auto& w : {loop.margins.gainFrequency, loop.margins.phaseFrequency})
            if (w && *w > 0) lowest = std::min(lowest, static_cast<double>(*w) / 2);
    return std::max(kLowestLowest, std::pow(10.0, std::floor(std::log10(lowest) + 1e-12)));
}

BodeLayout LayoutBode(QSize size, const QPaintDevice* device, const BodeScene& scene) {
    return Place(size, QFontMetrics(ChartLabelFont(), device), PixelScale(*device), scene).layout;
}

void RenderBode(QImage& image, const BodeScene& scene) {
    const int scale = PixelScale(image);
    const QFontMetrics metrics(ChartLabelFont(), &image);
    const Placed placed = Place(image.size(), metrics, scale, scene);
    const ChartLayout& m = placed.layout.magnitude;
    const ChartLayout& p = placed.layout.phase;
    QPainter painter(&image);
    painter.setFont(ChartLabelFont());
    painter.fillRect(image.rect(), Qt::white);
    DrawBevel(painter, image.size());
    DrawPanel(painter, m, image.size(), QStringLiteral("|L| dB"));
    DrawPanel(painter, p, image.size(), QStringLiteral("arg L degrees"));
    DrawAxisTitles(painter, p, QStringLiteral("w rad/step"), {}, image.width());
    DrawLegend(painter, LegendOf(scene), placed.legend, placed.legendAt, scale);

    for (const ChartLayout* panel : {&m, &p}) {
        painter.save();
        painter.setClipRect(panel->plot.adjusted(1, 1, -1, -1));
        if (panel == &m) {
            DrawLevel(painter, m, 0, scale);
        } else {
            for (double level = -180 + 360 * std::ceil((p.y.map.min + 180) / 360); level <= p.y.map.max; level += 360)
                DrawLevel(painter, p, level, scale);
        }
        // Sharp lines, as the chart's.
        for (std::size_t k = 0; k < scene.loops.size(); ++k) {
            const Curve& curve = placed.curves[k];
            DrawCurve(painter, *panel, curve, panel == &m ? curve.decibels : curve.degrees, scene.loops[k].colour,
                      scale);
        }
        // The marks over the curves; a mark where an earlier one stands
        // (both loops' gain margins at pi) beside it.
        std::vector<int> taken;
        for (std::size_t k = 0; k < scene.loops.size(); ++k) {
            const BodeLoop& loop = scene.loops[k];
            const pidanalysis::Margins& margins = loop.margins;
            const std::optional<long double>& w = panel == &m ? margins.gainFrequency : margins.phaseFrequency;
            const double size = static_cast<double>(panel == &m ? margins.gainDb : margins.phaseDegrees);
            if (!w || !std::isfinite(size)) continue;
            const double logW = std::log10(static_cast<double>(*w));
            const int column = static_cast<int>(panel->x.map.Snap(logW));
            const auto near = [column, scale](int other) { return std::abs(other - column) < kMarkOffset * scale; };
            const double offset = kMarkOffset * scale * static_cast<double>(std::ranges::count_if(taken, near));
            taken.push_back(column);
            if (panel == &m) {
                DrawMargin(painter, m, logW, -size, 0, loop.colour, offset);
            } else {
                const double phase = PhaseOnCurve(loop, placed.curves[k], *w);
                DrawMargin(painter, p, logW, phase - size, phase, loop.colour, offset);
            }
        }
        painter.restore();
    }
}

}  // namespace pidplot
