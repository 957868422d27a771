// The window's points written as the command line's CSV table, with a
// progress dialog when that takes long.
#pragma once

#include <pidplot/line_series.h>

#include <QWidget>

#include <string>

namespace pidui {

// Writes the three series to fileName as `pidcompare --batch --csv` writes
// them, replacing the file atomically, or, in a folder that takes no new
// file, not at all (pidstorage::kWindowExport). After half a second a dialog
// over window shows the rows written, with Cancel, which stops the writing
// and leaves the file as it was (then throws pidcore::ERunCancelled). Throws
// pidstorage::EFileError.
void ExportPointsCsv(const std::string& fileName, const pidplot::TLineSeries& normal,
                     const pidplot::TLineSeries& scaled, const pidplot::TLineSeries& setpoint, QWidget* window);

}  // namespace pidui
