// A value box: a text box that never holds more than a parameter file can
// load back. Typing, pasting or dropping text that would overfill it is
// refused whole, with a beep; nothing is ever cut.
#pragma once

#include <QPlainTextEdit>

namespace pidui {

class TValueMemo final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TValueMemo(QWidget* parent = nullptr);

    // Whether replacing the selection of at with insertion leaves a text
    // that fits.
    bool Takes(const QString& insertion, const QTextCursor& at) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool TakesOrRefuses(const QString& insertion, const QTextCursor& at) const;
};

}  // namespace pidui
