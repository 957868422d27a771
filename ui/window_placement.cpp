#include "window_placement.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace pidui {
namespace {

// frame moved the least distance that brings it into available; a frame
// larger than available starts at available's top or left edge.
QRect MovedInto(QRect frame, const QRect& available) {
    const auto axis = [](int start, int length, int first, int room) {
        return std::max(first, std::min(start, first + room - length));
    };
    frame.moveTo(axis(frame.x(), frame.width(), available.x(), available.width()),
                 axis(frame.y(), frame.height(), available.y(), available.height()));
    return frame;
}

}  // namespace

QRect FittedFrame(const QRect& designed, const QSize& minimum, const QRect& available) {
    QRect frame(designed.topLeft(), designed.size().expandedTo(minimum));
    if (available.contains(frame)) return frame;
    frame.setSize(frame.size().boundedTo(available.size()).expandedTo(minimum));
    return MovedInto(frame, available);
}

QPoint CentredFrame(const QRect& over, const QSize& size, const QRect& available) {
    QRect frame(QPoint(), size);
    frame.moveCenter(over.center());
    return MovedInto(frame, available).topLeft();
}

void CentreOver(QWidget& dialog, const QWidget& window) {
    // The dialog has no frame yet; the window manager gives it the window's.
    const QWindow* handle = window.windowHandle();
    const QMargins frame = handle != nullptr ? handle->frameMargins() : QMargins();
    dialog.move(
        CentredFrame(window.frameGeometry(), dialog.size().grownBy(frame), window.screen()->availableGeometry()));
}

}  // namespace pidui
