#include "child_process.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

namespace pidstorage::test {

namespace {

constexpr uid_t kNobody = 65534;

[[noreturn]] void Report(int pipeOut, int exitCode, const char* message) {
    ssize_t left = static_cast<ssize_t>(std::strlen(message));
    while (left > 0) {
        const ssize_t written = ::write(pipeOut, message, static_cast<size_t>(left));
        if (written <= 0) break;
        message += written;
        left -= written;
    }
    // _exit: no atexit handlers or leak check of the forked copy of the tests.
    ::_exit(exitCode);
}

}  // namespace

ChildResult RunInChild(const std::function<void()>& prepare, const std::function<void()>& step) {
    int fds[2];
    if (::pipe(fds) != 0) return {-1, std::strerror(errno)};
    const pid_t child = ::fork();
    if (child < 0) return {-1, std::strerror(errno)};
    if (child == 0) {
        ::close(fds[0]);
        try {
            prepare();
        } catch (const std::exception& e) {
            Report(fds[1], 2, e.what());
        }
        try {
            step();
        } catch (const std::exception& e) {
            Report(fds[1], 1, e.what());
        }
        Report(fds[1], 0, "");
    }
    ::close(fds[1]);
    ChildResult result;
    char buffer[512];
    ssize_t got;
    while ((got = ::read(fds[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
        if (got > 0) result.Message.append(buffer, static_cast<size_t>(got));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

void BecomeUnprivilegedUser() {
    if (::geteuid() != 0) return;
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
        throw std::runtime_error(std::string("cannot drop privileges: ") + std::strerror(errno));
}

}  // namespace pidstorage::test
