// Runs a step in a forked child: as an unprivileged user (root ignores
// permission bits) or under limits that must not reach the test process.
#pragma once

#include <functional>
#include <string>

namespace pidstorage::test {

struct ChildResult {
    int ExitCode = -1;    // 0: the step returned; 1: it threw; else the child failed
    std::string Message;  // what() of the exception it threw
};

// Runs prepare (system calls only), then step, in a child; the result comes
// back through a pipe and the exit status.
ChildResult RunInChild(const std::function<void()>& prepare, const std::function<void()>& step);

// For prepare: become uid/gid 65534 when running as root. Otherwise the
// caller already is an ordinary user and permission bits hold as they are.
void BecomeUnprivilegedUser();

}  // namespace pidstorage::test
