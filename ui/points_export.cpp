#include "points_export.h"

#include "work_progress.h"

#include <pidplot/line_series_values.h>
#include <pidtable/csv_table.h>
#include <pidstorage/atomic_file.h>

namespace pidui {

void ExportPointsCsv(const std::string& fileName, const pidplot::TLineSeries& normal,
                     const pidplot::TLineSeries& scaled, const pidplot::TLineSeries& setpoint, QWidget* window) {
    WorkProgress progress(window, QStringLiteral("Writing row %1 of %2"));
    // The rows go to a new file, which Cancel throws away.
    const auto report = [&](std::size_t done, std::size_t rows) {
        progress.StopIfCancelled();
        progress.Show(done, rows);
    };
    const pidplot::LineSeriesValues normalValues(normal), scaledValues(scaled), setpointValues(setpoint);
    pidstorage::SaveFileAtomically(fileName, pidtable::CsvTable(normalValues, scaledValues, setpointValues, report),
                                   pidstorage::kWindowExport);
}

}  // namespace pidui
