#include "run_progress_dialog.h"

#include "window_placement.h"

#include <pidtextqt/grouped_numbers.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QString>
#include <QWindow>

#include <algorithm>
#include <limits>
#include <utility>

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
            return true;
        default:
            return false;
    }
}

QString StepText(const QLocale& locale, std::int64_t step, std::int64_t limit) {
    const QLocale grouped = pidtextqt::Grouped(locale);
    return QStringLiteral("Step %1 of %2").arg(grouped.toString(qlonglong{step}), grouped.toString(qlonglong{limit}));
}

// The widest text StepText gives for a step of a run to limit: as many
// digits as limit has, each the locale's widest.
QString WidestStepText(const QLocale& locale, std::int64_t limit, const QFontMetrics& metrics) {
    int widest = 1;
    for (int d = 2; d <= 9; ++d)
        if (metrics.horizontalAdvance(locale.toString(d)) > metrics.horizontalAdvance(locale.toString(widest)))
            widest = d;
    std::int64_t number = 0;
    for (std::int64_t rest = std::max<std::int64_t>(limit, 1); rest > 0; rest /= 10) number = number * 10 + widest;
    return StepText(locale, number, number);
}

}  // namespace

RunProgressDialog::RunProgressDialog(QWidget* window, QString normalCaption, QString scaledCaption)
    : window_(window->window()),
      normalCaption_(std::move(normalCaption)),
      scaledCaption_(std::move(scaledCaption)),
      start_(Clock::now()),
      lastEvents_(start_) {
    QCoreApplication::instance()->installEventFilter(this);
}

RunProgressDialog::~RunProgressDialog() {
    dialog_.reset();
    // Input that came in since the last look is dropped too rather than
    // delivered once the run is over, where a click on OK would run again.
    if (eventsProcessed_) QCoreApplication::processEvents();
    QCoreApplication::instance()->removeEventFilter(this);
    // Closed once the handler that ran this has returned.
    if (closeAsked_) QMetaObject::invokeMethod(window_, &QWidget::close, Qt::QueuedConnection);
}

bool RunProgressDialog::Proceed(pidcore::Controller controller, std::int64_t done, std::int64_t total) {
    controller_ = controller;
    done_ = done;
    total_ = total;
    ProcessEvents();
    return !cancelled_;
}

void RunProgressDialog::KeepAnswering() { ProcessEvents(); }

void RunProgressDialog::ProcessEvents() {
    // Most reports end here: a look at the clock is all they cost.
    const Clock::time_point now = Clock::now();
    if (now - lastEvents_ < kEventInterval) return;
    lastEvents_ = now;
    const auto work = [this, now] {
        if (!dialog_ && now - start_ >= kShowAfter) ShowDialog();
        if (dialog_) Show();
        QCoreApplication::processEvents();
    };
    if (guard_)
        guard_(work);
    else
        work();
    eventsProcessed_ = true;
}

QString RunProgressDialog::Caption(pidcore::Controller controller) const {
    return controller == pidcore::Controller::Normal ? normalCaption_ : scaledCaption_;
}

void RunProgressDialog::Show() {
    // A report comes after a slice of at least one step: done steps end at
    // step done - 1, and a run's steps go from 0 to Limit = total - 1. Before
    // the first report there is no step to show.
    const QString steps = total_ > 0 ? StepText(QLocale(), done_ - 1, total_ - 1) : QString();
    dialog_->setLabelText(Caption(controller_) + u'\n' + steps);
    dialog_->setValue(total_ > 0 ? static_cast<int>(done_ * kBarSteps / total_) : 0);
}

void RunProgressDialog::ShowDialog() {
    dialog_ = std::make_unique<QProgressDialog>(QString(), QStringLiteral("Cancel"), 0, kBarSteps, window_);
    dialog_->setWindowTitle(QCoreApplication::applicationName());
    // Not modal: Qt drops a close request to a window that a modal dialog
    // blocks, and the window's close button must stop the run. The event
    // filter keeps the window's input away instead.
    // It stays up at 100 % until the run is over; only this object closes it.
    dialog_->setAutoReset(false);
    dialog_->setAutoClose(false);
    // Cancel, Esc and the title bar's close button; a dialog closed some other
    // way would leave the run going with nothing to stop it.
    connect(dialog_.get(), &QProgressDialog::canceled, this, [this] { cancelled_ = true; });
    connect(dialog_.get(), &QDialog::rejected, this, [this] { cancelled_ = true; });

    // Sized once for the widest text this run can show, so that it never
    // grows while it is up: Cancel stays where it is, and a window resized
    // while a window manager is still placing it may land anywhere.
    auto* label = new QLabel;
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    dialog_->setLabel(label);
    // Before the first report the Limit is not known yet: the widest there is.
    const std::int64_t limit = total_ > 0 ? total_ - 1 : std::numeric_limits<std::int32_t>::max();
    const QString widest = WidestStepText(QLocale(), limit, label->fontMetrics());
    const QString longer =
        label->fontMetrics().horizontalAdvance(normalCaption_) >= label->fontMetrics().horizontalAdvance(scaledCaption_)
            ? normalCaption_
            : scaledCaption_;
    dialog_->setLabelText(longer + u'\n' + widest);
    dialog_->setFixedSize(dialog_->sizeHint());

    CentreOver(*dialog_, *window_);
    dialog_->show();
}

bool RunProgressDialog::eventFilter(QObject* watched, QEvent* event) {
    const bool close = event->type() == QEvent::Close;
    if (!close && !IsInput(event->type())) return false;
    const bool inWindow = watched->isWidgetType() ? static_cast<QWidget*>(watched)->window() == window_
                                                  : watched == window_->windowHandle();
    if (!inWindow) return false;
    // A press on the window brings the dialog back to the front and gives it
    // the keyboard (Esc), as a modal dialog would.
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress;
    if (press && dialog_ && dialog_->isVisible()) {
        dialog_->raise();
        dialog_->activateWindow();
    }
    if (close) {
        // The run stops as with Cancel; the window stays open until it has.
        cancelled_ = true;
        closeAsked_ = true;
        event->ignore();
    }
    return true;
}

}  // namespace pidui
