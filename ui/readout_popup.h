// The small window beside the pointer that shows the chart's readout. A
// window of its own, so that the chart's image (and with it a copy or an
// export) never holds it; it takes neither input nor focus, so the pointer
// goes on moving over the chart beneath.
#pragma once

#include <QLabel>
#include <QPoint>
#include <QRect>
#include <QString>

namespace pidui {

class ReadoutPopup final : public QLabel {
    Q_OBJECT
public:
    // A window of owner's, deleted with it.
    explicit ReadoutPopup(QWidget* owner);

    // Shows the rich text beside the pointer at the global position at, on
    // the pointer's side that keeps it within room (global coordinates: the
    // chart's part of the screen), or as far in as it goes when neither does.
    void ShowAt(const QString& html, QPoint at, const QRect& room);
};

}  // namespace pidui
