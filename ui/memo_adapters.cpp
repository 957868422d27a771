#include "memo_adapters.h"

#include "lossless_text.h"

#include <QTextDocument>

namespace pidui {

std::string MemoBytes(const QPlainTextEdit& memo) {
    // toPlainText() would turn non-breaking spaces into spaces; the raw text
    // keeps every character and marks block ends with U+2029.
    return EncodeLossless(memo.document()->toRawText());
}

pidcore::TTextLines MemoLines(const QPlainTextEdit& memo) {
    return pidcore::TTextLines(MemoBytes(memo));
}

std::string TMemoFileText::Text() const { return MemoBytes(*memo_); }

void TMemoFileText::SetText(const std::string& text) { memo_->setPlainText(DecodeLossless(text)); }

}  // namespace pidui
