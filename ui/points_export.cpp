#include "points_export.h"

#include "work_progress.h"

#include <pidplot/line_series_values.h>
#include <pidseries/csv_table.h>
#include <pidstorage/atomic_file.h>

namespace pidui {

void ExportPointsCsv(const std::string& fileName, const pidplot::TLineSeries& normal,
                     const pidplot::TLineSeries& scaled, const pidplot::TLineSeries& setpoint, QWidget* window) {
    WorkProgress progress(window, QStringLiteral("Writing row %1 of %2"));
    // A file that is rewritten in place is asked for twice, the first time
    // only to measure it; once its bytes are being replaced, stopping would
    // leave it half old, half new, so Cancel counts only before that.
    bool measured = false;
    const auto report = [&](std::size_t done, std::size_t rows) {
        if (!measured) progress.StopIfCancelled();
        progress.Show(done, rows);
        if (done == rows) measured = true;
    };
    const pidplot::LineSeriesValues normalValues(normal), scaledValues(scaled), setpointValues(setpoint);
    pidstorage::SaveFileAtomically(fileName, pidseries::CsvTable(normalValues, scaledValues, setpointValues, report));
}

}  // namespace pidui
