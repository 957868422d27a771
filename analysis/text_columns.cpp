#include "text_columns.h"

#include <pidtext/utf8.h>

#include <algorithm>
#include <utility>

namespace pidanalysis {

void TextColumns::Line(std::string text) { entries_.push_back({false, {std::move(text)}}); }

void TextColumns::Row(std::vector<std::string> cells) { entries_.push_back({true, std::move(cells)}); }

std::string TextColumns::Text() const {
    std::vector<std::size_t> widths;
    for (const Entry& e : entries_) {
        if (!e.isRow) continue;
        widths.resize(std::max(widths.size(), e.cells.size()));
        for (std::size_t k = 0; k < e.cells.size(); ++k)
            widths[k] = std::max(widths[k], pidtext::CodePointCount(e.cells[k]));
    }
    std::string text;
    for (const Entry& e : entries_) {
        if (!e.isRow) {
            text += e.cells.front();
            text += '\n';
            continue;
        }
        for (std::size_t k = 0; k < e.cells.size(); ++k) {
            const std::size_t pad = widths[k] - pidtext::CodePointCount(e.cells[k]);
            const bool last = k + 1 == e.cells.size();
            if (k == 0) {
                text += e.cells[k];
                if (!last) text.append(pad + 2, ' ');
            } else {
                text.append(pad, ' ');
                text += e.cells[k];
                if (!last) text.append(2, ' ');
            }
        }
        text += '\n';
    }
    return text;
}

}  // namespace pidanalysis
