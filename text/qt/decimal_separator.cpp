#include <pidtextqt/decimal_separator.h>

namespace pidtextqt {

char32_t DecimalSeparatorOf(const QLocale& locale) {
    // toUcs4 reads a surrogate that is not half of a pair as U+FFFD: no
    // character, so the full stop.
    const QList<uint> symbol = locale.decimalPoint().toUcs4();
    if (symbol.isEmpty() || symbol.front() == QChar::ReplacementCharacter) return U'.';
    return symbol.front();
}

}  // namespace pidtextqt
