// The error box: every error that ends an event handler is shown to the user
// in a modal message box, or handed to a replacement reporter (widget tests
// record the messages instead of blocking). Handlers run inside ShowErrorsOf
// at their connection, so no exception ever crosses Qt's own frames.
#pragma once

#include <pidcore/pidcore.h>

#include <QApplication>
#include <QString>

#include <exception>
#include <functional>

namespace pidui {

// The title of the program's message boxes and taskbar entry, from the
// executable's path: the file name, cut at its first full stop, with every
// character after the first in lower case.
QString ApplicationTitle(const QString& executablePath);

// What the error box shows for the error (see pidtext::ErrorText).
QString ErrorBoxText(std::exception_ptr error);

// Receives the title and the final text (full stop already applied).
using ErrorReporter = std::function<void(const QString& title, const QString& text)>;

// The start of the warning printed when an error escapes its handler and
// reaches the event loop.
inline constexpr const char* kEscapedErrorWarning = "An error escaped its handler:";

class TApplication final : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);

    // The last resort for an error that a handler let out: shows it with a
    // warning; the event counts as not handled.
    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the error in the error box (or hands it to the installed reporter).
    void ShowError(std::exception_ptr error);

    // Replaces the message box; an empty function restores it.
    void SetReporter(ErrorReporter reporter);

    QString Title() const { return title_; }

    // The running application object, or nullptr when it is not a TApplication.
    static TApplication* Instance();

private:
    QString title_;
    ErrorReporter reporter_;
};

// Shows the error through the running TApplication's error box, or in a plain
// message box when the application is of another class.
void ReportError(std::exception_ptr error);

// Runs the action; an exception leaving it goes to the error box, exactly as
// one leaving an event handler does, except a run the user cancelled, which
// ends quietly. Every handler runs inside it, at its connection.
template <class Action>
void ShowErrorsOf(Action&& action) {
    try {
        action();
    } catch (const pidcore::ERunCancelled&) {
        // The user stopped the run: nothing went wrong, nothing to show.
    } catch (...) {
        ReportError(std::current_exception());
    }
}

}  // namespace pidui
