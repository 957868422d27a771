#include "signal_cleanup.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace pidstorage {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

// Slots written only outside the handler; the handler reads a name only
// while its slot says it is complete.
struct Slot {
    std::atomic<bool> claimed{false};
    std::atomic<bool> ready{false};
    int folder = -1;
    char name[PATH_MAX] = {};
};

constexpr int kSlotCount = 4;
Slot slots[kSlotCount];
struct sigaction previous[kSignalCount];

extern "C" void RemoveAndHandOn(int signal) {
    const int saved = errno;
    for (Slot& slot : slots)
        if (slot.ready.load(std::memory_order_acquire)) ::unlinkat(slot.folder, slot.name, 0);
    for (int i = 0; i < kSignalCount; ++i)
        if (kSignals[i] == signal) ::sigaction(signal, &previous[i], nullptr);
    // Delivered again, with what the process had before, once we return.
    ::raise(signal);
    errno = saved;
}

void InstallOnce() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction action {};
        action.sa_handler = RemoveAndHandOn;
        sigemptyset(&action.sa_mask);
        for (int i = 0; i < kSignalCount; ++i) {
            if (::sigaction(kSignals[i], nullptr, &previous[i]) != 0 || previous[i].sa_handler == SIG_IGN) continue;
            ::sigaction(kSignals[i], &action, nullptr);
        }
    });
}

}  // namespace

void RemoveOnSignal(int folder, const std::string& name) {
    if (name.size() >= PATH_MAX) return;
    InstallOnce();
    for (Slot& slot : slots) {
        bool free = false;
        if (!slot.claimed.compare_exchange_strong(free, true)) continue;
        slot.folder = folder;
        std::memcpy(slot.name, name.c_str(), name.size() + 1);
        slot.ready.store(true, std::memory_order_release);
        return;
    }
}

void Forget(int folder, const std::string& name) {
    for (Slot& slot : slots) {
        if (slot.ready.load(std::memory_order_acquire) && folder == slot.folder && name == slot.name) {
            slot.ready.store(false, std::memory_order_release);
            slot.claimed.store(false, std::memory_order_release);
            return;
        }
    }
}

}  // namespace pidstorage
