#include <pidui/chart.h>

#include "readout_popup.h"

#include <pidplot/auto_range.h>
#include <pidplot/bitmap_file.h>
#include <pidplot/chart_image.h>
#include <pidplot/chart_render.h>
#include <pidplot/png_file.h>
#include <pidplot/readout_text.h>
#include <pidplot/value_readout.h>

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace pidui {
namespace {

// A rubber band must span more than this many pixels both ways to count; a
// right-click may move this far either way and still be one.
constexpr int kDragThreshold = 16;

// How the readout marks the reference's values.
const char* const kReferenceMark = " (reference)";

// Presses on the axis lines and their ticks also start a zoom.
QRect ZoomArea(const QRect& plot) {
    const int axisRoom = 2 + pidplot::kAxisTick;
    return plot.adjusted(-axisRoom, 0, 0, axisRoom);
}

}  // namespace

TChart::TChart(QWidget* parent) : TChart(parent, pidseries::MemoryBudget::SystemBudget()) {}

TChart::TChart(QWidget* parent, std::size_t budgetBytes) : QWidget(parent), budget_(budgetBytes) {
    // Every pixel is painted from the cached image.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves without a button pressed drive the readout.
    setMouseTracking(true);
    // Focused by a click, for Ctrl+C; the Tab order keeps to the boxes.
    setFocusPolicy(Qt::ClickFocus);
    // Both right-button events come here whatever the platform's habit: a
    // right drag pans, and only a right-click asks for the menu.
    setContextMenuPolicy(Qt::PreventContextMenu);
}

TChart::~TChart() = default;

pidplot::TLineSeries* TChart::AddSeries(QColor color) {
    series_.push_back(std::make_unique<pidplot::TLineSeries>(color, &budget_));
    series_.back()->SetOnChange([this] { Invalidate(); });
    Invalidate();
    return series_.back().get();
}

void TChart::SetLocale(const QLocale& locale) {
    locale_ = locale;
    Invalidate();
}

void TChart::Invalidate() {
    cacheStale_ = true;
    hoverLayout_.reset();
    // What it read has changed; the next move reads anew.
    HideReadout();
    update();
}

template <class Work>
void TChart::Guarded(Work&& work) {
    try {
        work();
    } catch (...) {
        drag_ = Drag::None;
        HideReadout();
        update();
        emit Failed(std::current_exception());
    }
}

QSize TChart::DeviceSize() const { return (QSizeF(size()) * devicePixelRatioF()).toSize(); }

QPointF TChart::ToDevice(QPoint at) const { return QPointF(at) * devicePixelRatioF(); }

QImage TChart::NewImage(QSize imageSize) const {
    // Text gets the size it has on this screen, in its device pixels.
    return pidplot::NewChartImage(imageSize, logicalDpiX(), logicalDpiY(), devicePixelRatioF());
}

std::vector<const pidplot::TLineSeries*> TChart::SeriesList() const {
    std::vector<const pidplot::TLineSeries*> list;
    for (const auto& s : series_) list.push_back(s.get());
    return list;
}

std::vector<const pidplot::TLineSeries*> TChart::ReferenceList() const {
    std::vector<const pidplot::TLineSeries*> list;
    for (const auto& s : reference_) list.push_back(s.get());
    return list;
}

std::vector<const pidplot::TLineSeries*> TChart::AllSeries() const {
    std::vector<const pidplot::TLineSeries*> list = SeriesList();
    for (const auto& s : reference_) list.push_back(s.get());
    return list;
}

bool TChart::HasPoints() const {
    return std::any_of(series_.begin(), series_.end(), [](const auto& s) { return s->Count() > 0; });
}

pidplot::ValueRange TChart::DataRangeX() const { return pidplot::DataRangeX(AllSeries()); }

pidplot::ValueRange TChart::DataRangeY() const { return pidplot::DataRangeY(AllSeries()); }

pidplot::ChartScene TChart::Scene() const {
    pidplot::ChartScene scene;
    scene.series = SeriesList();
    scene.reference = ReferenceList();
    scene.x = ShownX();
    scene.y = ShownY();
    scene.locale = locale_;
    scene.legend = legendShown_;
    scene.xTitle = xTitle_;
    return scene;
}

void TChart::ResetZoom() {
    xFixed_.reset();
    yFixed_.reset();
    Invalidate();
}

void TChart::SetLegendShown(bool shown) {
    legendShown_ = shown;
    Invalidate();
}

void TChart::KeepReference() {
    reference_.clear();
    for (const auto& s : series_)
        if (s->Count() > 0)
            reference_.push_back(std::make_unique<pidplot::TLineSeries>(
                s->Color(), s->Title() + QString::fromUtf8(kReferenceMark), s->SharePoints()));
    Invalidate();
}

void TChart::ClearReference() {
    reference_.clear();
    Invalidate();
}

QImage TChart::Render() const {
    QImage image = NewImage(DeviceSize());
    pidplot::RenderChart(image, Scene());
    return image;
}

pidplot::ChartLayout TChart::Layout() const {
    // Text measured on an image of the same resolution as the drawing.
    const QImage probe = NewImage(QSize(1, 1));
    return pidplot::LayoutFor(DeviceSize(), &probe, Scene());
}

void TChart::CopyToClipboard() const { QGuiApplication::clipboard()->setImage(Render()); }

void TChart::SaveToBitmapFile(const std::string& fileName) {
    pidplot::SaveBitmapFile(fileName, Render(), screen(), pidstorage::kWindowExport);
}

void TChart::SaveToPngFile(const std::string& fileName) const {
    pidplot::SavePngFile(fileName, Render(), pidstorage::kWindowExport);
}

void TChart::paintEvent(QPaintEvent*) {
    const QSize deviceSize = DeviceSize();
    if (cacheStale_ || cache_.size() != deviceSize) {
        // A drawing that cannot get its memory leaves the last frame on
        // screen and is tried again at the next change. It never reports:
        // an error box over the chart would ask for this repaint again.
        try {
            cache_ = Render();
            // Drawn one to one onto the screen's own pixels.
            cache_.setDevicePixelRatio(devicePixelRatioF());
            cacheStale_ = false;
        } catch (...) {}
    }
    QPainter painter(this);
    if (cache_.size() != deviceSize) painter.fillRect(rect(), Qt::white);
    painter.drawImage(0, 0, cache_);
    if (drag_ == Drag::Zoom && dragNow_ != dragStart_) {
        painter.setPen(QPen(Qt::black, 0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(dragStart_, dragNow_).normalized().adjusted(0, 0, -1, -1));
    }
}

void TChart::resizeEvent(QResizeEvent*) { cacheStale_ = true; }

void TChart::BeginZoom(QPoint at) {
    if (!ZoomArea(Layout().plot).contains(ToDevice(at).toPoint())) return;
    drag_ = Drag::Zoom;
    dragStart_ = dragNow_ = at;
}

void TChart::FinishZoom(QPoint at) {
    drag_ = Drag::None;
    const int dx = at.x() - dragStart_.x();
    const int dy = at.y() - dragStart_.y();
    if (std::abs(dx) > kDragThreshold && std::abs(dy) > kDragThreshold) {
        if (dx > 0 && dy > 0) {
            const pidplot::ChartLayout layout = Layout();
            // At the finest ranges neighbouring pixels may hold one and the
            // same double; the zoom then keeps one unit in the last place.
            const QPointF start = ToDevice(dragStart_), end = ToDevice(at);
            xFixed_ = pidplot::NonEmptyRange(layout.x.map.ValueAt(start.x()), layout.x.map.ValueAt(end.x()));
            yFixed_ = pidplot::NonEmptyRange(layout.y.map.ValueAt(end.y()), layout.y.map.ValueAt(start.y()));
        } else {
            xFixed_.reset();
            yFixed_.reset();
        }
        Invalidate();
    }
    update();
}

// The values under the pointer move with it; an axis whose range is empty has
// nothing to move. The range keeps its width and stops at the edge of the
// finite doubles.
void TChart::PanTo(QPoint at) {
    const pidplot::ChartLayout layout = Layout();
    const QPointF delta = ToDevice(at) - ToDevice(dragNow_);
    dragNow_ = at;
    if (!layout.plot.contains(ToDevice(at).toPoint()) || delta.isNull()) return;
    const auto shifted = [](const pidplot::AxisMap& map, long double pixels) {
        long double low = map.ValueAtExact(map.from - pixels);
        long double high = map.ValueAtExact(map.to - pixels);
        if (low < -DBL_MAX) {
            high += -DBL_MAX - low;
            low = -DBL_MAX;
        }
        if (high > DBL_MAX) {
            low -= high - DBL_MAX;
            high = DBL_MAX;
        }
        return pidplot::NonEmptyRange(pidplot::ToFiniteDouble(low), pidplot::ToFiniteDouble(high));
    };
    xFixed_ = shifted(layout.x.map, delta.x());
    yFixed_ = shifted(layout.y.map, delta.y());
    Invalidate();
}

ReadoutPopup& TChart::Popup() {
    if (readout_ == nullptr) readout_ = new ReadoutPopup(this);
    return *readout_;
}

void TChart::HideReadout() {
    if (readout_ != nullptr) readout_->hide();
}

const pidplot::ChartLayout& TChart::HoverLayout() {
    const QSize deviceSize = DeviceSize();
    if (!hoverLayout_ || hoverLayoutSize_ != deviceSize) {
        hoverLayout_ = Layout();
        hoverLayoutSize_ = deviceSize;
    }
    return *hoverLayout_;
}

void TChart::ShowReadout(QPointF at, QPoint globalAt) {
    const pidplot::ChartLayout& layout = HoverLayout();
    const QPointF device = at * devicePixelRatioF();
    std::optional<pidplot::Readout> readout;
    if (layout.plot.contains(device.toPoint())) {
        const pidplot::AxisMap& map = layout.x.map;
        const long double halfPixel = std::abs(map.ValueAtExact(device.x() + 0.5L) - map.ValueAtExact(device.x()));
        readout = pidplot::ReadoutAt(AllSeries(), map.ValueAt(device.x()), static_cast<double>(halfPixel));
    }
    if (readout)
        Popup().ShowAt(pidplot::ReadoutHtml(*readout, xTitle_, locale_), globalAt, ReadoutRoom(globalAt));
    else
        HideReadout();
}

// The readout stays over the chart, so that it never hides the panel beside
// it, and on the screen.
QRect TChart::ReadoutRoom(QPoint globalAt) const {
    QRect room(mapToGlobal(QPoint(0, 0)), size());
    const QScreen* shownOn = QGuiApplication::screenAt(globalAt);
    if (shownOn == nullptr) shownOn = screen();
    if (shownOn != nullptr) {
        const QRect visible = room & shownOn->availableGeometry();
        if (!visible.isEmpty()) room = visible;
    }
    return room;
}

Qt::MouseButton TChart::DragButton() const {
    switch (drag_) {
        case Drag::Zoom:
            return Qt::LeftButton;
        case Drag::Pan:
        case Drag::RightClick:
            return Qt::RightButton;
        case Drag::None:
            break;
    }
    return Qt::NoButton;
}

void TChart::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    HideReadout();
    Guarded([&] {
        if (drag_ != Drag::None) {
            if (event->button() != DragButton()) return;
            // Pressed again without a release: that went to a window that
            // opened meanwhile (an error box), and the drag it began is over.
            drag_ = Drag::None;
        }
        if (event->button() == Qt::LeftButton) {
            BeginZoom(at);
        } else if (event->button() == Qt::RightButton) {
            drag_ = Drag::RightClick;
            dragStart_ = dragNow_ = at;
            pressedInPlot_ = Layout().plot.contains(ToDevice(at).toPoint());
        }
    });
    event->accept();
}

void TChart::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    Guarded([&] {
        if (drag_ != Drag::None && !(event->buttons() & DragButton())) {
            // Its button came up where the chart could not see it (in an
            // error box that opened meanwhile): the drag ends without effect.
            drag_ = Drag::None;
            update();
        }
        if (drag_ == Drag::RightClick) {
            const QPoint moved = at - dragStart_;
            if (std::abs(moved.x()) > kDragThreshold || std::abs(moved.y()) > kDragThreshold)
                // The plot catches up with the pointer from where it was pressed.
                drag_ = pressedInPlot_ ? Drag::Pan : Drag::None;
        }
        if (drag_ == Drag::Zoom) {
            dragNow_ = at;
            update();
        } else if (drag_ == Drag::Pan) {
            PanTo(at);
        } else if (drag_ == Drag::None) {
            ShowReadout(event->position(), event->globalPosition().toPoint());
        }
    });
    event->accept();
}

void TChart::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    Guarded([&] {
        if (drag_ == Drag::Zoom && event->button() == Qt::LeftButton) {
            FinishZoom(at);
        } else if (drag_ == Drag::RightClick && event->button() == Qt::RightButton) {
            drag_ = Drag::None;
            emit MenuRequested(event->globalPosition().toPoint());
            return;
        } else if (drag_ == Drag::Pan && event->button() == Qt::RightButton) {
            drag_ = Drag::None;
        }
        if (drag_ == Drag::None) ShowReadout(event->position(), event->globalPosition().toPoint());
    });
    event->accept();
}

// The second press of a double-click: first the export, then it starts a
// zoom like any press.
void TChart::mouseDoubleClickEvent(QMouseEvent* event) {
    emit DblClick();
    mousePressEvent(event);
}

void TChart::wheelEvent(QWheelEvent* event) { event->accept(); }

void TChart::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Menu || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        HideReadout();
        Guarded([this] { emit MenuRequested(KeyMenuPlace()); });
    } else if (event->matches(QKeySequence::Copy)) {
        Guarded([this] { CopyToClipboard(); });
    } else {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

QPoint TChart::KeyMenuPlace() const {
    if (underMouse()) return QCursor::pos();
    const QPointF centre = QPointF(Layout().plot.center()) / devicePixelRatioF();
    return mapToGlobal(centre.toPoint());
}

void TChart::leaveEvent(QEvent* event) {
    HideReadout();
    QWidget::leaveEvent(event);
}

void TChart::hideEvent(QHideEvent* event) {
    HideReadout();
    QWidget::hideEvent(event);
}

// Another window in front: the pointer may still rest here, but the readout
// would stand over that window.
void TChart::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) HideReadout();
    QWidget::changeEvent(event);
}

}  // namespace pidui
