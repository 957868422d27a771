// Numbers with their digits grouped in thousands, in the user's format: the
// chart's axis labels and readout and the progress of a run show them so.
#pragma once

#include <QLocale>

namespace pidtextqt {

// locale with the group separator on, whatever its number options say (the
// C locale's leave it off).
QLocale Grouped(const QLocale& locale);

}  // namespace pidtextqt
