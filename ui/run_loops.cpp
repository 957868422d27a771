#include "run_loops.h"

#include <pidui/error_box.h>

#include <exception>

namespace pidui {
namespace {

template <class Values, class Read>
std::variant<Values, QString> ValuesOf(Read read) {
    try {
        return read();
    } catch (const pidcore::EConvertError&) {
        return ErrorBoxText(std::current_exception());
    }
}

}  // namespace

RunLoops ReadRunLoops(const pidcore::MemoLines& memo3, const pidcore::MemoLines& memo1, char32_t separator) {
    RunLoops loops;
    loops.normal = ValuesOf<pidcore::TNormalPidParams>([&] { return pidcore::ReadNormalPid(memo3, separator); });
    loops.scaled = ValuesOf<pidcore::TScaledPidParams>([&] { return pidcore::ReadScaledPid(memo1, separator); });
    return loops;
}

}  // namespace pidui
