#include "checked_arithmetic.h"

#include <pidcore/pidcore.h>

namespace pidcore {

void ThrowDivisionByZero() { throw EMathError(kDivisionByZeroMessage); }
void ThrowInvalidOperation() { throw EMathError(kInvalidOperationMessage); }
void ThrowOverflow() { throw EMathError(kOverflowMessage); }

}  // namespace pidcore
