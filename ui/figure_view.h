// A widget that shows a drawing of the plot library at its size in the
// screen's own pixels, drawn anew when its size or its drawing changes. The
// GUI thread's alone.
#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

namespace pidui {

class FigureView final : public QWidget {
    Q_OBJECT
public:
    // draw paints the whole image it is given (made by NewChartImage for
    // this widget's screen); it may throw.
    FigureView(std::function<void(QImage&)> draw, QWidget* parent);

    // The drawing changed: drawn again at the next repaint.
    void Changed();

    // What the widget shows, drawn anew at its size in device pixels. Throws
    // pidtext::EOutOfResources, or what draw throws.
    QImage Render() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::function<void(QImage&)> draw_;
    QImage cache_;
    bool stale_ = true;
};

}  // namespace pidui
