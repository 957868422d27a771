// A small window beside the main one with the step-response metrics of the
// last run, as `pidcompare --batch --metrics` prints them. Not modal; its
// text can be selected and copied.
#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QWidget>

namespace pidui {

class MetricsWindow final : public QWidget {
    Q_OBJECT
public:
    // A window of owner's, closed and deleted with it.
    explicit MetricsWindow(QWidget* owner);

    // Shows text (lines of aligned columns) in a fixed-pitch font, the
    // window sized to it within the screen.
    void SetText(const QString& text);
    QString Text() const { return text_->toPlainText(); }

private:
    QPlainTextEdit* text_;
};

}  // namespace pidui
