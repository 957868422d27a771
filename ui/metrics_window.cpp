#include "metrics_window.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace pidui {
namespace {

// Enough lines for the whole-run figures and a few levels; more scroll.
constexpr int kMostLines = 32;

}  // namespace

MetricsWindow::MetricsWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName("metrics");
    setWindowTitle(QStringLiteral("Step-response metrics"));
    text_ = new QPlainTextEdit(this);
    text_->setReadOnly(true);
    // Read-only, the text still takes the keyboard: select, Ctrl+A, Ctrl+C.
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text_);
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
    QSize wanted(widest + frame + scrollBar + metrics.averageCharWidth() * 2,
                 metrics.lineSpacing() * (shownLines + 1) + frame);
    if (const QScreen* shownOn = screen()) wanted = wanted.boundedTo(shownOn->availableGeometry().size() * 3 / 4);
    // Grows to fit a longer table; a size the user chose that is larger stays.
    resize(size().expandedTo(wanted));
}

}  // namespace pidui
