#include "axis_labels.h"

#include <pidplot/axis_map.h>
#include <pidtextqt/grouped_numbers.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>

namespace pidplot {
namespace {

// Labels from 10^15 up would have more than 15 digits before the decimal
// separator under "#,##0.###" (the double below 10^15 is 0.125 less, which
// still rounds to 15 digits).
constexpr double kLongestGrouped = 1e15;

// The power of ten of a finite non-zero value's leading digit, as its exact
// decimal form has it.
int DecimalExponent(double value) {
    char buffer[32];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, std::abs(value), std::chars_format::scientific, 16).ptr;
    const char* e = std::find(buffer, end, 'e') + 1;
    if (*e == '+') ++e;
    int exponent = 0;
    std::from_chars(e, end, exponent);
    return exponent;
}

}  // namespace

QString FormatAxisLabel(double value, const QLocale& locale) {
    // Values that round to zero read "0", never "-0".
    if (std::round(value * 1000.0) == 0.0) value = 0.0;
    const QLocale grouped = pidtextqt::Grouped(locale);
    QString text = grouped.toString(value, 'f', 3);
    const QString point = grouped.decimalPoint();
    if (text.contains(point)) {
        const QString zero = grouped.zeroDigit();
        while (text.endsWith(zero)) text.chop(zero.size());
        if (text.endsWith(point)) text.chop(point.size());
    }
    return text;
}

QString FormatExponentLabel(double value, double step, const QLocale& locale) {
    if (value == 0) return locale.zeroDigit();
    const bool stepped = step > 0 && std::isfinite(step);
    const int digits = stepped ? std::clamp(DecimalExponent(value) - DecimalExponent(step) + 1, 1, 17) : 6;
    QString text = locale.toString(value, 'E', digits - 1);
    // Trailing zeros of the digits before the exponent go, and a separator
    // left without digits after it.
    const qsizetype exponent = text.lastIndexOf(locale.exponential(), -1, Qt::CaseInsensitive);
    const QString point = locale.decimalPoint();
    if (exponent > 0 && text.left(exponent).contains(point)) {
        qsizetype end = exponent;
        const QString zero = locale.zeroDigit();
        while (text.mid(end - zero.size(), zero.size()) == zero) end -= zero.size();
        if (text.mid(end - point.size(), point.size()) == point) end -= point.size();
        text.remove(end, exponent - end);
    }
    return text;
}

std::vector<QString> AxisLabelTexts(const std::vector<double>& values, const QLocale& locale) {
    std::vector<QString> texts;
    texts.reserve(values.size());
    const bool exponent =
        std::any_of(values.begin(), values.end(), [](double v) { return std::abs(v) >= kLongestGrouped; });
    if (!exponent) {
        for (double v : values) texts.push_back(FormatAxisLabel(v, locale));
        return texts;
    }
    // The labels are multiples of one step; their spacing tells it. Long
    // double: the span of two labels may exceed the largest double.
    double step = 0;
    if (values.size() >= 2) {
        const long double spacing =
            (static_cast<long double>(values.back()) - values.front()) / static_cast<long double>(values.size() - 1);
        step = static_cast<double>(std::min<long double>(spacing, DBL_MAX));
    }
    for (double v : values) texts.push_back(FormatExponentLabel(v, step, locale));
    return texts;
}

std::vector<double> LabelValues(double min, double max, double step) {
    std::vector<double> values;
    if (!(step > 0) || !(max >= min)) return values;
    // A little slack so that a label exactly on an end is not lost to
    // rounding. Long double, so that no quotient or product overflows.
    const long double first = std::ceil(min / static_cast<long double>(step) - 1e-9L);
    const long double last = std::floor(max / static_cast<long double>(step) + 1e-9L);
    if (!(last - first < 100000)) return values;
    for (long double k = first; k <= last; k += 1) {
        // A multiple that the slack let in stands for the end it is next to.
        const double value = ToFiniteDouble(static_cast<double>(k) * static_cast<long double>(step));
        values.push_back(std::clamp(value, min, max));
        if (k + 1 == k) break;  // beyond the precision of the count
    }
    return values;
}

double ChooseLabelStep(double min, double max, double lengthPixels, double minLabelSize,
                       const std::function<double(const std::vector<double>&)>& labelSize) {
    // In long double: the range of two finite doubles may exceed the largest.
    const long double range = static_cast<long double>(max) - min;
    if (!(range > 0) || !std::isfinite(range)) return 0;
    const long double pixelsPerUnit = lengthPixels / range;
    int exponent = range >= 1 ? 0 : -12;
    static constexpr double kMantissas[] = {1, 2, 5};
    double largest = 0;
    for (;;) {
        for (double mantissa : kMantissas) {
            const double step = mantissa * std::pow(10.0, exponent);
            // Past 1e308 the sequence leaves the doubles: its last step has
            // the fewest labels there can be.
            if (!std::isfinite(step)) return largest;
            largest = step;
            const long double spacing = step * pixelsPerUnit;
            // Beyond the range there is at most one label: nothing larger helps.
            if (step > range) return step;
            if (spacing >= 1.1L * minLabelSize && spacing >= 1.1L * labelSize(LabelValues(min, max, step))) return step;
        }
        ++exponent;
    }
}

}  // namespace pidplot
