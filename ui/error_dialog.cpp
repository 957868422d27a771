#include "error_dialog.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pidui {
namespace {

// Past this many characters a message wraps at any character: looking for
// word boundaries in one long unbroken line takes quadratic time.
constexpr qsizetype kWordWrapLimit = 4096;
// The widest a message line gets, in average characters, before it wraps.
constexpr int kLineCharacters = 72;
constexpr int kMinimumCharacters = 24;

QScreen* ScreenUnderPointer() {
    if (QScreen* screen = QGuiApplication::screenAt(QCursor::pos())) return screen;
    return QGuiApplication::primaryScreen();
}

// The width of the widest line, for texts short enough to measure.
int NaturalWidth(const QString& text, const QFontMetrics& metrics, int limit) {
    if (text.size() > kWordWrapLimit) return limit;
    int widest = 0;
    for (const QString& line : text.split(u'\n')) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
        if (widest >= limit) return limit;
    }
    return widest;
}

}  // namespace

ErrorDialog::ErrorDialog(const QString& title, const QString& text) {
    setWindowTitle(title);
    // The program's other dialogs share its title: window manager rules and
    // desktop automation tell the error box from them by its X11 role.
    setWindowRole(QStringLiteral("error"));
    setWindowModality(Qt::ApplicationModal);

    auto* icon = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this).pixmap(iconSize));
    icon->setAlignment(Qt::AlignTop);

    // Looks like a label, but selectable and scrollable.
    text_ = new QTextEdit(this);
    text_->setObjectName("ErrorText");
    text_->setReadOnly(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text_->setFrameShape(QFrame::NoFrame);
    text_->setFocusPolicy(Qt::ClickFocus);
    text_->viewport()->setAutoFillBackground(false);
    text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text_->setLineWrapMode(QTextEdit::FixedPixelWidth);
    text_->setWordWrapMode(text.size() > kWordWrapLimit ? QTextOption::WrapAnywhere
                                                        : QTextOption::WrapAtWordBoundaryOrAnywhere);
    text_->document()->setDocumentMargin(0);
    text_->setPlainText(text);

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* row = new QHBoxLayout;
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addSpacing(style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, this) * 2);
    row->addWidget(text_, 1);
    auto* column = new QVBoxLayout(this);
    column->addLayout(row);
    column->addWidget(buttons_);
    column->setSizeConstraint(QLayout::SetFixedSize);

    buttons_->button(QDialogButtonBox::Ok)->setDefault(true);
    buttons_->button(QDialogButtonBox::Ok)->setFocus();

    QScreen* screen = ScreenUnderPointer();
    if (screen != nullptr) FitTo(screen->availableGeometry());
}

QString ErrorDialog::Text() const { return text_->toPlainText(); }

void ErrorDialog::FitTo(const QRect& available) {
    const QFontMetrics metrics = text_->fontMetrics();
    // What the box adds around its text: margins, the icon, the button row
    // and, for the height, a window frame's title bar.
    const QMargins margins = layout()->contentsMargins();
    const int iconRoom = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this) +
                         style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, this) * 3;
    const int scrollBar = text_->verticalScrollBar()->sizeHint().width();
    const int chromeWidth = margins.left() + margins.right() + iconRoom + scrollBar;
    const int chromeHeight = margins.top() + margins.bottom() + layout()->spacing() + buttons_->sizeHint().height() +
                             style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this) * 2;

    const int widest =
        std::max(1, std::min(metrics.averageCharWidth() * kLineCharacters, available.width() - chromeWidth));
    const int narrowest = std::min(widest, metrics.averageCharWidth() * kMinimumCharacters);
    const int width = std::clamp(NaturalWidth(Text(), metrics, widest) + 1, narrowest, widest);
    text_->setLineWrapColumnOrWidth(width);

    const int textHeight = static_cast<int>(std::ceil(text_->document()->size().height()));
    const int tallest = std::max(metrics.height(), available.height() - chromeHeight);
    if (textHeight > tallest) {
        text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        text_->setFixedSize(width + scrollBar, tallest);
    } else {
        text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        text_->setFixedSize(width, textHeight);
    }
}

}  // namespace pidui
