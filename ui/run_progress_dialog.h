// The progress of a run in the window. A run that goes on for more than half
// a second shows a modal dialog with the steps done of the total and Cancel
// (Esc too). Events are processed every ~50 ms from the start, so the window
// repaints and the dialog answers, but the window itself takes no input until
// the run is over: no click, key, drop or close reaches it.
#pragma once

#include <pidcore/pidcore.h>

#include <QObject>
#include <QProgressDialog>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <memory>

namespace pidui {

class RunProgressDialog final : public QObject, public pidcore::RunProgress {
public:
    // window: the window whose run this is; its input is held back from now
    // until this object is gone.
    explicit RunProgressDialog(QWidget* window);
    ~RunProgressDialog() override;
    RunProgressDialog(const RunProgressDialog&) = delete;
    RunProgressDialog& operator=(const RunProgressDialog&) = delete;

    bool Proceed(std::int64_t done, std::int64_t total) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Clock = std::chrono::steady_clock;

    void ShowDialog();

    QWidget* window_;
    Clock::time_point start_;
    Clock::time_point lastEvents_;
    bool eventsProcessed_ = false;
    std::unique_ptr<QProgressDialog> dialog_;  // made once the run has gone on long enough
    bool cancelled_ = false;
};

}  // namespace pidui
