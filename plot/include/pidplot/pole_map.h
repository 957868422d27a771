// The pole map: the closed loops' poles on the complex plane around the unit
// circle, each loop's in its series colour, filled for the last run and
// hollow for the reference kept from an earlier one. The functions keep no
// state: any thread may call them, each with an image of its own.
#pragma once

#include <pidplot/chart_layout.h>

#include <QColor>
#include <QImage>
#include <QLocale>
#include <QPaintDevice>
#include <QSize>
#include <QString>

#include <complex>
#include <vector>

namespace pidplot {

struct PoleMarks {
    std::vector<std::complex<double>> poles;
    QColor colour;
    QString title;  // the legend's, where there are poles
};

struct PoleMapScene {
    std::vector<PoleMarks> loops;      // filled dots, over the reference
    std::vector<PoleMarks> reference;  // rings
    QLocale locale;
};

// The plane shown: the unit circle and every pole with a little room, and
// at most 4 either way from 0, so that the circle stays readable; a pole
// beyond is drawn at the edge, as a triangle pointing its way. One unit is as
// long across as up.
inline constexpr double kPoleMapFarthest = 4;

// The plot rectangle and axes for an image of size, its text measured on
// device.
ChartLayout LayoutPoleMap(QSize size, const QPaintDevice* device, const PoleMapScene& scene);

// Paints the whole image (made by NewChartImage).
void RenderPoleMap(QImage& image, const PoleMapScene& scene);

}  // namespace pidplot
