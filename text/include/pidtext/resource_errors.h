// The errors of memory or system resources running out, with the texts the
// error box shows for them.
#pragma once

#include <new>
#include <stdexcept>

namespace pidtext {

// "Out of memory": a memory budget refused a reservation, or the system
// refused memory the points needed.
class EOutOfMemory final : public std::bad_alloc {
public:
    const char* what() const noexcept override { return "Out of memory"; }
};

// "Out of system resources": an image or an image file could not be made.
class EOutOfResources final : public std::runtime_error {
public:
    EOutOfResources() : std::runtime_error("Out of system resources") {}
};

}  // namespace pidtext
