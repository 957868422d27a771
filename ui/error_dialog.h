// The error box itself: the stop icon, the message and one OK button, never
// larger than the screen's free area. A message too long for it scrolls, so
// every character stays readable and OK stays on screen.
#pragma once

#include <QDialog>
#include <QString>

class QDialogButtonBox;
class QTextEdit;

namespace pidui {

class ErrorDialog final : public QDialog {
    Q_OBJECT
public:
    // No parent: the box belongs to the application and blocks every window.
    ErrorDialog(const QString& title, const QString& text);

    QString Text() const;
    QDialogButtonBox* Buttons() const { return buttons_; }
    QTextEdit* TextView() const { return text_; }

private:
    void FitTo(const QRect& available);

    QTextEdit* text_;
    QDialogButtonBox* buttons_;
};

}  // namespace pidui
