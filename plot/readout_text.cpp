#include <pidplot/readout_text.h>

#include <pidtextqt/grouped_numbers.h>

#include <cmath>

namespace pidplot {
namespace {

QString Line(const QString& title, const QString& number, const QString& style) {
    const QString text = title.isEmpty() ? number : title + QStringLiteral(": ") + number;
    return QStringLiteral("<div style=\"white-space:pre;%1\">%2</div>").arg(style, text.toHtmlEscaped());
}

}  // namespace

QString ReadoutNumber(double value, const QLocale& locale) {
    const QLocale grouped = pidtextqt::Grouped(locale);
    const double magnitude = std::abs(value);
    const bool plain = magnitude == 0 || (magnitude >= 1e-4 && magnitude < 1e15) || !std::isfinite(value);
    return grouped.toString(value, plain ? 'f' : 'e', QLocale::FloatingPointShortest);
}

QString ReadoutHtml(const Readout& readout, const QString& xTitle, const QLocale& locale) {
    QString html = Line(xTitle, ReadoutNumber(readout.x, locale), {});
    for (const ReadoutLine& line : readout.lines)
        html += Line(line.series->Title(), ReadoutNumber(line.y, locale),
                     QStringLiteral("color:%1").arg(line.series->Color().name()));
    return html;
}

}  // namespace pidplot
