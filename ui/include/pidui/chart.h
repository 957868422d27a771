// The chart: line series over a left and a bottom axis, with zoom, pan,
// export to a bitmap or PNG file, a copy to the clipboard, a readout of the
// values under the pointer, a legend and a reference kept from earlier runs.
#pragma once

#include <pidplot/chart_layout.h>
#include <pidplot/chart_render.h>
#include <pidplot/line_series.h>
#include <pidseries/memory_budget.h>

#include <QImage>
#include <QLocale>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pidui {

class ReadoutPopup;

class TChart final : public QWidget {
    Q_OBJECT
public:
    explicit TChart(QWidget* parent = nullptr);
    // budgetBytes: the memory all series together may take.
    TChart(QWidget* parent, std::size_t budgetBytes);
    ~TChart() override;

    // The chart owns its series; they are drawn in the order they were added.
    pidplot::TLineSeries* AddSeries(QColor color);

    // Writes what the chart shows now, at its size in the screen's own
    // pixels and in the screen's colour depth, as an uncompressed BMP file,
    // replacing any file of that name atomically, or, in a folder that takes
    // no new file, not at all (pidstorage::kWindowExport). Throws
    // pidstorage::EFileError or pidtext::EOutOfResources.
    void SaveToBitmapFile(const std::string& fileName);

    // What the screen shows (without a rubber band being dragged), drawn anew
    // in the screen's own pixels: lines one device pixel wide, text at the
    // screen's resolution.
    QImage Render() const;
    // The current plot rectangle and axes, in device pixels.
    pidplot::ChartLayout Layout() const;
    // The chart's size in device pixels.
    QSize DeviceSize() const;
    // False once a zoom or pan has fixed the axes.
    bool AutomaticRanges() const { return !xFixed_; }

    // The separators of the labels and the readout; the user's by default.
    void SetLocale(const QLocale& locale);

    // The name of the X values, heading the readout; none by default.
    void SetXTitle(const QString& title) { xTitle_ = title; }

    // Puts Render() on the clipboard. Throws pidtext::EOutOfResources.
    void CopyToClipboard() const;
    // Writes Render() as a PNG file, replacing any file of that name as
    // SaveToBitmapFile does. Throws pidstorage::EFileError or
    // pidtext::EOutOfResources.
    void SaveToPngFile(const std::string& fileName) const;

    // Back to the automatic ranges, as a left drag to the left or up does.
    void ResetZoom();

    // The legend (the series' titles in their colours) and the X axis's
    // title, on screen and in every image made while shown; hidden at first.
    void SetLegendShown(bool shown);
    bool LegendShown() const { return legendShown_; }

    // The curves drawn now stay behind later runs, lighter and dashed in
    // their colours, until ClearReference(); a reference kept before goes.
    // The readout reads them too, their titles marked. Their points are
    // shared with the series, never copied, and a series lets go of them at
    // its next Clear(): they stay in the chart's memory budget until cleared.
    void KeepReference();
    void ClearReference();
    bool HasReference() const { return !reference_.empty(); }
    // Whether any series has a point.
    bool HasPoints() const;

signals:
    void DblClick();
    // A right-click (the pointer moved no more than 16 pixels either way
    // while the button was down), or Shift+F10 or the Menu key while the
    // chart has the focus: a menu for the chart belongs at the global
    // position at.
    void MenuRequested(QPoint at);
    // A zoom, pan, readout or copy that failed (out of memory); any drag
    // has ended.
    void Failed(std::exception_ptr error);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    pidplot::ChartScene Scene() const;
    std::vector<const pidplot::TLineSeries*> SeriesList() const;
    std::vector<const pidplot::TLineSeries*> ReferenceList() const;
    // The series, then the reference: what the ranges and the readout cover.
    std::vector<const pidplot::TLineSeries*> AllSeries() const;
    QImage NewImage(QSize imageSize) const;
    QPointF ToDevice(QPoint at) const;
    pidplot::ValueRange DataRangeX() const;
    pidplot::ValueRange DataRangeY() const;
    pidplot::ValueRange ShownX() const { return xFixed_ ? *xFixed_ : DataRangeX(); }
    pidplot::ValueRange ShownY() const { return yFixed_ ? *yFixed_ : DataRangeY(); }
    void Invalidate();
    void BeginZoom(QPoint at);
    void FinishZoom(QPoint at);
    void PanTo(QPoint at);
    // Where a menu asked for by a key goes: at the pointer when it is over
    // the chart, else at the middle of the plot.
    QPoint KeyMenuPlace() const;
    // The layout the pointer is read against, made anew only after a change.
    const pidplot::ChartLayout& HoverLayout();
    // The readout for the pointer at (in this widget's coordinates) beside
    // it, or none where the plot shows no point.
    void ShowReadout(QPointF at, QPoint globalAt);
    void HideReadout();
    // Where the readout may stand: the chart's rectangle on its screen, in
    // global coordinates.
    QRect ReadoutRoom(QPoint globalAt) const;
    // The button that drives the drag under way.
    Qt::MouseButton DragButton() const;
    // The readout's window, made when first shown.
    ReadoutPopup& Popup();
    // Runs a mouse handler's work; an error ends the drag and is handed on
    // through Failed() instead of unwinding into the event loop.
    template <class Work>
    void Guarded(Work&& work);

    pidseries::MemoryBudget budget_;  // declared before the series, which use it
    std::vector<std::unique_ptr<pidplot::TLineSeries>> series_;
    // Shares the points of the series as they were when kept.
    std::vector<std::unique_ptr<pidplot::TLineSeries>> reference_;
    bool legendShown_ = false;
    QLocale locale_ = QLocale::system();
    // Ranges fixed by a zoom or pan; empty while ranging automatically.
    std::optional<pidplot::ValueRange> xFixed_;
    std::optional<pidplot::ValueRange> yFixed_;

    // RightClick: the right button is down and the pointer has stayed near
    // where it was pressed; released, it asks for the menu, moved further, it
    // becomes a pan (when pressed inside the plot).
    enum class Drag { None, Zoom, Pan, RightClick };
    Drag drag_ = Drag::None;
    bool pressedInPlot_ = false;
    QPoint dragStart_;
    QPoint dragNow_;

    // The last drawing, reused until something changes (e.g. while a rubber
    // band moves over it), and kept when a new one cannot be made.
    QImage cache_;
    bool cacheStale_ = true;

    // Hovering reads the values under the pointer many times a second, so
    // the layout it maps through is kept with the device size it is for.
    std::optional<pidplot::ChartLayout> hoverLayout_;
    QSize hoverLayoutSize_;
    QString xTitle_;
    // A window of the chart's, deleted with it. Made only when needed: a
    // chart that is never hovered has no window besides its own.
    ReadoutPopup* readout_ = nullptr;
};

}  // namespace pidui
