// The command line's texts: the full help and the short usage.
#pragma once

namespace pidbatch {

extern const char* const kHelpText;
extern const char* const kUsageText;

}  // namespace pidbatch
