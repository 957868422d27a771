// The failure of a file operation, carrying the message the user sees.
#pragma once

#include <stdexcept>

namespace pidstorage {

// A file that cannot be opened, created or written, or a text too large for a box.
class EFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace pidstorage
