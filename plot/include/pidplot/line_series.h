// One line series of the chart: an ordered list of (X, Y) points, kept in
// ascending X order.
#pragma once

#include <pidcore/pidcore.h>
#include <pidseries/memory_budget.h>
#include <pidseries/point_store.h>

#include <QColor>
#include <QString>

#include <cstddef>
#include <functional>

namespace pidplot {

class TLineSeries final : public pidcore::SeriesSink {
public:
    // budget, when given, is shared with the other series of the chart and
    // must outlive this series.
    explicit TLineSeries(QColor color, pidseries::MemoryBudget* budget = nullptr);

    // Removes all points; the chart keeps any zoom or pan.
    void Clear() override;
    // Adds the points in order (each as AddXY would place it). When the memory
    // budget is spent, keeps the points that fit and throws pidtext::EOutOfMemory.
    void Add(std::span<const pidcore::Point> points) override;
    // Takes from the memory budget beforehand what count more points need;
    // false when it cannot (what was taken stays with the series).
    bool Reserve(std::size_t count) override;
    // Adds one point after the last point whose X is less than or equal to x.
    void AddXY(double x, double y);

    std::size_t Count() const { return points_.Count(); }
    double X(std::size_t i) const { return points_.X(i); }
    double Y(std::size_t i) const { return points_.Y(i); }
    QColor Color() const { return color_; }
    // The name the owner gives the series, heading its value in the readout.
    const QString& Title() const { return title_; }
    void SetTitle(const QString& title) { title_ = title; }
    const pidseries::PointStore& Points() const { return points_; }
    // For a writer that changes the points itself (the window's storing
    // thread) and then calls Changed().
    pidseries::PointStore& Points() { return points_; }

    // Called after every change, so the owning chart can schedule a repaint.
    void SetOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }
    // Tells the owner that the points changed.
    void Changed();

private:
    void Place(double x, double y);

    QColor color_;
    QString title_;
    pidseries::PointStore points_;
    std::function<void()> onChange_;
};

}  // namespace pidplot
