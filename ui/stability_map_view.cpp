#include "stability_map_view.h"

#include <pidplot/stability_map_image.h>
#include <pidtext/series_titles.h>
#include <pidui/error_box.h>

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <chrono>

namespace pidui {
namespace {

// How long one slice of rows goes on before the event loop runs again.
constexpr std::chrono::milliseconds kSlice{15};

}  // namespace

StabilityMapView::StabilityMapView(SaveDialog* dialog, QWidget* parent) : QWidget(parent), dialog_(dialog) {
    loop_ = new QComboBox(this);
    loop_->setObjectName("mapLoop");
    loop_->addItem(QString::fromUtf8(pidtext::kNormalOutputTitle));
    loop_->addItem(QString::fromUtf8(pidtext::kScaledOutputTitle));
    x_ = new QComboBox(this);
    x_->setObjectName("mapX");
    y_ = new QComboBox(this);
    y_->setObjectName("mapY");
    for (QComboBox* values : {x_, y_})
        for (std::size_t line = 0; line < pidplot::kMapLines; ++line)
            values->addItem(QString::fromStdString(pidplot::MapValueName(pidstorage::Box::Memo3, line)));
    x_->setCurrentIndex(xLine_);
    y_->setCurrentIndex(yLine_);
    // On a narrow window the choosers give way (their texts cut short)
    // rather than push the window off the screen.
    for (QComboBox* chooser : {loop_, x_, y_}) {
        chooser->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        chooser->setMinimumContentsLength(6);
    }

    view_ = new FigureView([this](QImage& image) { DrawInto(image); }, this);
    view_->setObjectName("mapView");
    view_->setMinimumSize(160, 120);
    status_ = new QLabel(this);
    status_->setObjectName("mapStatus");
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, kSamples);
    progress_->setValue(0);
    progress_->setMaximumWidth(160);
    progress_->setMinimumWidth(40);
    draw_ = new QPushButton(QStringLiteral("Draw"), this);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    save_ = new QPushButton(QStringLiteral("Save image..."), this);

    auto* choices = new QHBoxLayout;
    choices->addWidget(new QLabel(QStringLiteral("Map of"), this));
    choices->addWidget(loop_, 2);
    choices->addWidget(new QLabel(QStringLiteral("x"), this));
    choices->addWidget(x_, 1);
    choices->addWidget(new QLabel(QStringLiteral("y"), this));
    choices->addWidget(y_, 1);
    auto* work = new QHBoxLayout;
    work->addWidget(status_, 1);
    work->addWidget(progress_);
    work->addWidget(cancel_);
    work->addWidget(draw_);
    work->addWidget(save_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(choices);
    layout->addWidget(view_, 1);
    layout->addLayout(work);

    slices_ = new QTimer(this);
    slices_->setInterval(0);
    connect(slices_, &QTimer::timeout, this, [this] {
        ShowErrorsOf([this] {
            try {
                Slice();
            } catch (...) {
                Cancel();
                throw;
            }
        });
    });
    connect(loop_, &QComboBox::currentIndexChanged, this, [this] { ShowErrorsOf([this] { ChooseLoop(); }); });
    connect(x_, &QComboBox::currentIndexChanged, this,
            [this] { ShowErrorsOf([this] { ChooseValue(x_, y_, xLine_, yLine_); }); });
    connect(y_, &QComboBox::currentIndexChanged, this,
            [this] { ShowErrorsOf([this] { ChooseValue(y_, x_, yLine_, xLine_); }); });
    connect(draw_, &QPushButton::clicked, this, [this] { ShowErrorsOf([this] { Draw(); }); });
    connect(cancel_, &QPushButton::clicked, this, [this] { ShowErrorsOf([this] { Cancel(); }); });
    connect(save_, &QPushButton::clicked, this, [this] { ShowErrorsOf([this] { SaveImage(); }); });
    message_ = QStringLiteral("No run yet: the map appears here after \"OK\".");
    Cancel();
}

void StabilityMapView::SetLoops(const RunLoops& loops) {
    loops_ = loops;
    Draw();
}

std::optional<pidplot::MapLoop> StabilityMapView::ChosenLoop() const {
    if (!loops_) return std::nullopt;
    if (loop_->currentIndex() == 1) {
        if (const auto* values = std::get_if<pidcore::TScaledPidParams>(&loops_->scaled))
            return pidplot::MapLoopOf(*values);
    } else if (const auto* values = std::get_if<pidcore::TNormalPidParams>(&loops_->normal)) {
        return pidplot::MapLoopOf(*values);
    }
    return std::nullopt;
}

void StabilityMapView::Draw() {
    computing_.reset();
    slices_->stop();
    const std::optional<pidplot::MapLoop> loop = ChosenLoop();
    if (!loop) {
        // No values, or the chosen loop's did not convert: its message.
        if (loops_) {
            const QString& text =
                loop_->currentIndex() == 1 ? std::get<QString>(loops_->scaled) : std::get<QString>(loops_->normal);
            message_ = loop_->currentText() + QStringLiteral(": ") + text;
        }
        shown_.reset();
        view_->Changed();
        Cancel();
        return;
    }
    const auto line = [](int index) { return static_cast<std::size_t>(index); };
    computing_ =
        std::make_unique<pidplot::RadiusGrid>(*loop, pidplot::AutomaticMapAxis(*loop, line(xLine_)),
                                              pidplot::AutomaticMapAxis(*loop, line(yLine_)), kSamples, kSamples);
    nextRow_ = 0;
    progress_->setValue(0);
    cancel_->setEnabled(true);
    draw_->setEnabled(false);
    save_->setEnabled(false);
    SetStatus(QStringLiteral("Computing the map..."));
    slices_->start();
}

void StabilityMapView::Slice() {
    if (computing_ == nullptr) return;
    QElapsedTimer clock;
    clock.start();
    while (nextRow_ < computing_->Rows() && clock.elapsed() < kSlice.count()) computing_->ComputeRow(nextRow_++);
    progress_->setValue(nextRow_);
    if (nextRow_ < computing_->Rows()) return;
    slices_->stop();
    shown_ = std::move(computing_);
    view_->Changed();
    cancel_->setEnabled(false);
    draw_->setEnabled(true);
    save_->setEnabled(true);
    SetStatus({});
    emit MapDrawn();
}

void StabilityMapView::Cancel() {
    const bool stopped = computing_ != nullptr;
    slices_->stop();
    computing_.reset();
    cancel_->setEnabled(false);
    draw_->setEnabled(ChosenLoop().has_value());
    save_->setEnabled(shown_ != nullptr);
    SetStatus(stopped ? QStringLiteral("Cancelled: \"Draw\" computes the map.") : QString());
}

void StabilityMapView::hideEvent(QHideEvent* event) {
    // A map nobody sees costs nothing: it is computed again when shown.
    ShowErrorsOf([this] {
        if (Computing()) Cancel();
    });
    QWidget::hideEvent(event);
}

void StabilityMapView::ChooseLoop() {
    const pidstorage::Box box = loop_->currentIndex() == 1 ? pidstorage::Box::Memo1 : pidstorage::Box::Memo3;
    for (QComboBox* values : {x_, y_})
        for (int line = 0; line < values->count(); ++line)
            values->setItemText(line,
                                QString::fromStdString(pidplot::MapValueName(box, static_cast<std::size_t>(line))));
    Draw();
}

// The two axes take two different values: choosing the other axis's value
// swaps them.
void StabilityMapView::ChooseValue(QComboBox* chosen, QComboBox* other, int& chosenLine, int& otherLine) {
    const int line = chosen->currentIndex();
    if (line == otherLine) {
        const QSignalBlocker quiet(other);
        other->setCurrentIndex(chosenLine);
        otherLine = chosenLine;
    }
    chosenLine = line;
    Draw();
}

void StabilityMapView::SaveImage() {
    if (shown_ == nullptr) return;
    const std::optional<QString> name =
        dialog_->Ask(window(), QStringLiteral("Save map image as"), QStringLiteral("stability map"), ImageFilters());
    if (!name) return;
    SaveImageFile(*name, Render(), this);
}

void StabilityMapView::DrawInto(QImage& image) const {
    if (shown_ != nullptr) {
        pidplot::RenderStabilityMap(image, *shown_, QLocale::system());
        return;
    }
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawText(image.rect().marginsRemoved(QMargins(8, 8, 8, 8)), Qt::AlignCenter | Qt::TextWordWrap,
                     Computing() ? QString() : message_);
}

void StabilityMapView::SetStatus(const QString& text) { status_->setText(text); }

}  // namespace pidui
