// The errors of memory or system resources running out.
#pragma once

#include <pidtext/messages.h>

#include <new>
#include <stdexcept>

namespace pidtext {

// A memory budget refused a reservation, or the system refused memory the
// points needed; text, a message of the catalogue, says what can be done.
class EOutOfMemory final : public std::bad_alloc {
public:
    EOutOfMemory() = default;
    explicit EOutOfMemory(const char* text) : text_(text) {}
    const char* what() const noexcept override { return text_; }

private:
    const char* text_ = kOutOfMemory;
};

// An image or an image file could not be made.
class EOutOfResources final : public std::runtime_error {
public:
    EOutOfResources() : std::runtime_error(kOutOfResources) {}
};

}  // namespace pidtext
