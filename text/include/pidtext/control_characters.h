// Control characters in a text bound for a terminal: a value or file name
// from someone else could otherwise move the cursor, retitle the terminal or
// clear it.
#pragma once

#include <string>
#include <string_view>

namespace pidtext {

// text (UTF-8) with each C0 control character and DEL written as "\xHH" and
// each C1 control character (U+0080 to U+009F) as "\uHHHH", in upper-case
// hex (a tab and a line break too); everything else as it is, backslashes
// included.
std::string EscapedControls(std::string_view text);

}  // namespace pidtext
