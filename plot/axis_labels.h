// Axis labels: their text and the distance between neighbouring labels.
#pragma once

#include <QLocale>
#include <QString>

#include <functional>
#include <vector>

namespace pidplot {

// "#,##0.###": thousands grouped, at most three decimals, no trailing zeros,
// with the separators of the given locale.
QString FormatAxisLabel(double value, const QLocale& locale);

// A short exponent form, "-1.8E+250", with the locale's decimal separator:
// the significant digits that a spacing of step between labels needs (six at
// most when step is 0, seventeen at most), trailing zeros dropped; "0" for
// zero.
QString FormatExponentLabel(double value, double step, const QLocale& locale);

// The texts of one axis's labels, in ascending order of values: each under
// "#,##0.###", unless one of them would have more than 15 digits before the
// decimal separator; then all of them in the exponent form, which keeps the
// labels of the largest doubles short.
std::vector<QString> AxisLabelTexts(const std::vector<double>& values, const QLocale& locale);

// The multiples of step that lie in [min, max], ascending; one that misses an
// end by rounding only is taken as that end.
std::vector<double> LabelValues(double min, double max, double step);

// The smallest step of the 1-2-5 sequence (from 1 when the range is at least
// 1, else from 1e-12) at which labels keep 10 % of their size clear of each
// other. lengthPixels is the axis length; labelSize(values) gives the largest
// size (in pixels, along the axis) of the labels of those values, and
// minLabelSize a lower bound of it, used to skip hopeless steps cheaply.
// Returns 0 when max <= min.
double ChooseLabelStep(double min, double max, double lengthPixels, double minLabelSize,
                       const std::function<double(const std::vector<double>&)>& labelSize);

}  // namespace pidplot
