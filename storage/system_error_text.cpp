#include "system_error_text.h"

#include <cstring>

namespace pidstorage {

std::string SystemErrorText(int errnum) {
    // Files are read and written by one thread only (the window's, or the
    // command line's main thread: a sweep's workers touch no file), so
    // strerror's shared buffer is safe and spares us the two incompatible
    // strerror_r flavours.
    return std::string(TrimTrailingBlanksAndStops(std::strerror(errnum)));
}

std::string_view TrimTrailingBlanksAndStops(std::string_view text) {
    const auto last = text.find_last_not_of(" \t\r\n\v\f.");
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

}  // namespace pidstorage
