// One line series of the chart: an ordered list of (X, Y) points in ascending
// X order, as a run hands them (X = 0, 1, 2, ...).
#pragma once

#include <pidcore/pidcore.h>
#include <pidseries/memory_budget.h>
#include <pidseries/point_store.h>

#include <QColor>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>

namespace pidplot {

class TLineSeries final : public pidcore::SeriesSink {
public:
    // budget, when given, is shared with the other series of the chart and
    // must outlive this series.
    explicit TLineSeries(QColor color, pidseries::MemoryBudget* budget = nullptr);
    // A series showing points that another series shares (see SharePoints).
    TLineSeries(QColor color, QString title, std::shared_ptr<pidseries::PointStore> points);

    // Removes all points; the chart keeps any zoom or pan. Points that are
    // shared are left to those who share them, and the series starts anew.
    void Clear() override;
    // Appends the points, whose X is not below the last point's. When the
    // memory budget is spent, keeps the points that fit and throws
    // pidtext::EOutOfMemory.
    void Add(std::span<const pidcore::Point> points) override;
    // Takes from the memory budget beforehand what count more points need;
    // false when it cannot (what was taken stays with the series).
    bool Reserve(std::size_t count) override;

    std::size_t Count() const { return points_->Count(); }
    double X(std::size_t i) const { return points_->X(i); }
    double Y(std::size_t i) const { return points_->Y(i); }
    QColor Color() const { return color_; }
    // The name the owner gives the series, heading its value in the readout.
    const QString& Title() const { return title_; }
    void SetTitle(const QString& title) { title_ = title; }
    const pidseries::PointStore& Points() const { return *points_; }
    // The points as they are now, for another series to show (a reference
    // kept behind later runs) without a copy: this series lets go of them at
    // its next Clear() instead of emptying them. Every run starts with one.
    std::shared_ptr<pidseries::PointStore> SharePoints() const { return points_; }
    // The points for a writer that changes them itself (the window's storing
    // thread, which empties them first) and then calls Changed(): points
    // shared are left to those who share them first, as Clear() does.
    pidseries::PointStore& PointsToWrite();

    // Called after every change, so the owning chart can schedule a repaint.
    void SetOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }
    // Tells the owner that the points changed.
    void Changed();

private:
    QColor color_;
    QString title_;
    pidseries::MemoryBudget* budget_ = nullptr;
    std::shared_ptr<pidseries::PointStore> points_;
    std::function<void()> onChange_;
};

}  // namespace pidplot
