// The values of a sweep: FROM, FROM + STEP, ... up to TO, exact in decimal, as
// the texts a value box's line holds.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pidbatch {

class DecimalRange {
public:
    DecimalRange() = default;

    // from, to and step are read as a value box reads a real (see
    // pidcore::ScanReal), written with separator or a full stop. step must be
    // positive and to at least from. Throws EUsageError naming the fault, also
    // when there would be more than maxCount values or the numbers need more
    // than 36 digits side by side.
    static DecimalRange Parse(std::string_view from, std::string_view to, std::string_view step, char32_t separator,
                              std::size_t maxCount);

    std::size_t Count() const { return count_; }

    // Value k (from 0), computed as FROM + k·STEP without rounding: a whole
    // number as an integer's digits, any other with the separator, never an
    // exponent; no trailing zeros.
    std::string Text(std::size_t k) const;

private:
    __int128 from_ = 0;  // both times 10^exponent_
    __int128 step_ = 0;
    int exponent_ = 0;
    std::size_t count_ = 0;
    std::string separator_;  // UTF-8
};

}  // namespace pidbatch
