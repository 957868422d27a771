#include "chart_copy_keys.h"

#include <pidui/error_box.h>

#include <QKeyEvent>
#include <QPlainTextEdit>

namespace pidui {

ChartCopyKeys::ChartCopyKeys(TChart* chart, QWidget* window) : QObject(window), chart_(chart) {
    // A text box takes Ctrl+C even with nothing selected, so it is asked
    // first; any other widget lets the key on to the window.
    for (QPlainTextEdit* box : window->findChildren<QPlainTextEdit*>()) box->installEventFilter(this);
    window->installEventFilter(this);
}

bool ChartCopyKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) return false;
    if (!chart_->underMouse()) return false;
    if (const auto* box = qobject_cast<const QPlainTextEdit*>(watched); box && box->textCursor().hasSelection())
        return false;
    ShowErrorsOf([this] { chart_->CopyToClipboard(); });
    return true;
}

}  // namespace pidui
