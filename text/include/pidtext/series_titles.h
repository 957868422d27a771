// The names of the window's three series (its group boxes' captions) and of
// its X values, wherever they are shown: the window's boxes, the legend, the X
// axis's title, the readout, the metrics' table and the progress bar.
#pragma once

namespace pidtext {

inline constexpr const char* kNormalOutputTitle = "Нормальный ПИДР";  // Series1, GroupBox2
inline constexpr const char* kScaledOutputTitle = "ПИДР VEL'a";       // Series2, GroupBox1
inline constexpr const char* kSetpointTitle = "график";               // Series3, GroupBox3
inline constexpr const char* kStepTitle = "Шаг";                      // the X values

}  // namespace pidtext
