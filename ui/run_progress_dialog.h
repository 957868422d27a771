// The progress of a run in the window. Made at the click, it shows a dialog
// once half a second has gone by, whatever took the time, centred over the
// window, with the run's name (its group box's caption), its step of Limit
// and Cancel (Esc too). Events are processed every ~50 ms from the start, so
// the window repaints and the dialog answers, but the window itself takes no
// input until the run is over: no click, key or drop reaches it (a press
// brings the dialog to the front). Its close button cancels the run and
// closes the window once the run is over.
#pragma once

#include <pidcore/pidcore.h>

#include <QObject>
#include <QProgressDialog>
#include <QString>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace pidui {

class RunProgressDialog final : public QObject, public pidcore::RunProgress {
public:
    // window: the window whose run this is; its input is held back from now
    // until this object is gone. normalCaption and scaledCaption name the two
    // runs.
    RunProgressDialog(QWidget* window, QString normalCaption, QString scaledCaption);
    ~RunProgressDialog() override;
    RunProgressDialog(const RunProgressDialog&) = delete;
    RunProgressDialog& operator=(const RunProgressDialog&) = delete;

    bool Proceed(pidcore::Controller controller, std::int64_t done, std::int64_t total) override;
    // For a wait after the run: processes events as Proceed does, showing
    // the figures it was last given.
    void KeepAnswering();

    // Runs the work that processes events (and shows the dialog) with what
    // it needs held, e.g. the stores paused while they may be drawn. By
    // default the work runs as it is.
    using EventGuard = std::function<void(const std::function<void()>& work)>;
    void SetEventGuard(EventGuard guard) { guard_ = std::move(guard); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Clock = std::chrono::steady_clock;

    QString Caption(pidcore::Controller controller) const;
    // Every ~50 ms: the dialog shown or brought up to date, events processed.
    void ProcessEvents();
    void ShowDialog();
    void Show();

    QWidget* window_;
    QString normalCaption_;
    QString scaledCaption_;
    Clock::time_point start_;
    Clock::time_point lastEvents_;
    // The figures last reported; none (total 0) before the first.
    pidcore::Controller controller_ = pidcore::Controller::Normal;
    std::int64_t done_ = 0;
    std::int64_t total_ = 0;
    EventGuard guard_;
    bool eventsProcessed_ = false;
    std::unique_ptr<QProgressDialog> dialog_;  // made once the run has gone on long enough
    bool cancelled_ = false;
    bool closeAsked_ = false;  // the window's close button was pressed meanwhile
};

}  // namespace pidui
