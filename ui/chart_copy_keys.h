// Ctrl+C for the chart from anywhere in its window: while the pointer is over
// the chart, it copies the chart, unless the focused text box has a selection,
// which it copies as ever. (The chart, when focused, copies itself.)
#pragma once

#include <pidui/chart.h>

#include <QObject>
#include <QWidget>

namespace pidui {

class ChartCopyKeys final : public QObject {
    Q_OBJECT
public:
    // Watches the window and the text boxes it holds now; a child of the
    // window. An error goes to the error box.
    ChartCopyKeys(TChart* chart, QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TChart* chart_;
};

}  // namespace pidui
