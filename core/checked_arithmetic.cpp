/*
 * Raises each arithmetic fault as an EMathError with its own message, out of line from the
 * header's inline checks.
 */
#include "checked_arithmetic.h"

#include <pidcore/pidcore.h>
#include <pidtext/messages.h>

namespace pidcore {

void ThrowDivisionByZero() { throw EMathError(pidtext::kDivisionByZero); }
void ThrowInvalidOperation() { throw EMathError(pidtext::kInvalidOperation); }
void ThrowOverflow() { throw EMathError(pidtext::kOverflow); }

}  // namespace pidcore
