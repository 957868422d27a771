// Control characters in a text bound for a terminal: a value or file name
// from someone else could otherwise move the cursor, retitle the terminal or
// clear it, or, with the bidirectional formatting characters, make the
// message read otherwise than it is (reversing what follows a U+202E).
#pragma once

#include <string>
#include <string_view>

namespace pidtext {

// text (UTF-8) with each C0 control character and DEL written as "\xHH", and
// each C1 control character (U+0080 to U+009F) and each bidirectional
// formatting character (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to
// U+2069) as "\uHHHH", in upper-case hex (a tab and a line break too);
// everything else as it is, backslashes and bytes that are no valid UTF-8
// included.
std::string EscapedControls(std::string_view text);

}  // namespace pidtext
