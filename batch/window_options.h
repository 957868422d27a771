// Qt's own command-line options, as Qt 6 documents them for QGuiApplication
// (with X11's) and QApplication: a command line of these alone is the
// window's, which Qt reads.
#pragma once

#include <optional>
#include <string_view>

namespace pidbatch {

// Whether arg is one of Qt's options that takes the next argument as its
// value ("-platform xcb"), or one whole in itself ("-reverse",
// "-style=fusion"); nothing when it is not one of Qt's options.
std::optional<bool> WindowOptionTakesNext(std::string_view arg);

}  // namespace pidbatch
