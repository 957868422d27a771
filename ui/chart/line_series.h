// One line series of the chart: an ordered list of (X, Y) points.
#pragma once

#include <pidcore/pidcore.h>

#include <QColor>

#include <cstddef>
#include <functional>
#include <vector>

class TLineSeries final : public pidcore::TSeriesSink {
public:
    explicit TLineSeries(QColor color);

    // Removes all points; the chart keeps any zoom or pan.
    void Clear() override;
    // Appends the points in order (each as AddXY would place it).
    void Add(std::span<const pidcore::TPoint> points) override;
    // Adds one point after the last point whose X is less than or equal to x.
    void AddXY(double x, double y);

    std::size_t Count() const { return xs_.size(); }
    double X(std::size_t i) const { return xs_[i]; }
    double Y(std::size_t i) const { return ys_[i]; }
    QColor Color() const { return color_; }

    // Called after every change, so the owning chart can schedule a repaint.
    void SetOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

private:
    void Changed();

    QColor color_;
    std::vector<double> xs_;
    std::vector<double> ys_;
    std::function<void()> onChange_;
};
