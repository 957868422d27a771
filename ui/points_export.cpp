#include "points_export.h"

#include <pidcore/pidcore.h>
#include <pidplot/line_series_values.h>
#include <pidseries/csv_table.h>
#include <pidstorage/atomic_file.h>

#include <QCoreApplication>
#include <QLocale>
#include <QProgressDialog>

namespace pidui {
namespace {

constexpr int kShowAfterMs = 500;
// The bar's range; a row count may not fit an int.
constexpr int kBarSteps = 1000;

}  // namespace

void ExportPointsCsv(const std::string& fileName, const pidplot::TLineSeries& normal,
                     const pidplot::TLineSeries& scaled, const pidplot::TLineSeries& setpoint, QWidget* window) {
    QProgressDialog progress(QString(), QStringLiteral("Cancel"), 0, kBarSteps, window);
    progress.setWindowTitle(QCoreApplication::applicationName());
    // Shown, it holds back the window's input: the series must stay as they are.
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(kShowAfterMs);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setValue(0);
    // A file that is rewritten in place is asked for twice, the first time
    // only to measure it; once its bytes are being replaced, stopping would
    // leave it half old, half new, so Cancel counts only before that.
    bool measured = false;
    bool sized = false;
    const QLocale locale;
    const auto text = [&](std::size_t done, std::size_t rows) {
        return QStringLiteral("Writing row %1 of %2")
            .arg(locale.toString(qulonglong{done}), locale.toString(qulonglong{rows}));
    };
    const auto report = [&](std::size_t done, std::size_t rows) {
        if (!measured && progress.wasCanceled()) throw pidcore::ERunCancelled();
        // Sized for the longest text first, so that it never widens after.
        if (!sized) progress.setLabelText(text(rows, rows));
        sized = true;
        progress.setLabelText(text(done, rows));
        progress.setValue(rows > 0 ? static_cast<int>(done * kBarSteps / rows) : kBarSteps);
        if (done == rows) measured = true;
    };
    const pidplot::TLineSeriesValues normalValues(normal), scaledValues(scaled), setpointValues(setpoint);
    pidstorage::SaveFileAtomically(fileName, pidseries::TCsvTable(normalValues, scaledValues, setpointValues, report));
}

}  // namespace pidui
