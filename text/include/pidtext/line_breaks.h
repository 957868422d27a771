// Line breaks of a loaded parameter file as a value box holds them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pidtext {

// Every CR LF stays; every lone CR and every lone LF becomes CR LF (so LF CR
// gives two breaks). All other bytes pass through unchanged.
std::string NormaliseLineBreaks(std::string_view bytes);

// The length NormaliseLineBreaks(bytes) would have, without building it.
std::size_t NormalisedLength(std::string_view bytes);

}  // namespace pidtext
