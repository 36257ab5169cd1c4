#include "base/TemporaryFiles.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <utility>

namespace vmb {
namespace {

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSlots = 64;
constexpr std::size_t kPathCapacity = 4096;

enum SlotState : int { kFree, kFilling, kReady };

// A signal handler can reach only what is static; each slot is claimed and given back through
// its atomic state, which the handler reads without locking.
struct Slot {
  std::atomic<int> state{kFree};
  char path[kPathCapacity];
};
static_assert(std::atomic<int>::is_always_lock_free);
Slot slots[kSlots];

extern "C" void RemoveTemporaryFilesAndEnd(int signal) {
  for (Slot& slot : slots)
    if (slot.state.load(std::memory_order_acquire) == kReady) ::unlink(slot.path);
  // The handler was installed with SA_RESETHAND: once it returns, the signal, raised again,
  // ends the process as it would have without the handler.
  ::raise(signal);
}

sigset_t CleanupSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kCleanupSignals) sigaddset(&set, signal);
  return set;
}

int ClaimSlot(const std::filesystem::path& path) {
  const std::string& bytes = path.native();
  if (bytes.empty() || bytes.size() >= kPathCapacity) return -1;
  for (int i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (!slots[i].state.compare_exchange_strong(expected, kFilling)) continue;
    std::memcpy(slots[i].path, bytes.c_str(), bytes.size() + 1);
    slots[i].state.store(kReady, std::memory_order_release);
    return i;
  }
  return -1;
}

}  // namespace

void InstallFileSignalHandling() {
  ::signal(SIGXFSZ, SIG_IGN);
  for (const int signal : kCleanupSignals) {
    struct sigaction old {};
    if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = RemoveTemporaryFilesAndEnd;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  }
}

CleanupSignalsHeld::CleanupSignalsHeld() {
  const sigset_t set = CleanupSignalSet();
  ::pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

CleanupSignalsHeld::~CleanupSignalsHeld() {
  ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

TemporaryFileRegistration::TemporaryFileRegistration(const std::filesystem::path& path)
    : slot_(ClaimSlot(path)) {}

TemporaryFileRegistration::~TemporaryFileRegistration() {
  Release();
}

TemporaryFileRegistration::TemporaryFileRegistration(TemporaryFileRegistration&& other) noexcept
    : slot_(std::exchange(other.slot_, -1)) {}

TemporaryFileRegistration& TemporaryFileRegistration::operator=(
    TemporaryFileRegistration&& other) noexcept {
  if (this != &other) {
    Release();
    slot_ = std::exchange(other.slot_, -1);
  }
  return *this;
}

void TemporaryFileRegistration::Release() {
  if (slot_ >= 0) slots[slot_].state.store(kFree, std::memory_order_release);
  slot_ = -1;
}

}  // namespace vmb
