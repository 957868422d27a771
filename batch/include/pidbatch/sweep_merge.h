// --merge: the parts of a sharded sweep checked and joined into the whole
// sweep's output, a piece at a time (a grid of 10^9 rows is never held).
#pragma once

#include <pidbatch/command_line.h>

#include <cstddef>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pidbatch {

// A part that is missing or not what its shard must hold; the message names
// the part and its fault.
class EPartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// parts[k - 1] is to be a regular file holding shard k of parts.size() of
// sweep (whose own shard is ignored) as the sweep writes it: the sweep's
// header, then exactly the shard's rows, each starting with its values as the
// sweep writes them. Reads every part twice: first to check all of them,
// handing nothing over, then to hand the header and every part's rows, in
// part order, to deliver: the whole sweep's output, byte for byte. Throws EPartError for the first part that
// does not hold, and pidstorage::EFileError when deliver does. Returns how
// many rows hold a run's error.
std::size_t MergeParts(const SweepRequest& sweep, std::span<const std::string> parts,
                       const std::function<void(std::string_view)>& deliver);

}  // namespace pidbatch
