#include "panel_scroll.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>

namespace pidui {

PanelScroll::PanelScroll(QWidget* panel, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The panel fills the area's height where the window is higher than it.
    setWidgetResizable(true);
    setBackgroundRole(QPalette::Button);
    setWidget(panel);
    verticalScrollBar()->installEventFilter(this);
    FitWidth();
    // A control of the panel that takes the focus (Tab from the chart to OK)
    // comes into view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != nullptr && widget()->isAncestorOf(now)) ensureWidgetVisible(now);
    });
}

bool PanelScroll::eventFilter(QObject* watched, QEvent* event) {
    if (watched == verticalScrollBar() && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) FitWidth();
    return QScrollArea::eventFilter(watched, event);
}

void PanelScroll::FitWidth() {
    const QScrollBar* bar = verticalScrollBar();
    setFixedWidth(widget()->minimumWidth() + (bar->isVisibleTo(this) ? bar->sizeHint().width() : 0));
}

}  // namespace pidui
