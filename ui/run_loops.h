// The two loops' values as a run read them, for the figures that need only
// them: each loop's four values, or the error box's text of the first of
// them that did not convert. A value; ReadRunLoops keeps no state.
#pragma once

#include <pidcore/pidcore.h>

#include <QString>

#include <variant>

namespace pidui {

struct RunLoops {
    std::variant<pidcore::TNormalPidParams, QString> normal;
    std::variant<pidcore::TScaledPidParams, QString> scaled;
};

// memo3's values, then memo1's, in the order a run reads them; a value that
// does not convert leaves the other loop's values read.
RunLoops ReadRunLoops(const pidcore::MemoLines& memo3, const pidcore::MemoLines& memo1, char32_t separator);

}  // namespace pidui
