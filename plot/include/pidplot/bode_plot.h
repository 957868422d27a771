// The Bode plot of the loops: the magnitude in dB (above) and the phase in
// degrees (below) of L(e^(iw)) over 0 < w <= pi on a logarithmic frequency
// axis, each loop in its series colour, the gain margin marked at its
// frequency on the magnitude (from the curve to 0 dB) and the phase margin
// at its frequency on the phase (from -180 degrees, or the odd multiple of
// 180 the unwrapped phase crosses there, to the curve). The functions keep
// no state: any thread may call them, each with an image of its own.
#pragma once

#include <pidanalysis/stability.h>
#include <pidplot/chart_layout.h>

#include <QColor>
#include <QImage>
#include <QLocale>
#include <QPaintDevice>
#include <QSize>
#include <QString>

#include <variant>
#include <vector>

namespace pidplot {

struct BodeLoop {
    std::variant<pidanalysis::NormalLoop, pidanalysis::ScaledLoop> values;
    pidanalysis::Margins margins;
    QColor colour;
    QString title;  // the legend's, before the margins
};

struct BodeScene {
    std::vector<BodeLoop> loops;
    QLocale locale;
};

// The lowest frequency shown: a decade at or below 0.001 rad/step and half
// of every marked frequency, down to 1e-9 at the lowest.
double BodeLowestFrequency(const BodeScene& scene);

// The two panels' plot rectangles and axes in an image of size (the x axis's
// values are log10 w), its text measured on device.
struct BodeLayout {
    ChartLayout magnitude, phase;
};
BodeLayout LayoutBode(QSize size, const QPaintDevice* device, const BodeScene& scene);

// Paints the whole image (made by NewChartImage).
void RenderBode(QImage& image, const BodeScene& scene);

}  // namespace pidplot
