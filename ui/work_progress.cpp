#include "work_progress.h"

#include "window_placement.h"

#include <pidcore/pidcore.h>
#include <pidtextqt/grouped_numbers.h>

#include <QCoreApplication>
#include <QLocale>

namespace pidui {
namespace {

constexpr int kShowAfterMs = 500;
// The bar's range; an amount may not fit an int.
constexpr int kBarSteps = 1000;

}  // namespace

WorkProgress::WorkProgress(QWidget* window, QString label)
    : dialog_(QString(), QStringLiteral("Cancel"), 0, kBarSteps, window), label_(std::move(label)) {
    dialog_.setWindowTitle(QCoreApplication::applicationName());
    dialog_.setWindowModality(Qt::ApplicationModal);
    dialog_.setMinimumDuration(kShowAfterMs);
    dialog_.setAutoReset(false);
    dialog_.setAutoClose(false);
    dialog_.setValue(0);  // starts the clock
}

void WorkProgress::Show(std::size_t done, std::size_t total) {
    const QLocale locale = pidtextqt::Grouped(QLocale());
    const auto text = [&](std::size_t amount) {
        return label_.arg(locale.toString(qulonglong{amount}), locale.toString(qulonglong{total}));
    };
    // Sized for the longest text first, so that it never widens after.
    if (!sized_) {
        dialog_.setLabelText(text(total));
        dialog_.setFixedSize(dialog_.sizeHint());
        CentreOver(dialog_, *dialog_.parentWidget());
        sized_ = true;
    }
    dialog_.setLabelText(text(done));
    dialog_.setValue(total > 0 ? static_cast<int>(done * kBarSteps / total) : kBarSteps);
}

void WorkProgress::StopIfCancelled() const {
    if (dialog_.wasCanceled()) throw pidcore::ERunCancelled();
}

}  // namespace pidui
