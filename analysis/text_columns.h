// Lines of text with rows in aligned columns, for a terminal: the first column
// left-aligned, the others right-aligned, widths counted in code points so
// that two-byte Cyrillic letters line up with ASCII.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pidanalysis {

class TextColumns {
public:
    // A line outside the columns (a heading, a blank line).
    void Line(std::string text);
    // A row of cells; every row has the same number of cells.
    void Row(std::vector<std::string> cells);
    // All lines, each ending with '\n', columns two spaces apart, no trailing
    // blanks.
    std::string Text() const;

private:
    struct Entry {
        bool isRow;
        std::vector<std::string> cells;  // one cell holding the text of a line
    };
    std::vector<Entry> entries_;
};

}  // namespace pidanalysis
