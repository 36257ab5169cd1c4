#include "base/TemporaryFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <utility>

namespace vmb {
namespace {

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSlots = 64;
constexpr std::size_t kPathCapacity = 4096;
// A folder whose files are removed while its entries are read is read again from its start,
// up to this often, until a reading removes nothing more.
constexpr int kFolderReadings = 8;

enum SlotState : int { kFree, kFilling, kReady };

// A signal handler can reach only what is static; each slot is claimed and given back through
// its atomic state, which the handler reads without locking.
struct Slot {
  std::atomic<int> state{kFree};
  bool folder = false;
  char path[kPathCapacity];
};
static_assert(std::atomic<int>::is_always_lock_free);
Slot slots[kSlots];

sigset_t CleanupSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kCleanupSignals) sigaddset(&set, signal);
  return set;
}

int ClaimSlot(const std::filesystem::path& path, bool folder) {
  const std::string& bytes = path.native();
  if (bytes.empty() || bytes.size() >= kPathCapacity) return -1;
  for (int i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (!slots[i].state.compare_exchange_strong(expected, kFilling)) continue;
    slots[i].folder = folder;
    std::memcpy(slots[i].path, bytes.c_str(), bytes.size() + 1);
    slots[i].state.store(kReady, std::memory_order_release);
    return i;
  }
  return -1;
}

bool IsDotEntry(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Unlinks the files of the open folder `fd` in one reading of its entries; whether any went.
// Reads the entries with getdents64, which a signal handler may call, unlike readdir.
bool UnlinkFilesOnce(int fd) {
  if (::lseek(fd, 0, SEEK_SET) != 0) return false;
  bool removed = false;
  alignas(dirent64) char buffer[4096];
  for (;;) {
    const ssize_t size = ::getdents64(fd, buffer, sizeof buffer);
    if (size <= 0) return removed;
    for (ssize_t at = 0; at < size;) {
      decltype(dirent64::d_reclen) length = 0;
      std::memcpy(&length, buffer + at + offsetof(dirent64, d_reclen), sizeof length);
      const char* name = buffer + at + offsetof(dirent64, d_name);
      if (length == 0) return removed;
      at += length;
      if (!IsDotEntry(name) && ::unlinkat(fd, name, 0) == 0) removed = true;
    }
  }
}

void RemoveFolder(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    for (int reading = 0; reading < kFolderReadings && UnlinkFilesOnce(fd); ++reading) {
    }
    ::close(fd);
  }
  ::rmdir(path);
}

}  // namespace

CleanupSignalsHeld::CleanupSignalsHeld() {
  const sigset_t set = CleanupSignalSet();
  ::pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

CleanupSignalsHeld::~CleanupSignalsHeld() {
  ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

TemporaryFileRegistration::TemporaryFileRegistration(const std::filesystem::path& path, Kind kind)
    : slot_(ClaimSlot(path, kind == Kind::Folder)) {}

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

void RemoveRegisteredTemporaries() noexcept {
  for (const bool folders : {false, true})
    for (Slot& slot : slots)
      if (slot.state.load(std::memory_order_acquire) == kReady && slot.folder == folders) {
        if (folders)
          RemoveFolder(slot.path);
        else
          ::unlink(slot.path);
      }
}

}  // namespace vmb
