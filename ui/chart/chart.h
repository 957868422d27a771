// The chart: three line series drawn over a step axis, with zoom, pan and
// export to a bitmap file.
#pragma once

#include "line_series.h"

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class TChart final : public QWidget {
    Q_OBJECT
public:
    explicit TChart(QWidget* parent = nullptr);
    ~TChart() override;

    // The chart owns its series; they are drawn in the order they were added.
    TLineSeries* AddSeries(QColor color);

    // Writes what the chart shows now as an uncompressed BMP file.
    void SaveToBitmapFile(const std::string& fileName);

signals:
    void DblClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    std::vector<std::unique_ptr<TLineSeries>> series_;
};
