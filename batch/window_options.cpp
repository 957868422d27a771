#include "window_options.h"

#include <algorithm>
#include <iterator>

namespace pidbatch {
namespace {

struct WindowOption {
    std::string_view name;
    bool nextIsValue;    // "-name value"
    bool equalsIsValue;  // "-name=value"
};

constexpr WindowOption kWindowOptions[] = {
    // QGuiApplication's.
    {"-platform", true, false},
    {"-platformpluginpath", true, false},
    {"-platformtheme", true, false},
    {"-plugin", true, false},
    {"-qmljsdebugger", false, true},
    {"-qwindowgeometry", true, false},
    {"-qwindowicon", true, false},
    {"-qwindowtitle", true, false},
    {"-reverse", false, false},
    {"-session", true, false},
    // X11's.
    {"-display", true, false},
    {"-geometry", true, false},
    // QApplication's.
    {"-style", true, true},
    {"-stylesheet", true, true},
    {"-widgetcount", false, false},
};

}  // namespace

std::optional<bool> WindowOptionTakesNext(std::string_view arg) {
    const std::string_view name = arg.substr(0, arg.find('='));
    const auto option = std::find_if(std::begin(kWindowOptions), std::end(kWindowOptions),
                                     [name](const WindowOption& o) { return o.name == name; });
    if (option == std::end(kWindowOptions)) return std::nullopt;
    if (name.size() < arg.size()) {
        if (!option->equalsIsValue) return std::nullopt;
        return false;
    }
    if (option->equalsIsValue && !option->nextIsValue) return std::nullopt;  // its value follows "=" only
    return option->nextIsValue;
}

}  // namespace pidbatch
