#include "run_progress_dialog.h"

#include <pidtextqt/grouped_numbers.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLocale>
#include <QString>
#include <QWindow>

namespace pidui {
namespace {

constexpr std::chrono::milliseconds kShowAfter{500};
constexpr std::chrono::milliseconds kEventInterval{50};
// The bar's range; a step count may not fit an int.
constexpr int kBarSteps = 1000;

// What a user does to a window, as opposed to what it does itself (paint,
// resize, timers), which goes on during a run.
bool IsInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::InputMethod:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::Close:
            return true;
        default:
            return false;
    }
}

}  // namespace

RunProgressDialog::RunProgressDialog(QWidget* window)
    : window_(window->window()), start_(Clock::now()), lastEvents_(start_) {
    QCoreApplication::instance()->installEventFilter(this);
}

RunProgressDialog::~RunProgressDialog() {
    dialog_.reset();
    // Input that came in since the last look is dropped too rather than
    // delivered once the run is over, where a click on OK would run again.
    if (eventsProcessed_) QCoreApplication::processEvents();
    QCoreApplication::instance()->removeEventFilter(this);
}

bool RunProgressDialog::Proceed(std::int64_t done, std::int64_t total) {
    // Most reports end here: a look at the clock is all they cost.
    const Clock::time_point now = Clock::now();
    if (now - lastEvents_ < kEventInterval) return !cancelled_;
    lastEvents_ = now;
    if (!dialog_ && now - start_ >= kShowAfter) ShowDialog();
    if (dialog_) {
        const QLocale locale = pidtextqt::Grouped(QLocale());
        dialog_->setLabelText(QStringLiteral("Step %1 of %2")
                                  .arg(locale.toString(qlonglong{done}), locale.toString(qlonglong{total})));
        dialog_->setValue(total > 0 ? static_cast<int>(done * kBarSteps / total) : 0);
    }
    QCoreApplication::processEvents();
    eventsProcessed_ = true;
    return !cancelled_;
}

void RunProgressDialog::ShowDialog() {
    dialog_ = std::make_unique<QProgressDialog>(QString(), QStringLiteral("Cancel"), 0, kBarSteps, window_);
    dialog_->setWindowTitle(QCoreApplication::applicationName());
    dialog_->setWindowModality(Qt::ApplicationModal);
    // It stays up at 100 % until the run is over; only this object closes it.
    dialog_->setAutoReset(false);
    dialog_->setAutoClose(false);
    // Cancel, Esc and the title bar's close button; a dialog closed some other
    // way would leave the run going with nothing to stop it.
    connect(dialog_.get(), &QProgressDialog::canceled, this, [this] { cancelled_ = true; });
    connect(dialog_.get(), &QDialog::rejected, this, [this] { cancelled_ = true; });
    dialog_->show();
}

bool RunProgressDialog::eventFilter(QObject* watched, QEvent* event) {
    if (!IsInput(event->type())) return false;
    const bool inWindow = watched->isWidgetType() ? static_cast<QWidget*>(watched)->window() == window_
                                                  : watched == window_->windowHandle();
    if (!inWindow) return false;
    event->ignore();  // a close refused: the window stays open
    return true;
}

}  // namespace pidui
