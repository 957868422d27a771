#include <pidui/value_memo.h>

#include "lossless_text.h"

#include <pidstorage/parameter_files.h>
#include <pidtext/line_breaks.h>
#include <pidui/error_box.h>

#include <QApplication>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextDocument>

#include <string_view>

namespace pidui {
namespace {

// The text a key press would put into the box, or nothing.
QString TypedText(const QKeyEvent* event) {
    if (event->matches(QKeySequence::InsertParagraphSeparator) || event->matches(QKeySequence::InsertLineSeparator))
        return QStringLiteral("\n");
    const QString text = event->text();
    if (!text.isEmpty() && (text.front().isPrint() || text.front() == u'\t')) return text;
    return {};
}

// Inserted text as the document stores it: every line break one '\n'.
QString AsBoxText(const QString& text) {
    QString boxText;
    boxText.reserve(text.size());
    bool first = true;
    pidtext::ForEachLine(std::u16string_view(QStringView(text).utf16(), static_cast<std::size_t>(text.size())),
                         [&](std::u16string_view line) {
                             if (!first) boxText += u'\n';
                             boxText += QStringView(line.data(), static_cast<qsizetype>(line.size()));
                             first = false;
                         });
    return boxText;
}

}  // namespace

TValueMemo::TValueMemo(QWidget* parent) : QPlainTextEdit(parent) {}

bool TValueMemo::Takes(const QString& insertion, const QTextCursor& at) const {
    // No character takes more than three bytes in the file (a pair of
    // surrogates four, a line break two): most boxes need no exact count.
    const qsizetype units = document()->characterCount() + insertion.size();
    if (static_cast<std::size_t>(units) * 3 <= pidstorage::kMemoCapacity) return true;
    QString text = document()->toRawText();
    text.replace(at.selectionStart(), at.selectionEnd() - at.selectionStart(), AsBoxText(insertion));
    return pidstorage::FitsMemoCapacity(EncodeLossless(text));
}

bool TValueMemo::TakesOrRefuses(const QString& insertion, const QTextCursor& at) const {
    bool takes = false;
    ShowErrorsOf([&] { takes = Takes(insertion, at); });
    if (!takes) QApplication::beep();
    return takes;
}

void TValueMemo::keyPressEvent(QKeyEvent* event) {
    const QString typed = TypedText(event);
    if (!typed.isEmpty() && !isReadOnly() && !TakesOrRefuses(typed, textCursor())) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TValueMemo::inputMethodEvent(QInputMethodEvent* event) {
    if (!event->commitString().isEmpty() && !TakesOrRefuses(event->commitString(), textCursor())) {
        // The composition still ends; only its text is refused.
        QInputMethodEvent withoutCommit(event->preeditString(), event->attributes());
        QPlainTextEdit::inputMethodEvent(&withoutCommit);
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void TValueMemo::insertFromMimeData(const QMimeData* source) {
    if (source->hasText() && !TakesOrRefuses(source->text(), textCursor())) return;
    QPlainTextEdit::insertFromMimeData(source);
}

void TValueMemo::dropEvent(QDropEvent* event) {
    // A drop refused here is refused to its source as well, so a text moved
    // out of another box stays there. Moving text within this box changes
    // nothing in its size.
    const bool moveWithin = event->source() == this && event->dropAction() == Qt::MoveAction;
    if (!moveWithin && event->mimeData()->hasText() &&
        !TakesOrRefuses(event->mimeData()->text(), cursorForPosition(event->position().toPoint()))) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        QDragLeaveEvent leave;
        QPlainTextEdit::dragLeaveEvent(&leave);
        return;
    }
    QPlainTextEdit::dropEvent(event);
}

}  // namespace pidui
