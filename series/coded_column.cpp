#include <pidseries/coded_column.h>

#include <new>

namespace pidseries {

bool CodedColumn::Reserve(std::size_t count) {
    try {
        points_.Reserve(count);
        return true;
    } catch (const std::bad_alloc&) {
        return false;  // the points then say "Out of memory" as they arrive
    }
}

}  // namespace pidseries
