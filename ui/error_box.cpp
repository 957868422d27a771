#include "error_box.h"

#include <QFileInfo>
#include <QMessageBox>

#include <new>

QString WithFinalFullStop(const QString& message) {
    if (!message.isEmpty() && message.back().unicode() > u'.') return message + u'.';
    return message;
}

QString ApplicationTitle(const QString& executablePath) {
    QString name = QFileInfo(executablePath).fileName();
    if (const qsizetype stop = name.indexOf(u'.'); stop >= 0) name.truncate(stop);
    if (name.isEmpty()) return name;
    // The first character may be a surrogate pair: keep both halves as they are.
    const qsizetype first = name.front().isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(first) + name.mid(first).toLower();
}

QString ExceptionMessage(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Out of memory");
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("An unknown error occurred");
    }
}

namespace {

void ShowMessageBox(const QString& title, const QString& text) {
    // No parent: the box belongs to the application and blocks every window.
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

}  // namespace

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv), title_(ApplicationTitle(QApplication::applicationFilePath())) {
    // The X11 class name, which taskbars group and label by; unlike a display
    // name it leaves the window captions alone.
    setApplicationName(title_);
}

TApplication* TApplication::Instance() {
    return qobject_cast<TApplication*>(QCoreApplication::instance());
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowError(std::current_exception());
        return false;
    }
}

void TApplication::ShowError(std::exception_ptr error) {
    const QString text = WithFinalFullStop(ExceptionMessage(error));
    if (reporter_)
        reporter_(title_, text);
    else
        ShowMessageBox(title_, text);
}

void TApplication::SetReporter(TErrorReporter reporter) { reporter_ = std::move(reporter); }

void ReportError(std::exception_ptr error) {
    if (TApplication* app = TApplication::Instance()) {
        app->ShowError(error);
        return;
    }
    ShowMessageBox(ApplicationTitle(QCoreApplication::applicationFilePath()),
                   WithFinalFullStop(ExceptionMessage(error)));
}
