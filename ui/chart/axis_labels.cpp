#include "axis_labels.h"

#include <cmath>

QString FormatAxisLabel(double value, const QLocale& locale) {
    // Values that round to zero read "0", never "-0".
    if (std::round(value * 1000.0) == 0.0) value = 0.0;
    QLocale grouped = locale;
    grouped.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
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
    // A little slack so that a label exactly on an end is not lost to rounding.
    const double first = std::ceil(min / step - 1e-9);
    const double last = std::floor(max / step + 1e-9);
    if (!(last - first < 100000)) return values;
    for (double k = first; k <= last; k += 1) {
        values.push_back(k * step);
        if (k + 1 == k) break;  // beyond the precision of doubles
    }
    return values;
}

double ChooseLabelStep(double min, double max, double lengthPixels, double minLabelSize,
                       const std::function<double(const std::vector<double>&)>& labelSize) {
    const double range = max - min;
    if (!(range > 0) || !std::isfinite(range)) return 0;
    const double pixelsPerUnit = lengthPixels / range;
    int exponent = range >= 1 ? 0 : -12;
    static constexpr double kMantissas[] = {1, 2, 5};
    for (;;) {
        for (double mantissa : kMantissas) {
            const double step = mantissa * std::pow(10.0, exponent);
            const double spacing = step * pixelsPerUnit;
            // Beyond the range there is at most one label: nothing larger helps.
            if (step > range) return step;
            if (spacing >= 1.1 * minLabelSize &&
                spacing >= 1.1 * labelSize(LabelValues(min, max, step)))
                return step;
        }
        ++exponent;
    }
}
