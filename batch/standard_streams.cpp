#include <pidbatch/standard_streams.h>

#include <pidstorage/file_contents.h>
#include <pidtext/control_characters.h>
#include <pidtext/error_text.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace pidbatch {
namespace {

// Large enough that a sweep's rows cost few system calls.
constexpr std::size_t kFlushSize = 64 * 1024;

struct StandardOutput {
    std::string pending;
    std::exception_ptr failure;  // the first write that failed
    bool reported = false;       // thrown once already
};

StandardOutput& Out() {
    static StandardOutput out;
    return out;
}

// Hands what is pending to standard output, keeping any failure for later.
void Send() {
    StandardOutput& out = Out();
    if (!out.failure && !out.pending.empty()) {
        try {
            pidstorage::WriteToStandardOutput(pidstorage::BytesContents(out.pending));
        } catch (...) {
            out.failure = std::current_exception();
        }
    }
    out.pending.clear();
}

void ThrowUnreported() {
    StandardOutput& out = Out();
    if (out.failure && !out.reported) {
        out.reported = true;
        std::rethrow_exception(out.failure);
    }
}

}  // namespace

void ReserveStandardStreams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            // The lowest free descriptor: this one, since those below are open.
            if (::open("/dev/null", O_RDONLY) != fd) return;
        }
}

void PrintOut(std::string_view text) {
    StandardOutput& out = Out();
    if (!out.failure) {
        out.pending += text;
        if (out.pending.size() >= kFlushSize) Send();
    }
    ThrowUnreported();
}

void FlushOut() {
    Send();
    ThrowUnreported();
}

bool OutputFailed() { return Out().failure != nullptr; }

void PrintError(std::exception_ptr error) { PrintErrorLine(pidtext::EscapedControls(pidtext::ErrorText(error))); }

void PrintErrorLine(std::string_view text) {
    // Anything printed before comes first; a failure there is told later.
    Send();
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

}  // namespace pidbatch
