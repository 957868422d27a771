// The operating system's own words for a failed file operation.
#pragma once

#include <string>
#include <string_view>

namespace pidstorage {

// strerror's text for errnum in the current locale's language, trimmed as the
// messages show it.
std::string SystemErrorText(int errnum);

// text without its trailing blanks and full stops.
std::string_view TrimTrailingBlanksAndStops(std::string_view text);

}  // namespace pidstorage
