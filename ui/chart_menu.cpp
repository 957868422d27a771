#include "chart_menu.h"

#include "points_export.h"
#include "save_dialog.h"
#include "work_progress.h"

#include <pidanalysis/metrics.h>
#include <pidcore/pidcore.h>
#include <pidplot/line_series_values.h>
#include <pidseries/series_values.h>
#include <pidui/error_box.h>

#include <QKeySequence>

#include <string>

namespace pidui {

ChartMenu::ChartMenu(TChart* chart, const pidplot::TLineSeries* normal, const pidplot::TLineSeries* scaled,
                     const pidplot::TLineSeries* setpoint, QWidget* window)
    : QObject(window),
      chart_(chart),
      normal_(normal),
      scaled_(scaled),
      setpoint_(setpoint),
      window_(window),
      menu_(new QMenu(window)) {
    menu_->setObjectName("chartMenu");
    const auto command = [](auto work) { return [work] { ShowErrorsOf(work); }; };
    copy_ = menu_->addAction(QStringLiteral("Copy image"), command([this] { chart_->CopyToClipboard(); }));
    // Shown as the key that copies the chart; taken only while the menu is open.
    copy_->setShortcut(QKeySequence::Copy);
    copy_->setShortcutContext(Qt::WidgetShortcut);
    saveImage_ = menu_->addAction(QStringLiteral("Save image as..."), command([this] { SaveImage(); }));
    exportCsv_ = menu_->addAction(QStringLiteral("Export points as CSV..."), command([this] { ExportCsv(); }));
    menu_->addSeparator();
    resetZoom_ = menu_->addAction(QStringLiteral("Reset zoom"), command([this] { chart_->ResetZoom(); }));
    legend_ = menu_->addAction(QStringLiteral("Legend and axis titles"));
    legend_->setCheckable(true);
    connect(legend_, &QAction::toggled, this,
            [this](bool shown) { ShowErrorsOf([this, shown] { chart_->SetLegendShown(shown); }); });
    menu_->addSeparator();
    keepReference_ = menu_->addAction(QStringLiteral("Keep as reference"), command([this] { KeepReference(); }));
    clearReference_ = menu_->addAction(QStringLiteral("Clear reference"), command([this] { ClearReference(); }));
    menu_->addSeparator();
    metrics_ = menu_->addAction(QStringLiteral("Step-response metrics..."), command([this] { ShowMetrics(); }));
    stability_ = menu_->addAction(QStringLiteral("Stability..."), command([this] { ShowStability(); }));
    connect(chart_, &TChart::MenuRequested, this, [this](QPoint at) { Popup(at); });
}

void ChartMenu::Popup(QPoint at) {
    const bool hasPoints = chart_->HasPoints();
    exportCsv_->setEnabled(hasPoints);
    resetZoom_->setEnabled(!chart_->AutomaticRanges());
    legend_->setChecked(chart_->LegendShown());
    keepReference_->setEnabled(hasPoints);
    clearReference_->setEnabled(chart_->HasReference());
    menu_->popup(at);
}

void ChartMenu::SaveImage() {
    const std::optional<QString> name =
        saveDialog_.Ask(window_, QStringLiteral("Save image as"), QStringLiteral("chart"), ImageFilters());
    if (!name) return;
    if (name->endsWith(QStringLiteral(".bmp"), Qt::CaseInsensitive))
        chart_->SaveToBitmapFile(FileName(*name));
    else
        chart_->SaveToPngFile(FileName(*name));
}

void ChartMenu::ExportCsv() {
    const std::optional<QString> name =
        saveDialog_.Ask(window_, QStringLiteral("Export points as CSV"), QStringLiteral("points"),
                        {QStringLiteral("CSV table (*.csv)")});
    if (!name) return;
    ExportPointsCsv(FileName(*name), *normal_, *scaled_, *setpoint_, window_);
}

void ChartMenu::ShowMetrics() {
    if (metricsWindow_ == nullptr) {
        metricsWindow_ = new MetricsWindow(window_);
        connect(metricsWindow_, &MetricsWindow::SettingsChanged, this,
                [this] { ShowErrorsOf([this] { UpdateMetrics(); }); });
    }
    UpdateMetrics();
    metricsWindow_->show();
    metricsWindow_->raise();
    metricsWindow_->activateWindow();
}

void ChartMenu::RunStarts() {
    if (stabilityWindow_ != nullptr) stabilityWindow_->Map()->Cancel();
}

void ChartMenu::RunEnded(std::exception_ptr stop, pidcore::Controller stoppedRun, const RunLoops& loops,
                         const pidcore::TextLines& memo5, char32_t separator) {
    hasRun_ = true;
    stop_.reset();
    if (stop) stop_ = pidanalysis::RunStop{stoppedRun, ErrorBoxText(stop).toStdString()};
    memo5_ = memo5;
    separator_ = separator;
    loops_ = loops;
    if (metricsWindow_ != nullptr && metricsWindow_->isVisible())
        QMetaObject::invokeMethod(
            this, [this] { ShowErrorsOf([this] { UpdateMetrics(); }); }, Qt::QueuedConnection);
    if (stabilityWindow_ != nullptr && stabilityWindow_->isVisible())
        QMetaObject::invokeMethod(
            this, [this] { ShowErrorsOf([this] { stabilityWindow_->SetLoops(*loops_); }); }, Qt::QueuedConnection);
}

void ChartMenu::ShowStability() {
    if (stabilityWindow_ == nullptr) stabilityWindow_ = new StabilityWindow(&saveDialog_, window_);
    if (loops_) stabilityWindow_->SetLoops(*loops_);
    stabilityWindow_->SetReference(chart_->HasReference() ? referenceLoops_ : std::nullopt);
    stabilityWindow_->show();
    stabilityWindow_->raise();
    stabilityWindow_->activateWindow();
}

void ChartMenu::KeepReference() {
    chart_->KeepReference();
    referenceLoops_ = loops_;
    if (stabilityWindow_ != nullptr) stabilityWindow_->SetReference(referenceLoops_);
}

void ChartMenu::ClearReference() {
    chart_->ClearReference();
    referenceLoops_.reset();
    if (stabilityWindow_ != nullptr) stabilityWindow_->SetReference(std::nullopt);
}

void ChartMenu::UpdateMetrics() {
    if (!hasRun_) {
        metricsWindow_->SetText(QStringLiteral("No run yet: the figures of a run appear here after \"OK\"."));
        return;
    }
    WorkProgress progress(window_, QStringLiteral("Step-response metrics: step %1 of %2"));
    pidanalysis::RunMetrics metrics;
    try {
        metrics =
            pidanalysis::SeriesMetrics(pidplot::LineSeriesValues(*normal_), pidplot::LineSeriesValues(*scaled_),
                                       pidplot::LineSeriesValues(*setpoint_), stop_.has_value(), memo5_, separator_,
                                       metricsWindow_->Settings(), [&progress](std::size_t done, std::size_t steps) {
                                           progress.StopIfCancelled();
                                           progress.Show(done, steps);
                                       });
    } catch (const pidcore::ERunCancelled&) {
        metricsWindow_->SetText(QStringLiteral("The figures of the last run were not computed: cancelled."));
        return;
    }
    metricsWindow_->SetText(QString::fromStdString(pidanalysis::MetricsTable(metrics, stop_)));
}

}  // namespace pidui
