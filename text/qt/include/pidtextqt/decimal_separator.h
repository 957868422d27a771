// The decimal separator that runs parse with.
#pragma once

#include <QLocale>

namespace pidtextqt {

// The first character of the locale's decimal symbol; a full stop when the
// symbol is empty or does not start with a whole character.
char32_t DecimalSeparatorOf(const QLocale& locale);

}  // namespace pidtextqt
