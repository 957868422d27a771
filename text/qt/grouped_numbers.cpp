/*
 * Clears the flag that omits group separators on a copy, keeping other options.
 */
#include <pidtextqt/grouped_numbers.h>

namespace pidtextqt {

QLocale Grouped(const QLocale& locale) {
    QLocale grouped = locale;
    grouped.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouped;
}

}  // namespace pidtextqt
