/*
 * Owns the series and schedules a repaint whenever one of them reports a change.
 */
#include "chart.h"

#include <QMouseEvent>
#include <QPainter>

TChart::TChart(QWidget* parent) : QWidget(parent) {}

TChart::~TChart() = default;

TLineSeries* TChart::AddSeries(QColor color) {
    series_.push_back(std::make_unique<TLineSeries>(color));
    series_.back()->SetOnChange([this] { update(); });
    // The pointer stays valid as series_ grows, since the vector moves only the owning pointers.
    return series_.back().get();
}

void TChart::SaveToBitmapFile(const std::string&) {}

void TChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
}

void TChart::mouseDoubleClickEvent(QMouseEvent* event) {
    emit DblClick();
    event->accept();
}
