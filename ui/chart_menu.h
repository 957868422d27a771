// The chart's menu in the window: a right-click on the chart (without moving),
// Shift+F10 or the Menu key while it has the focus.
#pragma once

#include "metrics_window.h"
#include "run_loops.h"
#include "save_dialog.h"
#include "stability_window.h"

#include <pidanalysis/metrics.h>
#include <pidplot/line_series.h>
#include <pidui/chart.h>

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QString>
#include <QWidget>

#include <exception>
#include <optional>

namespace pidui {

class ChartMenu final : public QObject {
    Q_OBJECT
public:
    // For chart in window, whose series normal, scaled and setpoint a run
    // fills (they outlive the menu); a child of window. Errors of its
    // commands go to the error box.
    ChartMenu(TChart* chart, const pidplot::TLineSeries* normal, const pidplot::TLineSeries* scaled,
              const pidplot::TLineSeries* setpoint, QWidget* window);

    // Before each run: the stability map being computed is left, as the run
    // makes it stale.
    void RunStarts();
    // After each run: stop is the error that stopped it, null when it
    // completed, and stoppedRun the run it stopped (see pidcore::RunStage);
    // loops, the loops' values as it read them (also when it stopped, or did
    // not start); memo5 and separator, the schedule's text as it read it. The
    // metrics and stability windows, when shown, show the run's figures as
    // soon as the event loop runs again.
    void RunEnded(std::exception_ptr stop, pidcore::Controller stoppedRun, const RunLoops& loops,
                  const pidcore::TextLines& memo5, char32_t separator);

    QMenu* Menu() const { return menu_; }

private:
    void Popup(QPoint at);
    void SaveImage();
    void ExportCsv();
    void ShowMetrics();
    void UpdateMetrics();
    void ShowStability();
    void KeepReference();
    void ClearReference();

    TChart* chart_;
    const pidplot::TLineSeries* normal_;
    const pidplot::TLineSeries* scaled_;
    const pidplot::TLineSeries* setpoint_;
    QWidget* window_;
    QMenu* menu_;
    QAction* copy_;
    QAction* saveImage_;
    QAction* exportCsv_;
    QAction* resetZoom_;
    QAction* legend_;
    QAction* keepReference_;
    QAction* clearReference_;
    QAction* metrics_;
    QAction* stability_;
    SaveDialog saveDialog_;
    bool hasRun_ = false;
    // Where the last run stopped, with the error box's text; and its
    // schedule, for the setpoint of a normal run that stopped.
    std::optional<pidanalysis::RunStop> stop_;
    pidcore::TextLines memo5_{""};
    char32_t separator_ = U'.';
    MetricsWindow* metricsWindow_ = nullptr;
    // The last run's loops, and those of the run the reference was kept
    // from.
    std::optional<RunLoops> loops_, referenceLoops_;
    StabilityWindow* stabilityWindow_ = nullptr;
};

}  // namespace pidui
