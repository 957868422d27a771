#include <pidui/error_box.h>

#include "error_dialog.h"

#include <pidtext/error_text.h>

#include <QFileInfo>
#include <QPointer>
#include <QWidget>

namespace pidui {

QString ErrorBoxText(std::exception_ptr error) { return QString::fromUtf8(pidtext::ErrorText(error)); }

QString ApplicationTitle(const QString& executablePath) {
    QString name = QFileInfo(executablePath).fileName();
    if (const qsizetype stop = name.indexOf(u'.'); stop >= 0) name.truncate(stop);
    if (name.isEmpty()) return name;
    // The first character may be a surrogate pair: keep both halves as they are.
    const qsizetype first = name.front().isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(first) + name.mid(first).toLower();
}

namespace {

void ShowMessageBox(const QString& title, const QString& text) {
    // The control that had the focus gets it back, the way it had it: a
    // button reached by the keyboard shows its focus frame again, so the
    // keyboard user can go on where they were.
    QPointer<QWidget> focus = QApplication::focusWidget();
    QPointer<QWidget> window = focus ? focus->window() : nullptr;
    const bool keyboardFocus = window && window->testAttribute(Qt::WA_KeyboardFocusChange);
    ErrorDialog box(title, text);
    box.exec();
    if (focus && window && window->isVisible()) {
        window->activateWindow();
        focus->setFocus(Qt::OtherFocusReason);
        window->setAttribute(Qt::WA_KeyboardFocusChange, keyboardFocus);
        focus->update();
    }
}

}  // namespace

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv), title_(ApplicationTitle(QApplication::applicationFilePath())) {
    // The X11 class name, which taskbars group and label by; unlike a display
    // name it leaves the window captions alone.
    setApplicationName(title_);
}

TApplication* TApplication::Instance() { return qobject_cast<TApplication*>(QCoreApplication::instance()); }

bool TApplication::notify(QObject* receiver, QEvent* event) {
    // Handlers catch their own errors: one that gets here has already
    // unwound through Qt's frames, which are not built to be unwound and
    // leave what they held behind. Still shown, and said loudly, since the
    // handler that let it out is a fault to fix.
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        qWarning("%s '%s'", kEscapedErrorWarning, pidtext::ExceptionMessage(error).c_str());
        ShowError(error);
        return false;
    }
}

void TApplication::ShowError(std::exception_ptr error) {
    const QString text = ErrorBoxText(error);
    if (reporter_)
        reporter_(title_, text);
    else
        ShowMessageBox(title_, text);
}

void TApplication::SetReporter(ErrorReporter reporter) { reporter_ = std::move(reporter); }

void ReportError(std::exception_ptr error) {
    if (TApplication* app = TApplication::Instance()) {
        app->ShowError(error);
        return;
    }
    ShowMessageBox(ApplicationTitle(QCoreApplication::applicationFilePath()), ErrorBoxText(error));
}

}  // namespace pidui
