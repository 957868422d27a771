#include "stability_window.h"

#include <pidplot/bode_plot.h>
#include <pidplot/pole_map.h>
#include <pidplot/series_colours.h>
#include <pidtext/series_titles.h>

#include <QFontDatabase>
#include <QSplitter>
#include <QVBoxLayout>
#include <QScreen>
#include <QScrollBar>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <complex>
#include <utility>

namespace pidui {
namespace {

// The window's size where the screen has room for it, in logical pixels;
// otherwise most of the screen.
constexpr QSize kDesignSize(1240, 860);

template <class Values, class Loops>
std::optional<pidanalysis::LoopStability> StabilityOf(const Loops& loops) {
    if (const auto* values = std::get_if<Values>(&loops)) return pidanalysis::StabilityOf(*values);
    return std::nullopt;
}

std::vector<std::complex<double>> PolesOf(const std::optional<pidanalysis::LoopStability>& loop) {
    std::vector<std::complex<double>> poles;
    if (!loop || !loop->figures || !loop->figures->poles) return poles;
    for (const std::complex<long double>& p : *loop->figures->poles)
        poles.emplace_back(static_cast<double>(p.real()), static_cast<double>(p.imag()));
    return poles;
}

QString NormalTitle() { return QString::fromUtf8(pidtext::kNormalOutputTitle); }
QString ScaledTitle() { return QString::fromUtf8(pidtext::kScaledOutputTitle); }

// Every occurrence of text in its colour, bold.
void Colour(QTextDocument* document, const QString& text, QColor colour) {
    QTextCharFormat format;
    format.setForeground(colour);
    format.setFontWeight(QFont::Bold);
    for (QTextCursor at = document->find(text); !at.isNull(); at = document->find(text, at)) at.mergeCharFormat(format);
}

}  // namespace

StabilityWindow::StabilityWindow(SaveDialog* dialog, QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName("stability");
    setWindowTitle(QStringLiteral("Stability of the loops"));
    text_ = new QPlainTextEdit(this);
    text_->setObjectName("stabilityText");
    text_->setReadOnly(true);
    // Read-only, the text still takes the keyboard: select, Ctrl+A, Ctrl+C.
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text_->setMinimumSize(200, 120);

    poles_ = new FigureView(
        [this](QImage& image) {
            pidplot::PoleMapScene scene;
            scene.locale = QLocale::system();
            scene.loops = {{PolesOf(normal_), pidplot::kNormalOutputColour, NormalTitle()},
                           {PolesOf(scaled_), pidplot::kScaledOutputColour, ScaledTitle()}};
            if (referenceNormal_ || referenceScaled_)
                scene.reference = {{PolesOf(referenceNormal_), pidplot::kNormalOutputColour, {}},
                                   {PolesOf(referenceScaled_), pidplot::kScaledOutputColour, {}}};
            pidplot::RenderPoleMap(image, scene);
        },
        this);
    poles_->setObjectName("poleMap");
    bode_ = new FigureView(
        [this](QImage& image) {
            pidplot::BodeScene scene;
            scene.locale = QLocale::system();
            const auto add = [&](const std::optional<pidanalysis::LoopStability>& loop, const auto& values,
                                 QColor colour, const QString& title) {
                if (loop && loop->figures && loop->figures->margins)
                    scene.loops.push_back({values, *loop->figures->margins, colour, title});
            };
            if (loops_) {
                if (const auto* values = std::get_if<pidcore::TNormalPidParams>(&loops_->normal))
                    add(normal_, *values, pidplot::kNormalOutputColour, NormalTitle());
                if (const auto* values = std::get_if<pidcore::TScaledPidParams>(&loops_->scaled))
                    add(scaled_, *values, pidplot::kScaledOutputColour, ScaledTitle());
            }
            pidplot::RenderBode(image, scene);
        },
        this);
    bode_->setObjectName("bodePlot");
    map_ = new StabilityMapView(dialog, this);
    map_->setObjectName("stabilityMap");
    for (QWidget* figure : {static_cast<QWidget*>(poles_), static_cast<QWidget*>(bode_)})
        figure->setMinimumSize(160, 120);

    // The table and the pole map above, the Bode plot and the map below,
    // each pair and the two rows resized by dragging between them.
    top_ = new QSplitter(Qt::Horizontal);
    top_->addWidget(text_);
    top_->addWidget(poles_);
    auto* bottom = new QSplitter(Qt::Horizontal);
    bottom->addWidget(bode_);
    bottom->addWidget(map_);
    rows_ = new QSplitter(Qt::Vertical, this);
    rows_->addWidget(top_);
    rows_->addWidget(bottom);
    for (QSplitter* splitter : {top_, bottom, rows_}) splitter->setChildrenCollapsible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rows_);
    SetText(QStringLiteral("No run yet: the figures of the loops appear here after \"OK\".\n"));
    // At the top left of the owner's screen, so that the frame of a window
    // as high as most of the screen stays on it.
    QSize wanted = kDesignSize;
    if (const QScreen* shownOn = owner->screen()) {
        const QRect available = shownOn->availableGeometry();
        wanted = wanted.boundedTo(available.size() * 9 / 10);
        move(available.topLeft());
    }
    resize(wanted);
    // The Bode plot and the map alike; the table's width is known with it.
    bottom->setSizes({wanted.width() / 2, wanted.width() / 2});
    rows_->setSizes({wanted.height() / 2, wanted.height() / 2});
}

void StabilityWindow::SetLoops(const RunLoops& loops) {
    loops_ = loops;
    normal_ = StabilityOf<pidcore::TNormalPidParams>(loops.normal);
    scaled_ = StabilityOf<pidcore::TScaledPidParams>(loops.scaled);
    // A loop whose values did not convert: its message, then the table with
    // its figures undefined.
    QString text;
    for (const auto& [title, message] : {std::pair{NormalTitle(), std::get_if<QString>(&loops.normal)},
                                         std::pair{ScaledTitle(), std::get_if<QString>(&loops.scaled)}})
        if (message != nullptr) text += title + QStringLiteral(": ") + *message + u'\n';
    if (!text.isEmpty()) text += u'\n';
    text += QString::fromStdString(pidanalysis::StabilityTable(normal_, scaled_));
    SetText(text);
    poles_->Changed();
    bode_->Changed();
    map_->SetLoops(loops);
}

void StabilityWindow::SetReference(const std::optional<RunLoops>& reference) {
    referenceNormal_ = reference ? StabilityOf<pidcore::TNormalPidParams>(reference->normal) : std::nullopt;
    referenceScaled_ = reference ? StabilityOf<pidcore::TScaledPidParams>(reference->scaled) : std::nullopt;
    poles_->Changed();
}

void StabilityWindow::SetText(const QString& text) {
    text_->setPlainText(text);
    if (!tableFitted_ && loops_) {
        // The first table whole where the window has room, the pole map
        // beside it; later the user's sizes stay.
        tableFitted_ = true;
        const QFontMetrics metrics(text_->font());
        int widest = 0;
        for (const QString& line : text.split(u'\n')) widest = std::max(widest, metrics.horizontalAdvance(line));
        widest += 2 * text_->frameWidth() + 2 * static_cast<int>(text_->document()->documentMargin()) +
                  text_->verticalScrollBar()->sizeHint().width() + metrics.averageCharWidth();
        top_->setSizes({std::min(widest, width() * 2 / 3), width() - std::min(widest, width() * 2 / 3)});
    }
    Colour(text_->document(), NormalTitle(), pidplot::kNormalOutputColour);
    Colour(text_->document(), ScaledTitle(), pidplot::kScaledOutputColour);
}

}  // namespace pidui
