#include "memo_adapters.h"

#include "lossless_text.h"

#include <QTextDocument>

namespace pidui {

std::string MemoBytes(const QPlainTextEdit& memo) {
    // toPlainText() would turn non-breaking spaces into spaces; the raw text
    // keeps every character and marks block ends with U+2029.
    return EncodeLossless(memo.document()->toRawText());
}

pidcore::TextLines LinesOf(const QPlainTextEdit& memo) { return pidcore::TextLines(MemoBytes(memo)); }

std::string MemoFileText::Text() const { return MemoBytes(*memo_); }

void MemoFileText::SetText(const std::string& text) { memo_->setPlainText(DecodeLossless(text)); }

}  // namespace pidui
