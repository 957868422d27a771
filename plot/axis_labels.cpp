#include <pidplot/axis_labels.h>

#include <pidplot/axis_map.h>
#include <pidtextqt/grouped_numbers.h>

#include <algorithm>
#include <cmath>

namespace pidplot {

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
            if (spacing >= 1.1L * minLabelSize && spacing >= 1.1L * labelSize(LabelValues(min, max, step)))
                return step;
        }
        ++exponent;
    }
}

}  // namespace pidplot
