#include "figure_view.h"

#include <pidplot/chart_image.h>

#include <QPainter>

namespace pidui {

FigureView::FigureView(std::function<void(QImage&)> draw, QWidget* parent) : QWidget(parent), draw_(std::move(draw)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void FigureView::Changed() {
    stale_ = true;
    update();
}

QImage FigureView::Render() const {
    QImage image = pidplot::NewChartImage((QSizeF(size()) * devicePixelRatioF()).toSize(), logicalDpiX(), logicalDpiY(),
                                          devicePixelRatioF());
    draw_(image);
    return image;
}

void FigureView::paintEvent(QPaintEvent*) {
    const QSize deviceSize = (QSizeF(size()) * devicePixelRatioF()).toSize();
    if (stale_ || cache_.size() != deviceSize) {
        // As the chart: a drawing that fails leaves the last frame and is
        // tried again at the next change; an error box over it would ask for
        // this repaint again.
        try {
            cache_ = Render();
            cache_.setDevicePixelRatio(devicePixelRatioF());
            stale_ = false;
        } catch (...) {}
    }
    QPainter painter(this);
    if (cache_.size() != deviceSize) painter.fillRect(rect(), Qt::white);
    painter.drawImage(0, 0, cache_);
}

void FigureView::resizeEvent(QResizeEvent*) { stale_ = true; }

}  // namespace pidui
