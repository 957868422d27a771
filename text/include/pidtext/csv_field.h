// One field of a CSV row, as RFC 4180 writes it: a field with a comma, quote
// or line break in quotes, its quotes doubled; any other as it is.
#pragma once

#include <string>
#include <string_view>

namespace pidtext {

std::string CsvField(std::string_view text);

}  // namespace pidtext
