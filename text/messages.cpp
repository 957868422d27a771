/*
 * Fills message patterns in one left-to-right pass, consuming the pattern as it goes.
 */
#include <pidtext/messages.h>

namespace pidtext {

std::string Message(std::string_view pattern, std::initializer_list<std::string_view> arguments) {
    std::string text;
    const std::string_view* argument = arguments.begin();
    for (std::size_t at; (at = pattern.find("%s")) != std::string_view::npos;) {
        text += pattern.substr(0, at);
        if (argument != arguments.end()) text += *argument++;
        pattern.remove_prefix(at + 2);
    }
    // The text after the last %s; surplus arguments are dropped.
    text += pattern;
    return text;
}

}  // namespace pidtext
