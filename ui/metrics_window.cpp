#include "metrics_window.h"

#include <pidtext/messages.h>
#include <pidtextqt/decimal_separator.h>
#include <pidui/error_box.h>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>
#include <tuple>

namespace pidui {
namespace {

// Enough lines for the whole-run figures and a few levels; more scroll.
constexpr int kMostLines = 32;

// The labels name the settings in their messages too.
const char kBandLabel[] = "Settling band %";
const char kRiseLabel[] = "Rise limits %";

// A percentage as the table writes it, for the fields.
QString PercentText(long double percent) { return QLocale().toString(static_cast<double>(percent), 'g', 6); }

// A field the width of a few characters, with its label before it.
QLineEdit* Field(QHBoxLayout* row, const char* label, const QString& text, int characters, const char* name) {
    auto* field = new QLineEdit(text);
    field->setObjectName(name);
    field->setMaximumWidth(field->fontMetrics().averageCharWidth() * characters + 16);
    auto* caption = new QLabel(QString::fromUtf8(label));
    caption->setBuddy(field);
    row->addWidget(caption);
    row->addWidget(field);
    return field;
}

}  // namespace

MetricsWindow::MetricsWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName("metrics");
    setWindowTitle(QStringLiteral("Step-response metrics"));
    auto* settings = new QHBoxLayout;
    settings->setContentsMargins(6, 6, 6, 0);
    band_ = Field(settings, kBandLabel, PercentText(settings_.settlingBandPercent), 6, "settlingBand");
    rise_ =
        Field(settings, kRiseLabel,
              PercentText(settings_.riseLowPercent) + u':' + PercentText(settings_.riseHighPercent), 9, "riseLimits");
    extended_ = new QCheckBox(QStringLiteral("Peak, undershoot, settling min and max"));
    extended_->setObjectName("extended");
    settings->addWidget(extended_);
    settings->addStretch();
    text_ = new QPlainTextEdit(this);
    text_->setReadOnly(true);
    // Read-only, the text still takes the keyboard: select, Ctrl+A, Ctrl+C.
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(settings);
    layout->addWidget(text_);
    connect(band_, &QLineEdit::editingFinished, this, [this] { ShowErrorsOf([this] { ReadBand(); }); });
    connect(rise_, &QLineEdit::editingFinished, this, [this] { ShowErrorsOf([this] { ReadRise(); }); });
    connect(extended_, &QCheckBox::toggled, this, [this](bool on) {
        ShowErrorsOf([this, on] {
            pidanalysis::MetricsSettings changed = settings_;
            changed.extended = on;
            Take(changed);
        });
    });
}

void MetricsWindow::ReadBand() {
    const QString text = band_->text();
    const auto band =
        pidanalysis::ReadSettlingBand(text.toStdString(), pidtextqt::DecimalSeparatorOf(QLocale::system()));
    if (!band) {
        band_->setText(PercentText(settings_.settlingBandPercent));
        throw std::runtime_error(pidtext::Message(pidtext::kNotABand, {kBandLabel, text.toStdString()}));
    }
    pidanalysis::MetricsSettings changed = settings_;
    changed.settlingBandPercent = *band;
    Take(changed);
}

void MetricsWindow::ReadRise() {
    const QString text = rise_->text();
    const auto limits =
        pidanalysis::ReadRiseLimits(text.toStdString(), pidtextqt::DecimalSeparatorOf(QLocale::system()));
    if (!limits) {
        rise_->setText(PercentText(settings_.riseLowPercent) + u':' + PercentText(settings_.riseHighPercent));
        throw std::runtime_error(pidtext::Message(pidtext::kNotRiseLimits, {kRiseLabel, text.toStdString()}));
    }
    pidanalysis::MetricsSettings changed = settings_;
    std::tie(changed.riseLowPercent, changed.riseHighPercent) = *limits;
    Take(changed);
}

void MetricsWindow::Take(const pidanalysis::MetricsSettings& settings) {
    if (settings == settings_) return;
    settings_ = settings;
    emit SettingsChanged();
}

void MetricsWindow::SetText(const QString& text) {
    text_->setPlainText(text);
    const QFontMetrics metrics(text_->font());
    int widest = 0;
    const QStringList lines = text.split(u'\n');
    for (const QString& line : lines) widest = std::max(widest, metrics.horizontalAdvance(line));
    const int frame = 2 * text_->frameWidth() + 2 * static_cast<int>(text_->document()->documentMargin());
    const int shownLines = std::min<int>(static_cast<int>(lines.size()), kMostLines);
    // Room for the scroll bar of a table longer than the window.
    const int scrollBar = shownLines < lines.size() ? text_->verticalScrollBar()->sizeHint().width() : 0;
    const int settingsHeight = layout()->itemAt(0)->sizeHint().height();
    QSize wanted(
        std::max(widest + frame + scrollBar + metrics.averageCharWidth() * 2, layout()->itemAt(0)->sizeHint().width()),
        metrics.lineSpacing() * (shownLines + 1) + frame + settingsHeight);
    if (const QScreen* shownOn = screen()) wanted = wanted.boundedTo(shownOn->availableGeometry().size() * 3 / 4);
    // Grows to fit a longer table; a size the user chose that is larger stays.
    resize(size().expandedTo(wanted));
}

}  // namespace pidui
