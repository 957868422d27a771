// The progress of work in the window that may take long (an export, the
// metrics of a long run): a modal dialog over the window, shown once the work
// has gone on for half a second, with the amount done and Cancel. While
// shown it holds back the window's input, so what the work reads stays as it
// is.
#pragma once

#include <QProgressDialog>
#include <QString>
#include <QWidget>

#include <cstddef>

namespace pidui {

class WorkProgress {
public:
    // label: the text, with %1 for the amount done and %2 for the whole.
    WorkProgress(QWidget* window, QString label);

    // Tells how far the work has got; may process events.
    void Show(std::size_t done, std::size_t total);
    // Throws pidcore::ERunCancelled once Cancel (or Esc) was pressed.
    void StopIfCancelled() const;

private:
    QProgressDialog dialog_;
    QString label_;
    bool sized_ = false;
};

}  // namespace pidui
