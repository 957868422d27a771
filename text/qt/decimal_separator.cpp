#include <pidtextqt/decimal_separator.h>

namespace pidtextqt {

char32_t DecimalSeparatorOf(const QLocale& locale) {
    const QString symbol = locale.decimalPoint();
    if (symbol.isEmpty()) return U'.';
    const QChar first = symbol.front();
    if (first.isHighSurrogate() && symbol.size() > 1 && symbol[1].isLowSurrogate())
        return QChar::surrogateToUcs4(first, symbol[1]);
    return first.isSurrogate() ? U'.' : first.unicode();
}

}  // namespace pidtextqt
