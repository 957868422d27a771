// Where the program's windows go on the screen. All rectangles are outer
// frames (decorations included) in the screen's logical pixels.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace pidui {

// The main window's frame: the designed frame itself where it lies wholly
// within available; otherwise moved in, and where it is still larger than
// available, available's size. Never smaller than minimum, which wins over
// available (the window then starts at available's top left).
QRect FittedFrame(const QRect& designed, const QSize& minimum, const QRect& available);

// The top left of a frame of size centred over the frame over, moved in as far
// as it fits into available.
QPoint CentredFrame(const QRect& over, const QSize& size, const QRect& available);

// Moves dialog, at its present size, centred over window on window's screen.
// Placed by us rather than by the window manager, which under some managers
// puts a dialog at the screen's corner now and then.
void CentreOver(QWidget& dialog, const QWidget& window);

}  // namespace pidui
