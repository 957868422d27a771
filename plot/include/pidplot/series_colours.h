// The colours of the window's three series, wherever its chart is drawn.
#pragma once

#include <QColor>

namespace pidplot {

inline const QColor kNormalOutputColour(255, 0, 0);  // Series1
inline const QColor kScaledOutputColour(0, 128, 0);  // Series2
inline const QColor kSetpointColour(0, 0, 255);      // Series3

}  // namespace pidplot
