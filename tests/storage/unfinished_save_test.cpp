#include "child_process.h"
#include "memo_double.h"
#include "scratch_directory.h"

#include <pidstorage/atomic_file.h>
#include <pidstorage/parameter_files.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pidstorage::test {
namespace {

const std::vector<std::string> kFiles = {"memo1.txt", "memo3.txt", "memo5.txt"};

std::string OldText(int i) { return "old " + kFiles[i]; }

// Large enough that writing it is a real part of the save.
std::string NewText(int i) { return std::string(64 * 1024, static_cast<char>('1' + 2 * i)); }

void WriteOldFiles() {
    for (int i = 0; i < 3; ++i) WriteFile(kFiles[i], OldText(i));
}

void SaveNewTexts() { SaveParameterFiles(StringMemo(NewText(0)), StringMemo(NewText(1)), StringMemo(NewText(2))); }

bool WritesData(std::uint64_t call) {
    return call == SYS_write || call == SYS_pwrite64 || call == SYS_writev || call == SYS_fsync ||
           call == SYS_fdatasync;
}

// Runs step in a child traced by this process and kills it with SIGKILL as
// it enters its nth call that writes or flushes data: a deterministic
// stand-in for the user or the system ending the program mid-save. Returns
// the child's wait status.
int RunKilledAtNthWrite(const std::function<void()>& step, int nth) {
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (child == 0) {
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::raise(SIGSTOP);
        try {
            step();
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    int seen = 0;
    long signal = 0;  // the initial SIGSTOP is swallowed, any later one passed on
    for (;;) {
        ::ptrace(PTRACE_SYSCALL, child, nullptr, signal);
        signal = 0;
        if (::waitpid(child, &status, 0) < 0 || WIFEXITED(status) || WIFSIGNALED(status)) return status;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            signal = WSTOPSIG(status);
            continue;
        }
        __ptrace_syscall_info call{};
        if (::ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof call, &call) > 0 && call.op == PTRACE_SYSCALL_INFO_ENTRY &&
            WritesData(call.entry.nr) && ++seen == nth) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return status;
        }
    }
}

using KilledSaveTest = ScratchDirectoryTest;

TEST_F(KilledSaveTest, LeavesNoNewFileAndEveryOldFileWhole) {
    // Every write and flush of the save in turn, until it gets to finish.
    constexpr int kMaxWrites = 50;
    int kills = 0;
    for (int nth = 1; nth <= kMaxWrites; ++nth) {
        SCOPED_TRACE("killed at write " + std::to_string(nth));
        WriteOldFiles();
        const int status = RunKilledAtNthWrite(SaveNewTexts, nth);

        EXPECT_EQ(DirectoryEntries("."), kFiles);
        for (int i = 0; i < 3; ++i) {
            const std::string contents = ReadFile(kFiles[i]);
            EXPECT_TRUE(contents == OldText(i) || contents == NewText(i)) << kFiles[i];
        }
        if (!WIFSIGNALED(status)) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            for (int i = 0; i < 3; ++i) EXPECT_TRUE(ReadFile(kFiles[i]) == NewText(i)) << kFiles[i];
            break;
        }
        ++kills;
    }
    // At least while each file's data was being written.
    EXPECT_GE(kills, 3);
    EXPECT_LT(kills, kMaxWrites);
}

// ---- Saving where no file can be created without a name -------------------

void WriteProcessFile(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    const bool written = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0) ::close(fd);
    if (!written) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
}

// For prepare: puts an empty file system over /proc, in a mount namespace of
// the child's own (inside a user namespace when not root), so that an
// unnamed file could never be given a name.
void HideProc() {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(uid == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS) != 0)
        throw std::runtime_error(std::string("unshare: ") + std::strerror(errno));
    if (uid != 0) {
        WriteProcessFile("/proc/self/setgroups", "deny");
        WriteProcessFile("/proc/self/uid_map", std::to_string(uid) + ' ' + std::to_string(uid) + " 1");
        WriteProcessFile("/proc/self/gid_map", std::to_string(gid) + ' ' + std::to_string(gid) + " 1");
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("none", "/proc", "tmpfs", 0, "size=4k") != 0)
        throw std::runtime_error(std::string("mount: ") + std::strerror(errno));
}

struct WithoutProcCase {
    const char* name;
    rlim_t fileSizeLimit;  // RLIM_INFINITY, or where writes stop as on a full disk
    bool fails;            // with EFBIG, in memo1.txt
};

class SaveWithoutProcTest : public ScratchDirectoryTest, public ::testing::WithParamInterface<WithoutProcCase> {};

TEST_P(SaveWithoutProcTest, UsesANamedTemporaryFileAndRemovesIt) {
    WriteOldFiles();
    const rlim_t limit = GetParam().fileSizeLimit;
    const auto result = RunInChild(
        [limit] {
            HideProc();
            const rlimit fileSize{limit, limit};
            ::signal(SIGXFSZ, SIG_IGN);
            if (::setrlimit(RLIMIT_FSIZE, &fileSize) != 0) throw std::runtime_error("setrlimit failed");
        },
        SaveNewTexts);

    if (GetParam().fails) {
        EXPECT_EQ(result.ExitCode, 1);
        EXPECT_EQ(result.Message, FileMessage("Stream write error in file", "memo1.txt", EFBIG));
    } else {
        EXPECT_EQ(result.ExitCode, 0) << result.Message;
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(ReadFile(kFiles[i]) == (GetParam().fails ? OldText(i) : NewText(i))) << kFiles[i];
    EXPECT_EQ(DirectoryEntries("."), kFiles);
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveWithoutProcTest,
                         ::testing::Values(WithoutProcCase{"Saves", RLIM_INFINITY, false},
                                           WithoutProcCase{"FailedWrite", 4096, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Contents that, half written, bring the signal that ends the process, as
// Ctrl+C or a kill would.
class InterruptedContents final : public FileContents {
public:
    explicit InterruptedContents(int signal) : signal_(signal) {}
    void WriteTo(const PieceWriter& write) const override {
        write(std::string(64 * 1024, 'n'));
        ::raise(signal_);
        write(std::string(64 * 1024, 'n'));
    }

private:
    int signal_;
};

class InterruptedWithoutProcTest : public ScratchDirectoryTest, public ::testing::WithParamInterface<int> {};

TEST_P(InterruptedWithoutProcTest, RemovesTheTemporaryName) {
    WriteOldFiles();
    const int signal = GetParam();
    const auto result = RunInChild(
        HideProc, [signal] { SaveFileAtomically("memo1.txt", InterruptedContents(signal), kParameterFile); });

    EXPECT_EQ(result.ExitCode, 128 + signal) << result.Message;
    EXPECT_EQ(DirectoryEntries("."), kFiles);
    EXPECT_EQ(ReadFile("memo1.txt"), OldText(0));
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedWithoutProcTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

}  // namespace
}  // namespace pidstorage::test
