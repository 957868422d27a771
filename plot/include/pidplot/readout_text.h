// The text of the readout that follows the pointer over the chart.
#pragma once

#include <pidplot/value_readout.h>

#include <QLocale>
#include <QString>

namespace pidplot {

// The fewest digits that read back as the same double, so that neighbouring
// values stay apart, with the locale's decimal and group separators (grouped
// as the axis labels are). Plain digits from 1e-4 up to 1e15, where they stay
// short; an exponent beyond.
QString ReadoutNumber(double value, const QLocale& locale);

// Rich text, one line each: "xTitle: X" in the text's own colour, then
// "title: Y" in each series' colour. An empty title leaves the number alone.
QString ReadoutHtml(const Readout& readout, const QString& xTitle, const QLocale& locale);

}  // namespace pidplot
